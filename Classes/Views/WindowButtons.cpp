/*
 * Fills a day button and a time button from a moment, reads their titles back as text, and opens
 * the date sheet on one of them. The titles are the state: showHeld remembers the text it left on
 * the buttons, and heldWhileShown later compares against it to tell whether they still show the
 * held end.
 */
#include "Classes/Views/WindowButtons.h"

#include "Platform/Foundation/PhoneClock.h"
#include "Utils/WindowPresetHelper.h"

using namespace platform::ui;

namespace window_buttons {

std::string text(const ButtonPtr& day, const ButtonPtr& time) {
    return WindowPresetHelper::windowEndText(day->currentTitle(), time->currentTitle());
}

void show(const ButtonPtr& day, const ButtonPtr& time, platform::Micros when) {
    day->setTitle(WindowPresetHelper::dateText(when));
    time->setTitle(WindowPresetHelper::timeText(when));
}

HeldEnd showHeld(const ButtonPtr& day, const ButtonPtr& time, std::int64_t millis) {
    // The integer division comes first and drops the milliseconds: 1700000000999 shows second
    // 1700000000, while the returned millis keeps the 999.
    show(day, time, millis / 1000 * platform::kMicrosPerSecond);
    return {text(day, time), millis};
}

std::optional<std::int64_t> heldWhileShown(const std::optional<HeldEnd>& held, const std::string& shown) {
    if (!held || held->shown != shown) return std::nullopt;
    return held->millis;
}

void preparePicker(DatePicker& picker, const std::string& endText, bool timeMode) {
    picker.mode = timeMode ? DatePicker::Mode::Time : DatePicker::Mode::Date;
    const auto shown = WindowPresetHelper::momentOf(endText);
    picker.setDate(platform::toSeconds(shown.value_or(platform::phone_clock::now())));
}

void showPicked(const ButtonPtr& button, platform::Micros picked, bool timeMode) {
    button->setTitle(timeMode ? WindowPresetHelper::timeText(picked) : WindowPresetHelper::dateText(picked));
}

void showPicker(DatePickerView& sheet, const ButtonPtr& button, const std::string& endText, bool timeMode,
                std::function<void()> changed) {
    preparePicker(*sheet.datePicker(), endText, timeMode);
    sheet.showWithFinish(
        [target = std::weak_ptr<Button>(button), timeMode, changed = std::move(changed)](double seconds) {
            // The button is held weakly, so the sheet's block does not keep it alive; once it is
            // gone, neither the title nor `changed` is touched.
            auto button = target.lock();
            if (!button) return;
            // Runs before the title is written, so `changed` still finds the old title on the
            // button.
            if (changed) changed();
            const auto when = platform::toMicros(seconds);
            showPicked(
                button,
                timeMode ? WindowPresetHelper::transformDate(when, WindowPresetHelper::kCleanSeconds) : when,
                timeMode);
        });
}

}  // namespace window_buttons
