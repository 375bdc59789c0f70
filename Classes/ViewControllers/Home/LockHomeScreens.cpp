#include "Classes/ViewControllers/Home/LockHomeScreens.h"

#include "Classes/Core/Screens/HFMainTabberViewCtr.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Home/HFHomeViewController.h"
#include "Classes/ViewControllers/Home/HomePlaceholderScreens.h"

using nlohmann::json;
using platform::ui::ViewController;

namespace {

std::int64_t option(const json& options, const char* key, std::int64_t fallback) {
    if (!options.is_object() || !options.contains(key)) return fallback;
    const auto& v = options[key];
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    return fallback;
}

template <class T>
void registerPlaceholder(const char* name) {
    // A feature that has built the real screen registers it; the placeholder never replaces it.
    if (ScreenMakers::has(name)) return;
    ScreenMakers::registerMaker(name, [](const json& options) {
        auto screen = ViewController::create<T>();
        screen->setHomeViewType(option(options, "homeViewType", 0));
        screen->setLockerType(option(options, "lockerType", 0));
        screen->setIsFromFirstUsedLocker(option(options, "isFromFirstUsedLocker", 0) != 0);
        return screen;
    });
}

}  // namespace

void registerLockHomeScreens() {
    ScreenMakers::registerMaker("HFMainTabberViewCtr", [](const json& options) {
        auto helper = HFMainTabbarViewCtrHelper::sharedInstance();
        const auto lockType = option(options, "lockType", 1);
        return std::static_pointer_cast<ViewController>(option(options, "homeViewType", 1) == 0
                                                            ? helper->loadHomeFirstMainViewWith(lockType)
                                                            : helper->loadNormalMainViewWith(lockType));
    });
    ScreenMakers::registerMaker("HFHomeViewController", [](const json& options) {
        auto home = ViewController::create<HFHomeViewController>();
        home->setHomeViewType(option(options, "homeViewType", 0));
        home->setLockerType(option(options, "lockerType", 0));
        return home;
    });
    registerPlaceholder<HFBleMenebersViewController>("HFBleMenebersViewController");
    registerPlaceholder<HFMenebersViewController>("HFMenebersViewController");
    registerPlaceholder<HFMorvaneSettingViewCtr>("HFMorvaneSettingViewCtr");
    registerPlaceholder<HFLockerSettingViewController>("HFLockerSettingViewController");
    registerPlaceholder<HFSystemSettingViewCtr>("HFSystemSettingViewCtr");
    registerPlaceholder<HFWIFISettingHelpViewCtr>("HFWIFISettingHelpViewCtr");
    registerPlaceholder<SummarizeViewController>("SummarizeViewController");
    registerPlaceholder<KeyViewController>("KeyViewController");
    registerPlaceholder<SettingViewController>("SettingViewController");
}
