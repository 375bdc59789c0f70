#pragma once
// Wheel pickers: the picker view (components of titled rows) and the date picker.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/Controls.h"

namespace platform::ui {

class PickerView;

class PickerViewDataSource {
  public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponents(PickerView&) = 0;
    virtual int numberOfRows(PickerView&, int component) = 0;
};

class PickerViewDelegate {
  public:
    virtual ~PickerViewDelegate() = default;
    virtual std::string titleForRow(PickerView&, int /*row*/, int /*component*/) { return {}; }
    // A view for the row (it may reuse `reusing`); its text is the row's title when it has one.
    virtual ViewPtr viewForRow(PickerView&, int /*row*/, int /*component*/, const ViewPtr& /*reusing*/) {
        return nullptr;
    }
    virtual double widthForComponent(PickerView&, int /*component*/) { return -1; }
    virtual double rowHeightForComponent(PickerView&, int /*component*/) { return -1; }
    virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) {}
};

class PickerView : public View {
  public:
    static std::shared_ptr<PickerView> create(const Rect& frame = {0, 0, 320, 216}) {
        return make<PickerView>(frame);
    }
    std::weak_ptr<PickerViewDataSource> dataSource;
    std::weak_ptr<PickerViewDelegate> delegate;
    bool showsSelectionIndicator = true;

    int numberOfComponents();
    int numberOfRows(int component);
    // The title of a row: the delegate's title, else the text of its row view.
    std::string titleForRow(int row, int component);
    int selectedRow(int component) const;
    // Selection in code: no delegate call.
    void selectRow(int row, int component, bool animated = false);
    void reloadAllComponents();
    void reloadComponent(int component);
    // A wheel turned to a row by a user: selects it and tells the delegate.
    bool userSelectRow(int row, int component);
    // Finds a row with this title in any component and turns that wheel to it.
    bool chooseTitle(const std::string& title);

    std::string dumpLine() const override;
    bool dumpsSubviews() const override { return false; }

    PickerView() = default;

  private:
    std::vector<int> selected_;
    std::vector<std::vector<std::string>> titles_;  // cached at reload, for the dump
    std::vector<std::vector<ViewPtr>> rowViews_;
};
using PickerViewPtr = std::shared_ptr<PickerView>;

// The date picker. Dates are seconds since 1970 (UTC), as the phone's dates; the wheels show and take
// them in the phone's own time zone (platform::date's device zone).
class DatePicker : public Control {
  public:
    enum class Mode { Time, Date, DateAndTime, CountDownTimer };
    static std::shared_ptr<DatePicker> create(const Rect& frame = {0, 0, 320, 216});
    Mode mode = Mode::DateAndTime;
    double date() const { return date_; }
    // In code: clamped to the limits, no event.
    void setDate(double seconds, bool animated = false);
    std::optional<double> minimumDate, maximumDate;
    int minuteInterval = 1;
    double countDownDuration = 0;
    // A user turned the wheels to a date: clamped, then value-changed.
    void userSetDate(double seconds);
    // A user chose "yyyy-MM-dd", "HH:mm" or "yyyy-MM-dd HH:mm" (by the mode). A text written otherwise,
    // or a day or time the calendar lacks, changes nothing: false, with why in `refusal` when given.
    bool chooseText(const std::string& text, std::string* refusal = nullptr);
    // The date as the wheels show it, by the mode.
    std::string text() const;
    std::string dumpLine() const override { return "date picker " + text(); }
    bool dumpsSubviews() const override { return false; }

    DatePicker();

  private:
    double clamp(double seconds) const;
    double date_ = 0;
};
using DatePickerPtr = std::shared_ptr<DatePicker>;

}  // namespace platform::ui
