/*
 * Builds the two settings menu screens from a JSON options object. Both factories go through one
 * template, which creates the screen and sets two integers on it, so they differ just in the
 * lockerType used when the options give none: 1 for the first, 0 for the second.
 */
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/LockSettings/HFLockerSettingViewController.h"
#include "Classes/ViewControllers/LockSettings/HFMorvaneSettingViewCtr.h"

namespace {

// Only the options are read here; the menu builds itself when its view loads.
template <class Menu>
std::shared_ptr<Menu> menuFrom(const nlohmann::json& options, std::int64_t defaultLockerType) {
    auto menu = platform::ui::ViewController::create<Menu>();
    menu->homeViewType = ScreenMakers::intOption(options, "homeViewType", 1);
    menu->lockerType = ScreenMakers::intOption(options, "lockerType", defaultLockerType);
    return menu;
}

}  // namespace

std::shared_ptr<HFLockerSettingViewController> HFLockerSettingViewController::fromOptions(
    const nlohmann::json& options) {
    return menuFrom<HFLockerSettingViewController>(options, 1);
}

std::shared_ptr<HFMorvaneSettingViewCtr> HFMorvaneSettingViewCtr::fromOptions(const nlohmann::json& options) {
    return menuFrom<HFMorvaneSettingViewCtr>(options, 0);
}
