/*
 * Loads the region tree from the bundled property list and runs a three-column picker over it.
 * Province titles are fixed at creation, while fillTitles renews the city and area titles as the
 * choice changes. rows_ keeps the chosen row of each column, set by the picker's callback or by
 * setSelectedTitles. Closing slides the picker out, and only confirming turns rows_ into names for
 * the dismiss handle.
 */
#include "Classes/Views/LocationPickerView.h"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

#include "Classes/Views/ApplicationWindow.h"

using namespace platform::ui;

namespace {

std::string stringOf(plist_t node) {
    // A missing node or one of another type gives an empty string.
    if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
    char* value = nullptr;
    plist_get_string_val(node, &value);
    std::string out = value ? value : "";
    // The library hands out a copy of the text, which the caller must free.
    std::free(value);
    return out;
}

// Calls `each(key, value)` for a dictionary's entries, in file order.
template <class F>
void forEachEntry(plist_t dict, F each) {
    if (!dict || plist_get_node_type(dict) != PLIST_DICT) return;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dict, &iter);
    if (!iter) return;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        // The key is the caller's to free, but the value still belongs to the dictionary and must
        // not be freed. A null key marks the end.
        plist_dict_next_item(dict, iter, &key, &value);
        if (!key) break;
        each(std::string(key), value);
        std::free(key);
    }
    std::free(iter);
}

plist_t lastElement(plist_t array) {
    if (!array || plist_get_node_type(array) != PLIST_ARRAY) return nullptr;
    const auto n = plist_array_get_size(array);
    // The size is unsigned, so n - 1 on an empty array would wrap round. The element returned
    // stays owned by the array.
    return n ? plist_array_get_item(array, n - 1) : nullptr;
}

long indexOf(const std::vector<std::string>& titles, const std::string& title) {
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (titles[i] == title) return static_cast<long>(i);
    }
    return -1;
}

bool within(long index, std::size_t size) {
    // The sign is tested before the cast, which would turn -1 into a huge number.
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

}  // namespace

std::vector<AddressProvince> readAddressPlist(const platform::fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The parser takes a 32-bit length, so a larger file is refused rather than cut short by the
    // cast below.
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return {};
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    std::vector<AddressProvince> provinces;
    forEachEntry(root, [&](const std::string& name, plist_t value) {
        AddressProvince province{name, {}};
        // A province without a usable last element is still kept, with no cities, as is a city
        // without an area array, with no areas.
        forEachEntry(lastElement(value), [&](const std::string& city, plist_t areas) {
            AddressCity entry{city, {}};
            if (areas && plist_get_node_type(areas) == PLIST_ARRAY) {
                for (std::uint32_t i = 0; i < plist_array_get_size(areas); ++i)
                    entry.areas.push_back(stringOf(plist_array_get_item(areas, i)));
            }
            province.cities.push_back(std::move(entry));
        });
        provinces.push_back(std::move(province));
    });
    // The names have been copied into strings by now, so the tree can go.
    if (root) plist_free(root);
    return provinces;
}

std::shared_ptr<LocationPickerView> LocationPickerView::create() {
    return make<LocationPickerView>(Screen::bounds());
}

LocationPickerView::~LocationPickerView() {
    // Others can hold the picker longer than this view lives, as the slide's blocks do, so it must
    // not go on calling here.
    if (customPicker_) customPicker_->setDelegate(nullptr);
}

void LocationPickerView::didCreate() {
    setFrame(Screen::bounds());
    if (auto file = platform::Bundle::pathForResource("Address", "plist"))
        pickerDic_ = readAddressPlist(*file);
    // Filled before setDelegate below, from which point the picker may ask for rows and titles.
    for (const auto& province : pickerDic_) provinceTitles_.push_back(province.name);
    rows_ = {0, 0, 0};
    const double width = bounds().width(), height = bounds().height();
    // This is the resting place that show() reads back as the end of its slide.
    customPicker_ =
        add<UICustomPickerView>({0, height - kPickerHeight, width, kPickerHeight}, "customPicker");
    customPicker_->setBackgroundColor(Color::lightGray());
    customPicker_->setHidden(true);
    setBackgroundColor(Color::clear());
    customPicker_->setDelegate(selfAs<UICustomPickerViewDelegate>());
    auto tap = GestureRecognizer::make<TapGestureRecognizer>(
        [weak = weakAs<LocationPickerView>()](GestureRecognizer&) {
            // Index 0 takes the cancelling path, which closes without calling the handle.
            if (auto self = weak.lock()) self->actionButtonClickedAtIndex(*self->customPicker_, 0);
        });
    tap->delegate = selfAs<GestureRecognizerDelegate>();
    addGestureRecognizer(tap);
}

