#pragma once
// The buttons that show one end of an access window on the member and password forms: the day
// ("yyyy-MM-dd") and the time ("HH:mm") in the phone's zone. The titles are the window: every read
// builds its text again.

#include <functional>
#include <string>

#include "Classes/Views/DatePickerView.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UIKit/UIKit.h"

namespace window_buttons {

// "yyyy-MM-dd HH:mm:00" of the two titles.
std::string text(const platform::ui::ButtonPtr& day, const platform::ui::ButtonPtr& time);
void show(const platform::ui::ButtonPtr& day, const platform::ui::ButtonPtr& time, platform::Micros when);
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
