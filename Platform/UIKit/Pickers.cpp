#include "Platform/UIKit/Pickers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform::ui {

// --- Picker view -----------------------------------------------------------------------------

int PickerView::numberOfComponents() {
    auto s = dataSource.lock();
    return s ? std::max(0, s->numberOfComponents(*this)) : 0;
}

int PickerView::numberOfRows(int component) {
    auto s = dataSource.lock();
    return s && component >= 0 && component < numberOfComponents()
               ? std::max(0, s->numberOfRows(*this, component))
               : 0;
}

std::string PickerView::titleForRow(int row, int component) {
    auto d = delegate.lock();
    if (!d || row < 0 || row >= numberOfRows(component)) return {};
    std::string title = d->titleForRow(*this, row, component);
    if (!title.empty()) return title;
    if (rowViews_.size() <= static_cast<std::size_t>(component)) rowViews_.resize(component + 1);
    auto& views = rowViews_[component];
    if (views.size() <= static_cast<std::size_t>(row)) views.resize(row + 1);
    auto v = d->viewForRow(*this, row, component, views[row]);
    views[row] = v;
    if (!v) return {};
    title = v->displayText();
    forEachView(v, [&](const ViewPtr& sub) {
        if (title.empty()) title = sub->displayText();
        return title.empty();
    });
    return title;
}

int PickerView::selectedRow(int component) const {
    return component >= 0 && component < static_cast<int>(selected_.size()) ? selected_[component] : -1;
}

void PickerView::selectRow(int row, int component, bool) {
    if (component < 0 || component >= numberOfComponents()) return;
    if (selected_.size() <= static_cast<std::size_t>(component)) selected_.resize(component + 1, 0);
    int rows = numberOfRows(component);
    selected_[component] = rows == 0 ? 0 : std::clamp(row, 0, rows - 1);
    reloadComponent(component);
}

void PickerView::reloadAllComponents() {
    int n = numberOfComponents();
    selected_.resize(n, 0);
    titles_.assign(n, {});
    for (int c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(int component) {
    int n = numberOfComponents();
    if (component < 0 || component >= n) return;
    if (static_cast<int>(selected_.size()) < n) selected_.resize(n, 0);
    if (static_cast<int>(titles_.size()) < n) titles_.resize(n);
    int rows = numberOfRows(component);
    if (selected_[component] >= rows) selected_[component] = std::max(0, rows - 1);
    // Only the rows around the selection are in view; the dump shows the selected one.
    titles_[component] = {rows ? titleForRow(selected_[component], component) : std::string()};
}

bool PickerView::userSelectRow(int row, int component) {
    if (row < 0 || row >= numberOfRows(component)) return false;
    selectRow(row, component);
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) d->didSelectRow(*this, row, component);
    return true;
}

bool PickerView::chooseTitle(const std::string& title) {
    int n = numberOfComponents();
    for (int c = 0; c < n; ++c) {
        int rows = numberOfRows(c);
        for (int r = 0; r < rows; ++r)
            if (titleForRow(r, c) == title) return userSelectRow(r, c);
    }
    return false;
}

std::string PickerView::dumpLine() const {
    std::string line = "picker" + (name.empty() ? std::string() : " " + name) + ":";
    for (std::size_t c = 0; c < titles_.size(); ++c)
        line += (c ? " | " : " ") + (titles_[c].empty() ? std::string() : titles_[c].front());
    return line;
}

// --- Date picker -----------------------------------------------------------------------------

namespace {
// The calendar fields of a date on the wheels: the phone's own zone, as every date text of the screens.
date::Components shownParts(double seconds) {
    return date::components(date::fromSeconds(std::floor(seconds)));
}
}  // namespace

DatePicker::DatePicker() {
    date_ = Registry::has<RunLoop>() ? std::floor(phone_clock::nowSeconds()) : 0;
}

std::shared_ptr<DatePicker> DatePicker::create(const Rect& frame) {
    return make<DatePicker>(frame);
}

double DatePicker::clamp(double s) const {
    if (minimumDate && s < *minimumDate) s = *minimumDate;
    if (maximumDate && s > *maximumDate) s = *maximumDate;
    return s;
}

void DatePicker::setDate(double seconds, bool) {
    date_ = clamp(seconds);
}

void DatePicker::userSetDate(double seconds) {
    date_ = clamp(seconds);
    sendActions(ValueChanged);
}

std::string DatePicker::text() const {
    const char* pattern = mode == Mode::Date   ? "yyyy-MM-dd"
                          : mode == Mode::Time ? "HH:mm"
                                               : "yyyy-MM-dd HH:mm";
    return date::format(date::fromSeconds(std::floor(date_)), pattern);
}

bool DatePicker::chooseText(const std::string& text) {
    auto f = shownParts(date_);
    int n = 0;
    bool ok = false;
    if (mode == Mode::Time || mode == Mode::CountDownTimer)
        ok = std::sscanf(text.c_str(), "%d:%d%n", &f.hour, &f.minute, &n) == 2;
    else if (mode == Mode::Date)
        ok = std::sscanf(text.c_str(), "%d-%d-%d%n", &f.year, &f.month, &f.day, &n) == 3;
    else
        ok = std::sscanf(text.c_str(), "%d-%d-%d %d:%d%n", &f.year, &f.month, &f.day, &f.hour, &f.minute,
                         &n) == 5;
    if (!ok || n != static_cast<int>(text.size())) return false;
    f.second = 0;
    userSetDate(platform::toSeconds(date::fromComponents(f)));
    return true;
}

}  // namespace platform::ui
