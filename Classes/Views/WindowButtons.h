#pragma once
// The buttons that show one end of an access window on the member and password forms: the day
// ("yyyy-MM-dd") and the time ("HH:mm") in the phone's zone. The titles are the window: every read
// builds its text again.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Classes/Views/DatePickerView.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UIKit/UIKit.h"

namespace window_buttons {

// "yyyy-MM-dd HH:mm:00" of the two titles.
std::string text(const platform::ui::ButtonPtr& day, const platform::ui::ButtonPtr& time);
void show(const platform::ui::ButtonPtr& day, const platform::ui::ButtonPtr& time, platform::Micros when);
// An end as the service held it when the buttons were filled from it. While they still show it, a
// save sends the held value back: a save that leaves the window alone keeps its seconds.
struct HeldEnd {
    std::string shown;
    std::int64_t millis = 0;
};
// Fills the buttons from an end held in milliseconds; what a save of it sends while they show it.
HeldEnd showHeld(const platform::ui::ButtonPtr& day, const platform::ui::ButtonPtr& time, std::int64_t millis);
// The held end's milliseconds while the buttons show `shown`, its text; else none.
std::optional<std::int64_t> heldWhileShown(const std::optional<HeldEnd>& held, const std::string& shown);
// Readies a date wheel to pick a day or a time of an end: at that end's moment, now when its text
// does not read.
void preparePicker(platform::ui::DatePicker& picker, const std::string& endText, bool timeMode);
// A picked moment as a button shows it: its time when the button shows a time, else its day.
void showPicked(const platform::ui::ButtonPtr& button, platform::Micros picked, bool timeMode);
// Shows the sheet on a button of the window, readied at its end's moment: every turn of the wheel and
// the confirm run `changed`, then write the button (a time with its seconds cleared); a cancel keeps
// what was written.
void showPicker(DatePickerView& sheet, const platform::ui::ButtonPtr& button, const std::string& endText,
                bool timeMode, std::function<void()> changed);

}  // namespace window_buttons
