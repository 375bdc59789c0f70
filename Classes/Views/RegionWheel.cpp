/*
 * Turns region codes into wheel positions and wheel positions back into names and codes. Three
 * arrays hold the visible columns, and each array's contents depend on the row chosen in the one
 * before, so they are refilled from left to right. getALlDBData() does this from a stored code and
 * didSelectRow() from a user's turn; currentRegion() then reads arrays and picker together. Both
 * therefore have to stay in step: an array changed without reloading its column would pair names
 * with the wrong rows.
 */
#include "Classes/Views/RegionWheel.h"

#include <algorithm>

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

namespace {

constexpr std::size_t kProvinceDigits = 2, kCityDigits = 4;

// A row without a code becomes the empty string, which currentRegion() treats as no code.
std::string codeOf(const AddressModel& row) {
    return row.code.value_or("");
}

// Returns null outside the list, negative indexes included. The pointer goes into the vector and
// is valid only until that vector is changed or destroyed.
const AddressModel* rowAt(const std::vector<AddressModel>& rows, long index) {
    return index >= 0 && static_cast<std::size_t>(index) < rows.size()
               ? &rows[static_cast<std::size_t>(index)]
               : nullptr;
}

bool isMunicipality(const std::string& name) {
    return std::find(std::begin(RegionWheel::kMunicipalities), std::end(RegionWheel::kMunicipalities),
                     name) != std::end(RegionWheel::kMunicipalities);
}

}  // namespace

// Uses new because make_shared cannot reach the private constructor. The caller must keep the
// returned pointer, as the picker's references do not keep the wheel alive.
std::shared_ptr<RegionWheel> RegionWheel::create(const PickerViewPtr& picker) {
    auto wheel = std::shared_ptr<RegionWheel>(new RegionWheel);
    wheel->picker_ = picker;
    if (picker) {
        picker->dataSource = wheel;
        picker->delegate = wheel;
    }
    return wheel;
}

// Rows without a code never match, because an empty optional differs from every string. Callers
// must check for an empty list themselves, since 0 is returned for that too.
long RegionWheel::getIntegerCountWithCode(const std::string& code, const std::vector<AddressModel>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].code == code) return static_cast<long>(i);
    }
    return 0;
}

bool RegionWheel::isUsableCode(const std::optional<std::string>& code) {
    return code && code->size() >= kCityDigits;
}

// Works down by prefix: "330106" is looked up as "330000" among the provinces, "330100" among that
// province's cities and "330106" among that city's districts.
std::string RegionWheel::regionCodeToRegionName(const std::string& code, AddressDB& db) {
    if (!isUsableCode(code)) return {};
    const auto provinces = db.getProviences();
    // An unknown province falls back to row 0, so null here means that there are no provinces at
    // all.
    const auto* province =
        rowAt(provinces, getIntegerCountWithCode(code.substr(0, kProvinceDigits) + "0000", provinces));
    if (!province) return {};
    const auto provinceName = province->name.value_or("");
    const bool municipality = isMunicipality(provinceName);
    std::string text = provinceName;
    const auto cities = db.getCityOrAreaFor(codeOf(*province));
    const long city = getIntegerCountWithCode(code.substr(0, kCityDigits) + "00", cities);
    // Index 0 may be a miss or a true first row. Outside the municipalities it ends the text here;
    // inside them the first row is accepted.
    if (cities.empty() || (!municipality && city == 0)) return text;
    text += cities[static_cast<std::size_t>(city)].name.value_or("");
    const auto towns = db.getCityOrAreaFor(codeOf(cities[static_cast<std::size_t>(city)]));
    const long town = getIntegerCountWithCode(code, towns);
    if (towns.empty() || (!municipality && town == 0)) return text;
    return text + towns[static_cast<std::size_t>(town)].name.value_or("");
}

AddressDB& RegionWheel::addressDB() {
    // The database is opened once and kept for the wheel's lifetime.
    if (!db_) {
        db_ = std::make_unique<AddressDB>();
        db_->createDataBase();
    }
    return *db_;
}

std::vector<AddressModel> RegionWheel::childrenOf(const std::vector<AddressModel>& parents, long row) {
    const auto* parent = rowAt(parents, row);
    return parent ? addressDB().getCityOrAreaFor(codeOf(*parent)) : std::vector<AddressModel>{};
}

