#pragma once
// The cascading wheel picker: "取消" and "确定" on a strip at the top and a multi-column wheel
// below, whose columns depend on each other: choosing a row in one column has the delegate rebuild
// every column to its right, each then set to its row 0. All data comes from the delegate.

#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/UIKit.h"

class UICustomPickerView;

// Row-number arrays hold one row per column, column 0 first.
class UICustomPickerViewDelegate {
  public:
    virtual ~UICustomPickerViewDelegate() = default;
    virtual long numberOfComponentsInPickerView(UICustomPickerView&) = 0;
    virtual long numberOfRowsInComponent(UICustomPickerView&, long component) = 0;
    virtual std::string titleForRow(UICustomPickerView&, long row, long component) = 0;
    virtual double widthForComponent(UICustomPickerView&, long component) = 0;
    // Rebuild the data of that column (and the ones after it) for the given rows.
    virtual void updateDataSoureceForComponent(UICustomPickerView&, long component,
                                               const std::vector<long>& rows) = 0;
    virtual void didSelectRowForRows(UICustomPickerView&, const std::vector<long>& /*rows*/) {}
    // 0 for "取消", 1 for "确定".
    virtual void actionButtonClickedAtIndex(UICustomPickerView&, long /*index*/) {}
};

class UICustomPickerView : public platform::ui::View,
                           public platform::ui::PickerViewDataSource,
                           public platform::ui::PickerViewDelegate {
  public:
    static constexpr double kBarHeight = 41;

    static std::shared_ptr<UICustomPickerView> create(const platform::ui::Rect& frame) {
        return make<UICustomPickerView>(frame);
    }

    // Setting a delegate loads the first data: column 0 for the rows [0, 0, 0].
    void setDelegate(const std::shared_ptr<UICustomPickerViewDelegate>& delegate);
    std::shared_ptr<UICustomPickerViewDelegate> delegate() const { return delegate_.lock(); }
    // Selects a row in code: no cascade, no report.
    void setSelectedRow(long row, long component, bool animation);

    const platform::ui::ButtonPtr& cancelButton() const { return cancelButton_; }
    const platform::ui::ButtonPtr& ensureButton() const { return ensureButton_; }
    const platform::ui::PickerViewPtr& pickerView() const { return pickerView_; }

    // --- The wheel's data source and delegate.
    int numberOfComponents(platform::ui::PickerView&) override;
    int numberOfRows(platform::ui::PickerView&, int component) override;
    platform::ui::ViewPtr viewForRow(platform::ui::PickerView&, int row, int component,
                                     const platform::ui::ViewPtr& reusing) override;
    double widthForComponent(platform::ui::PickerView&, int component) override;
    void didSelectRow(platform::ui::PickerView&, int row, int component) override;

  protected:
    void didCreate() override;

  private:
    std::vector<long> selectedRows(long columns) const;

    std::weak_ptr<UICustomPickerViewDelegate> delegate_;
    platform::ui::ButtonPtr cancelButton_, ensureButton_;
    platform::ui::PickerViewPtr pickerView_;
};
using UICustomPickerViewPtr = std::shared_ptr<UICustomPickerView>;
