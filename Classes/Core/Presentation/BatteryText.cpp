/*
 * Maps a battery level to a picture name and a text, with one band table for the older screens,
 * one for the home headers and one inside deviceListLook. The home and device list functions take
 * a number and format it. The older functions take text and first sort out the marker for no
 * reading, so olderLook gets only what is to be shown as a level.
 */
#include "Classes/Core/Presentation/BatteryText.h"

#include "Utils/StringNull.h"

namespace battery {

namespace {

constexpr const char* kNoReading = "-1";

// The older screens' pictures, one band to each 20 points from 0.
const char* olderImage(std::int64_t level) {
    if (level <= 19) return "electricQuantity_one";
    if (level <= 39) return "electricQuantity_two";
    if (level <= 59) return "electricQuantity_three";
    if (level <= 79) return "electricQuantity_four";
    return "electricQuantity_five";
}

// Each band includes its upper end: 20 gives the _20 picture and 21 the _40 one. Everything below
// 1, negatives included, has a picture of its own.
const char* homeImage(std::int64_t level) {
    if (level < 1) return "HF_lock_home_power_0";
    if (level <= 20) return "HF_lock_home_power_20";
    if (level <= 40) return "HF_lock_home_power_40";
    if (level <= 60) return "HF_lock_home_power_60";
    if (level <= 80) return "HF_lock_home_power_80";
    return "HF_lock_home_power_100";
}

// The number read from the text only chooses the picture; the text itself is shown as it came,
// with "%" added.
Look olderLook(const std::string& level) {
    return {olderImage(BaseModel::integerValue(level)), level + "%"};
}

Look olderNoReading() {
    return {olderImage(0), "?%"};
}

}  // namespace

Look deviceListLook(std::int64_t level) {
    const char* image = level <= 20   ? "TTV_dev_list_battery_1"
                        : level <= 40 ? "TTV_dev_list_battery_2"
                        : level <= 60 ? "TTV_dev_list_battery_3"
                        : level <= 80 ? "TTV_dev_list_battery_4"
                                      : "TTV_dev_list_battery_5";
    return {image, std::to_string(level) + "% /"};
}

Look homeLook(std::int64_t level) {
    return {homeImage(level), std::to_string(level) + "%"};
}

Look bluetoothOnlyHomeLook(std::int64_t level) {
    return {homeImage(level), "剩余 " + std::to_string(level) + "%"};
}

Look olderListLook(const OptText& level) {
    // An absent level never equals kNoReading, so it falls to the blank test, which must come
    // before the dereference below.
    if (level == kNoReading || StringNull::isBlankString(level)) return olderNoReading();
    return olderLook(*level);
}

Look lockPanelLook(const std::string& level) {
    return level == kNoReading ? olderNoReading() : olderLook(level);
}

}  // namespace battery
