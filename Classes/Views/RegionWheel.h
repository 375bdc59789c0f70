#pragma once
// The region wheel: three columns (province or municipality, city, district or county) over the
// shipped region database, the rules every region picker follows, and the region text of a code.
// - Look-up: the index of the first row of a code, 0 when none has it (a miss and the first row alike).
// - Preselection from a six-digit code: province by its first two digits + "0000", city by its first
//   four + "00", district by the whole code; a level that comes back empty stops the descent. A blank
//   code, or one shorter than four characters, selects the first row of each column.
// - Cascade: turning a wheel refills the columns to its right, each back on its first row.
// - Choice: the names of the shown rows run together, and the district's code, else the city's, else
//   the province's (none when all are blank: the caller keeps what it had).
// The wheel is its picker's data source and delegate; the picker holds it weakly, its owner strongly.
//
//   wheel = RegionWheel::create(pickerView);
//   wheel->didChange = [](const RegionChoice& choice) { ... };
//   wheel->getALlDBData(storedCode);

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Core/Store/AddressDB.h"
#include "Platform/UIKit/UIKit.h"

struct RegionChoice {
    std::string text;
    std::optional<std::string> code;
};

class RegionWheel : public platform::ui::PickerViewDataSource, public platform::ui::PickerViewDelegate {
  public:
    static constexpr const char* kMunicipalities[] = {"北京市", "重庆市", "天津市", "上海市"};

    // A wheel on the picker, its columns still empty.
    static std::shared_ptr<RegionWheel> create(const platform::ui::PickerViewPtr& picker);

    static long getIntegerCountWithCode(const std::string& code, const std::vector<AddressModel>& rows);
    // The names of a code's province, city and district run together; a city (then a district) found
    // at the first row of its list is left out, except in the four municipalities. Empty without
    // province rows or for a code shorter than four characters.
    static std::string regionCodeToRegionName(const std::string& code, AddressDB& db);
    // Long enough to name a province and a city.
    static bool isUsableCode(const std::optional<std::string>& code);

    // The region reader, opened (createDataBase) on first use.
    AddressDB& addressDB();
    std::vector<AddressModel> provinceArray, cityArray, townArray;
    // The provinces as read again at the last turn of a wheel.
    std::vector<AddressModel> selectedArray;
    // The rows of the last preselection.
    long oneRow = 0, twoRow = 0, threeRow = 0;
    // The order in which the preselection turns the columns (the address editors turn the city first).
    std::array<int, 3> selectionOrder{0, 1, 2};
    // Rows in palette colour 2; off, a row keeps the label's own colour.
    bool paletteRowColor = true;

    // Preselection: fills the columns for the code and turns the wheels to its rows. Without province
    // rows nothing is filled.
    void getALlDBData(const std::optional<std::string>& code);
    // The text and code of the rows the wheels show.
    RegionChoice currentRegion() const;
    // After every turn of a wheel, once the columns to its right are refilled.
    std::function<void(const RegionChoice&)> didChange;

    const platform::ui::PickerViewPtr picker() const { return picker_.lock(); }

    int numberOfComponents(platform::ui::PickerView&) override { return 3; }
    int numberOfRows(platform::ui::PickerView&, int component) override;
    std::string titleForRow(platform::ui::PickerView&, int row, int component) override;
    // A centred label, "Roboto Condensed" 14 in palette colour 2, on a clear background.
    platform::ui::ViewPtr viewForRow(platform::ui::PickerView&, int row, int component,
                                     const platform::ui::ViewPtr& reusing) override;
    // A third of the width of the wheel's superview.
    double widthForComponent(platform::ui::PickerView& picker, int component) override;
    void didSelectRow(platform::ui::PickerView& picker, int row, int component) override;

  private:
    RegionWheel() = default;
    const std::vector<AddressModel>* column(int component) const;
    // The children of the row at `row` of `parents` (none when it lies outside).
    std::vector<AddressModel> childrenOf(const std::vector<AddressModel>& parents, long row);

    std::weak_ptr<platform::ui::PickerView> picker_;
    std::unique_ptr<AddressDB> db_;
};
