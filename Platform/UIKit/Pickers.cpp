/*
 * Runs a wheel picker and a date picker, both of which can be driven by a row, a date or a written
 * text. The picker view asks its weakly held data source and delegate for counts and titles, and
 * keeps the selected row and its title per component; dumpLine() prints those kept titles, so a
 * change in the data shows after a reload. The date picker holds seconds, kept within its limits
 * when set. In both, the programmatic setters are silent, while the user paths also notify the
 * delegate or send ValueChanged.
 */
#include "Platform/UIKit/Pickers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform::ui {

// --- Picker view -----------------------------------------------------------------------------

int PickerView::numberOfComponents() {
    auto s = dataSource.lock();
    // Without a data source the picker is empty, and a negative count is taken as 0.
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
    // A component out of range has 0 rows, so this test refuses it too and the indexing below
    // stays in bounds.
    if (!d || row < 0 || row >= numberOfRows(component)) return {};
    std::string title = d->titleForRow(*this, row, component);
    if (!title.empty()) return title;
    // The delegate gave no text, so the title is read from its row view. The view is kept per
    // component and row and handed back to the delegate at the next request.
    if (rowViews_.size() <= static_cast<std::size_t>(component)) rowViews_.resize(component + 1);
    auto& views = rowViews_[component];
    if (views.size() <= static_cast<std::size_t>(row)) views.resize(row + 1);
    auto v = d->viewForRow(*this, row, component, views[row]);
    views[row] = v;
    if (!v) return {};
    title = v->displayText();
    // The view's own text comes first, then the first non-empty text found among the views
    // visited.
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
    // Clamped rather than refused: with 5 rows, 9 selects row 4 and -1 selects row 0. An empty
    // component keeps 0.
    selected_[component] = rows == 0 ? 0 : std::clamp(row, 0, rows - 1);
    reloadComponent(component);
}

void PickerView::reloadAllComponents() {
    int n = numberOfComponents();
    // Selections of components that remain are kept and new ones start at row 0; the titles are
    // all read again.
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
    // The row count may have shrunk since the selection was made: row 7 of a component now 4 rows
    // long becomes row 3.
    if (selected_[component] >= rows) selected_[component] = std::max(0, rows - 1);
    // Only the rows around the selection are in view; the dump shows the selected one.
    titles_[component] = {rows ? titleForRow(selected_[component], component) : std::string()};
}

bool PickerView::userSelectRow(int row, int component) {
    // Refuses a row out of range, where selectRow() would clamp it and the delegate would hear of
    // a row that does not exist.
    if (row < 0 || row >= numberOfRows(component)) return false;
    selectRow(row, component);
    // The delegate may let go of the picker in its callback.
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) d->didSelectRow(*this, row, component);
    return true;
}

// Searches component by component and takes the first match, so a title found in two components
// selects in the earlier one. The choice goes through userSelectRow(), and so the delegate is
// told.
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
    // A picker named size with M and Red selected prints "picker size: M | Red"; a component
    // without rows leaves its place blank.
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
    // Starts at the current whole second, or at 0 when no run loop is registered.
    date_ = Registry::has<RunLoop>() ? std::floor(phone_clock::nowSeconds()) : 0;
}

std::shared_ptr<DatePicker> DatePicker::create(const Rect& frame) {
    return make<DatePicker>(frame);
}

double DatePicker::clamp(double s) const {
    if (minimumDate && s < *minimumDate) s = *minimumDate;
    // The maximum is applied last, so it wins if the limits cross.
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

namespace {

// Whether the text has a digit wherever the pattern has a letter, and the pattern's other characters
// where it has them.
bool writtenAs(const std::string& text, std::string_view pattern) {
    if (text.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character functions are undefined for negative values, which a plain char can hold
        // in non-ASCII text.
        const auto c = static_cast<unsigned char>(text[i]);
        const auto p = static_cast<unsigned char>(pattern[i]);
        if (std::isalpha(p) ? !std::isdigit(c) : c != p) return false;
    }
    return true;
}

// Needs a stretch that writtenAs() has found to be digits, as std::stoi throws on text without a
// number. Leading zeros are read as decimal: "09" gives 9.
int numberIn(const std::string& text, std::size_t at, std::size_t length) {
    return std::stoi(text.substr(at, length));
}

// The month must be 1 to 12, since it indexes the table. 2024 and 2000 are leap years, 1900 is
// not.
int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// Takes a text in the exact form of the mode, checks it against the calendar and sets it as the
// user would. On a refusal the date stays as it was and the reason goes to refusal, which may be
// null.
bool DatePicker::chooseText(const std::string& text, std::string* refusal) {
    const bool withDate = mode == Mode::Date || mode == Mode::DateAndTime;
    const bool withTime = mode != Mode::Date;
    const std::string form = withDate && withTime ? "yyyy-MM-dd HH:mm" : withDate ? "yyyy-MM-dd" : "HH:mm";
    const std::string example = withDate && withTime ? "2030-01-02 09:45" : withDate ? "2030-01-02" : "09:45";
    const auto refuse = [&](const std::string& why) {
        if (refusal) *refusal = why;
        return false;
    };
    if (!writtenAs(text, form))
        return refuse("\"" + text + "\" is not written " + form + ": the date picker takes it so (choose " +
                      example + ")");
    // Starts from the present date, so that a time alone keeps the day, and a date alone keeps the
    // hour and minute.
    auto f = shownParts(date_);
    if (withDate) {
        f.year = numberIn(text, 0, 4);
        f.month = numberIn(text, 5, 2);
        f.day = numberIn(text, 8, 2);
    }
    if (withTime) {
        // The time follows the ten characters of the date and a space: in "2030-01-02 09:45" the
        // hour is at 11 and the minute at 14.
        const std::size_t at = withDate ? 11 : 0;
        f.hour = numberIn(text, at, 2);
        f.minute = numberIn(text, at + 3, 2);
    }
    // The calendar would carry a day past its month's end into the next month, and so on: the wheels
    // have no such row.
    std::string fault, what = "date";
    // The month is checked before the day, because daysIn() and the month names are indexed by it.
    // For 2023-02-30 the month passes and the day fails, with "February 2023 has 28 days".
    if (withDate && (f.month < 1 || f.month > 12)) {
        fault = "a month is 01 to 12";
    } else if (withDate && (f.day < 1 || f.day > daysIn(f.year, f.month))) {
        fault = std::string(kMonthNames[f.month - 1]) + " " + std::to_string(f.year) + " has " +
                std::to_string(daysIn(f.year, f.month)) + " days";
    } else if (withTime) {
        what = "time";
        fault = f.hour > 23 ? "an hour is 00 to 23" : f.minute > 59 ? "a minute is 00 to 59" : "";
    }
    if (!fault.empty())
        return refuse("\"" + text + "\" is no " + what + ": " + fault + " (choose " + form + ", as " +
                      example + ")");
    f.second = 0;
    // Goes through userSetDate(), so the limits apply and ValueChanged is sent.
    userSetDate(platform::toSeconds(date::fromComponents(f)));
    return true;
}

}  // namespace platform::ui
