#pragma once
// The bottom sheet for choosing a date: a white panel 240 points high that slides up over the
// application window, with "取消" on the left, "确定" on the right, an optional title between them
// and a date wheel (locale zh_CN). The finish block hears the wheel's date at every change while
// the sheet is shown and once more on "确定"; "取消" drops it unheard.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/UIKit/UIKit.h"

class DatePickerView;

class DatePickerViewDelegate {
  public:
    virtual ~DatePickerViewDelegate() = default;
    // After the sheet has gone: 0 after "取消", 1 after "确定" (a tap outside keeps the last index).
    virtual void datePickerViewDidDismissAtClickedButtonIndex(DatePickerView&, long /*index*/) {}
};

class DatePickerView : public platform::ui::View {
  public:
    using FinishBlock = std::function<void(double date)>;
    static constexpr double kPanelHeight = 240;

    static std::shared_ptr<DatePickerView> create();

    void setTitle(const std::string& title);
    const std::optional<std::string>& title() const { return title_; }
    // Shows the sheet; a sheet already shown is closed first, without dropping the new block.
    void showWithFinish(FinishBlock finish);
    void dismiss() { dismissFinish(nullptr); }
    void dismissFinish(std::function<void()> finish);

    const platform::ui::DatePickerPtr& datePicker() const { return datePicker_; }
    const platform::ui::ViewPtr& contentView() const { return contentView_; }
    const platform::ui::LabelPtr& titleLabel() const { return titleLabel_; }
    const platform::ui::ButtonPtr& cancelButton() const { return cancelButton_; }
    const platform::ui::ButtonPtr& ensureButton() const { return ensureButton_; }
    bool isShow() const { return isShow_; }
    long clickedButtonIndex() const { return clickedIndex_; }
    std::weak_ptr<DatePickerViewDelegate> delegate;
    bool disableDismissWhenClickedBlankArea = false;

    DatePickerView() { role = "date sheet"; }

  protected:
    void didCreate() override;

  private:
    void resetSubviewFrame();
    void datePickerValueChange();
    void cancelClicked();
    void ensureClicked();
    void dimsGesture();

    platform::ui::ViewPtr contentView_;
    platform::ui::DatePickerPtr datePicker_;
    platform::ui::LabelPtr titleLabel_;
    platform::ui::ButtonPtr cancelButton_, ensureButton_;
    std::optional<std::string> title_;
    FinishBlock finish_;
    bool isShow_ = false;
    long clickedIndex_ = 0;
    // Counts the showings, so that a dismissal overtaken by a new showing leaves that one alone.
    unsigned long showing_ = 0;
};
using DatePickerViewPtr = std::shared_ptr<DatePickerView>;
