#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/LockSettings/HFLockerSettingViewController.h"
#include "Classes/ViewControllers/LockSettings/HFMorvaneSettingViewCtr.h"

namespace {

// Only the options are read here; the menu builds itself when its view loads.
template <class Menu>
void registerLockSettingMenu(const char* className, std::int64_t defaultLockerType) {
    ScreenMakers::registerMaker(className, [defaultLockerType](const nlohmann::json& options) {
        auto menu = platform::ui::ViewController::create<Menu>();
        menu->homeViewType = ScreenMakers::intOption(options, "homeViewType", 1);
        menu->lockerType = ScreenMakers::intOption(options, "lockerType", defaultLockerType);
        return menu;
    });
}

}  // namespace

void HFLockerSettingViewController::registerMaker() {
    registerLockSettingMenu<HFLockerSettingViewController>("HFLockerSettingViewController", 1);
}

void HFMorvaneSettingViewCtr::registerMaker() {
    registerLockSettingMenu<HFMorvaneSettingViewCtr>("HFMorvaneSettingViewCtr", 0);
}