void RegionWheel::getALlDBData(const std::optional<std::string>& code) {
    oneRow = twoRow = threeRow = 0;
    provinceArray = addressDB().getProviences();
    if (provinceArray.empty()) return;
    // Without a code every column starts at its first row.
    const std::string whole = isUsableCode(code) ? *code : std::string();
    // With no usable code the search is skipped, so the meaningless "0000" and "00" built from an
    // empty string are never looked up.
    const auto lookUp = [&](const std::string& wanted, const std::vector<AddressModel>& rows) {
        return whole.empty() ? 0L : getIntegerCountWithCode(wanted, rows);
    };
    oneRow = lookUp(whole.substr(0, kProvinceDigits) + "0000", provinceArray);
    cityArray = childrenOf(provinceArray, oneRow);
    // Emptied up front so that a province without cities does not keep the districts of an earlier
    // selection.
    townArray.clear();
    if (!cityArray.empty()) {
        twoRow = lookUp(whole.substr(0, kCityDigits) + "00", cityArray);
        townArray = childrenOf(cityArray, twoRow);
        if (!townArray.empty()) threeRow = lookUp(whole, townArray);
    }
    if (auto wheel = picker_.lock()) {
        const long rows[] = {oneRow, twoRow, threeRow};
        for (int column : selectionOrder) {
            // selectionOrder is public, so entries outside 0 to 2 are skipped before they index
            // the array.
            if (column >= 0 && column < 3) wheel->selectRow(static_cast<int>(rows[column]), column, true);
        }
        wheel->reloadAllComponents();
    }
}

RegionChoice RegionWheel::currentRegion() const {
    auto wheel = picker_.lock();
    const AddressModel* chosen[3] = {};
    RegionChoice choice;
    for (int c = 0; c < 3; ++c) {
        // With the picker gone, or a negative row for no selection, the first row counts as
        // chosen.
        const long row = wheel ? std::max(0, wheel->selectedRow(c)) : 0;
        chosen[c] = rowAt(*column(c), row);
        if (chosen[c]) choice.text += chosen[c]->name.value_or("");
    }
    // Goes from the district back to the province and stops at the first code that is not blank:
    // with a blank district and the city "330100", the choice is "330100".
    for (int c = 2; c >= 0 && !choice.code; --c) {
        if (chosen[c] && !codeOf(*chosen[c]).empty()) choice.code = codeOf(*chosen[c]);
    }
    return choice;
}

const std::vector<AddressModel>* RegionWheel::column(int component) const {
    switch (component) {
        case 0:
            return &provinceArray;
        case 1:
            return &cityArray;
        default:
            return &townArray;
    }
}

int RegionWheel::numberOfRows(PickerView&, int component) {
    return component >= 0 && component < 3 ? static_cast<int>(column(component)->size()) : 0;
}

std::string RegionWheel::titleForRow(PickerView&, int row, int component) {
    const auto* model = component >= 0 && component < 3 ? rowAt(*column(component), row) : nullptr;
    return model ? model->name.value_or("") : std::string();
}

ViewPtr RegionWheel::viewForRow(PickerView& picker, int row, int component, const ViewPtr& reusing) {
    // A recycled label keeps its font and colour and gets only a new text, so paletteRowColor
    // should be set before the rows are first shown.
    auto label = std::dynamic_pointer_cast<Label>(reusing);
    if (!label) {
        label = Label::create();
        label->textAlignment = TextAlignment::Center;
        label->setBackgroundColor(Color::clear());
        label->font = FontHelper::fontWithName(kAppFontName, 14);
        if (paletteRowColor) label->textColor = HFColorsHelper::colorForType(2);
    }
    label->setText(titleForRow(picker, row, component));
    return label;
}

// Before the picker is in a superview its own width is used; a width of 320 gives columns of about
// 106.7.
double RegionWheel::widthForComponent(PickerView& picker, int) {
    auto superview = picker.superview();
    return (superview ? superview->frame().width() : picker.frame().width()) / 3;
}

void RegionWheel::didSelectRow(PickerView& picker, int row, int component) {
    selectedArray = addressDB().getProviences();
    if (component == 0) {
        cityArray = childrenOf(selectedArray, row);
        // The city wheel is about to return to row 0, so the districts must be those of the first
        // city.
        townArray = childrenOf(cityArray, 0);
        // Each column is reloaded before its row is selected, so the selection applies to the new
        // rows.
        picker.reloadComponent(1);
        picker.selectRow(0, 1, true);
        picker.reloadComponent(2);
        picker.selectRow(0, 2, true);
    } else if (component == 1) {
        townArray = selectedArray.empty() ? std::vector<AddressModel>{} : childrenOf(cityArray, row);
        picker.reloadComponent(2);
        picker.selectRow(0, 2, true);
    } else {
        picker.reloadComponent(2);
    }
    // Comes last because currentRegion() reads the refilled arrays and the reset wheels.
    if (didChange) didChange(currentRegion());
}
