#pragma once
// A region picker over names alone, read from the shipped "Address.plist" (a dictionary from province
// name to an array whose last element is a dictionary from city name to the array of its areas' names;
// every level in file order). It covers the whole screen, slides a three-column picker with a "取消"/
// "确定" bar up from the bottom and reports the three names chosen on "确定". A tap outside the picker
// counts as "取消". It removes itself once the picker has slid out. The installer's form uses it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Views/UICustomPickerView.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/UIKit/UIKit.h"

// The property list's contents, in file order.
struct AddressCity {
    std::string name;
    std::vector<std::string> areas;
};
struct AddressProvince {
    std::string name;
    std::vector<AddressCity> cities;
};
// Empty when the file cannot be read; entries not of the format are passed over.
std::vector<AddressProvince> readAddressPlist(const platform::fs::path& file);

class LocationPickerView : public platform::ui::View,
                           public UICustomPickerViewDelegate,
                           public platform::ui::GestureRecognizerDelegate {
  public:
    using DismissHandle = std::function<void(const std::vector<std::string>& titles)>;
    static constexpr double kPickerHeight = 255;
    static constexpr double kSlideDuration = 0.3;

    // Over the whole screen, whatever frame is asked for.
    static std::shared_ptr<LocationPickerView> create();
    ~LocationPickerView() override;

    // Province, city and area; fewer than three, or a name not found, leaves the choice as it is.
    void setSelectedTitles(const std::vector<std::string>& titles);
    // Onto the application's window, the picker sliding up in 0.3 s.
    void show();
    // Nil clears it.
    void setDismissHandle(DismissHandle handle) { dismiss_ = std::move(handle); }

    const UICustomPickerViewPtr& customPicker() const { return customPicker_; }
    const std::vector<std::string>& provinceTitleArray() const { return provinceTitles_; }
    const std::vector<std::string>& cityTitleArray() const { return cityTitles_; }
    const std::vector<std::string>& areaTitleArray() const { return areaTitles_; }
    const std::vector<long>& rows() const { return rows_; }

    // --- The custom picker's delegate.
    long numberOfComponentsInPickerView(UICustomPickerView&) override { return 3; }
    long numberOfRowsInComponent(UICustomPickerView&, long component) override;
    std::string titleForRow(UICustomPickerView&, long row, long component) override;
    double widthForComponent(UICustomPickerView&, long) override { return 100; }
    void updateDataSoureceForComponent(UICustomPickerView&, long component,
                                       const std::vector<long>& rows) override;
    void didSelectRowForRows(UICustomPickerView&, const std::vector<long>& rows) override { rows_ = rows; }
    void actionButtonClickedAtIndex(UICustomPickerView&, long index) override;

    bool shouldReceiveTouch(platform::ui::GestureRecognizer&, const platform::ui::Touch& touch) override;

  protected:
    void didCreate() override;

  private:
    const std::vector<std::string>* titles(long component) const;
    // Refills the city and area titles for a province and a city index.
    void fillTitles(long province, long city);

    std::vector<AddressProvince> pickerDic_;
    std::vector<std::string> provinceTitles_, cityTitles_, areaTitles_;
    std::vector<long> rows_{0, 0, 0};
    UICustomPickerViewPtr customPicker_;
    DismissHandle dismiss_;
};
using LocationPickerViewPtr = std::shared_ptr<LocationPickerView>;