bool LocationPickerView::shouldReceiveTouch(GestureRecognizer&, const Touch& touch) {
    auto view = touch.view.lock();
    // A touch with no view counts as outside the picker and so closes it.
    return !view || !view->isDescendantOf(customPicker_.get());
}

const std::vector<std::string>* LocationPickerView::titles(long component) const {
    switch (component) {
        case 0:
            return &provinceTitles_;
        case 1:
            return &cityTitles_;
        case 2:
            return &areaTitles_;
        default:
            // Marks a column other than 0 to 2, which the row and title callbacks turn into no
            // rows or an empty title.
            return nullptr;
    }
}

long LocationPickerView::numberOfRowsInComponent(UICustomPickerView&, long component) {
    const auto* list = titles(component);
    return list ? static_cast<long>(list->size()) : 0;
}

std::string LocationPickerView::titleForRow(UICustomPickerView&, long row, long component) {
    const auto* list = titles(component);
    return list && within(row, list->size()) ? (*list)[static_cast<std::size_t>(row)] : std::string();
}

void LocationPickerView::fillTitles(long province, long city) {
    // An index out of range, as with an empty property list, leaves both lists as they were.
    if (within(province, pickerDic_.size())) {
        cityTitles_.clear();
        for (const auto& entry : pickerDic_[static_cast<std::size_t>(province)].cities)
            cityTitles_.push_back(entry.name);
        if (within(city, cityTitles_.size()))
            areaTitles_ =
                pickerDic_[static_cast<std::size_t>(province)].cities[static_cast<std::size_t>(city)].areas;
    }
}

void LocationPickerView::updateDataSoureceForComponent(UICustomPickerView&, long,
                                                       const std::vector<long>& rows) {
    // Missing entries count as row 0: {3} gives the cities of province 3 and the areas of its
    // first city.
    fillTitles(rows.size() > 0 ? rows[0] : 0, rows.size() > 1 ? rows[1] : 0);
}

void LocationPickerView::setSelectedTitles(const std::vector<std::string>& wanted) {
    if (wanted.size() < 3) return;
    const long province = indexOf(provinceTitles_, wanted[0]);
    if (province < 0) return;
    // provinceTitles_ was built from pickerDic_ in order, so an index into one serves for the
    // other.
    const auto& cities = pickerDic_[static_cast<std::size_t>(province)].cities;
    long city = -1;
    for (std::size_t i = 0; i < cities.size() && city < 0; ++i) {
        if (cities[i].name == wanted[1]) city = static_cast<long>(i);
    }
    if (city < 0) return;
    const long area = indexOf(cities[static_cast<std::size_t>(city)].areas, wanted[2]);
    if (area < 0) return;
    // Nothing has changed up to here, so a miss at any level leaves the old choice whole. The
    // lists are renewed before the rows are set, as the new rows count within them.
    fillTitles(province, city);
    const long chosen[] = {province, city, area};
    for (long c = 0; c < 3; ++c) customPicker_->setSelectedRow(chosen[c], c, false);
    rows_ = {province, city, area};
}

void LocationPickerView::show() {
    if (auto window = applicationWindow()) window->addSubview(shared_from_this());
    const Rect resting = customPicker_->frame();
    // Places the picker just below the view before it is unhidden, so the slide starts out of
    // sight: in a view 800 high it starts at 800 and rests at 545.
    View::performWithoutAnimation([&] {
        customPicker_->setFrame({resting.x(), bounds().height(), resting.width(), resting.height()});
    });
    customPicker_->setHidden(false);
    auto picker = customPicker_;
    View::animate(kSlideDuration, [picker, resting] { picker->setFrame(resting); });
}

void LocationPickerView::actionButtonClickedAtIndex(UICustomPickerView&, long index) {
    auto weak = weakAs<LocationPickerView>();
    auto picker = customPicker_;
    const Rect frame = picker->frame();
    const double bottom = bounds().height();
    View::animate(
        kSlideDuration,
        [picker, frame, bottom] {
            picker->setFrame({frame.x(), bottom, frame.width(), frame.height()});
        },
        [weak](bool) {
            // The view leaves its parent only after the slide; the weak pointer covers a view that
            // is gone by then.
            if (auto self = weak.lock()) self->removeFromSuperview();
        });
    // Only index 1 confirms; any other has just started the slide out.
    if (index != 1 || !dismiss_) return;
    std::vector<std::string> chosen;
    for (long c = 0; c < 3; ++c) {
        const auto* list = titles(c);
        const long row = c < static_cast<long>(rows_.size()) ? rows_[static_cast<std::size_t>(c)] : -1;
        // A row out of range gives an empty string, so the handle gets three titles in any case.
        chosen.push_back(within(row, list->size()) ? (*list)[static_cast<std::size_t>(row)] : std::string());
    }
    // Called through a copy, so the handler may replace or clear dismiss_ while it runs.
    auto handle = dismiss_;
    handle(chosen);
}
