/*
 * Registers two makers that build screens from JSON options when they are asked for by name. The
 * tab screen comes from a shared helper, which has one loader for a homeViewType of 0 and one for
 * the other values. The home screen is created directly and then given its two settings.
 */
#include "Classes/ViewControllers/Home/LockHomeScreens.h"

#include "Classes/Core/Screens/HFMainTabberViewCtr.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Home/HFHomeViewController.h"

using nlohmann::json;
using platform::ui::ViewController;

void registerLockHomeScreens() {
    ScreenMakers::registerMaker("HFMainTabberViewCtr", [](const json& options) {
        auto helper = HFMainTabbarViewCtrHelper::sharedInstance();
        const auto lockType = ScreenMakers::intOption(options, "lockType", 1);
        // The option defaults to 1 here, so only an explicit 0 picks loadHomeFirstMainViewWith.
        // The home screen's maker below defaults the same option to 0.
        return std::static_pointer_cast<ViewController>(ScreenMakers::intOption(options, "homeViewType", 1) ==
                                                                0
                                                            ? helper->loadHomeFirstMainViewWith(lockType)
                                                            : helper->loadNormalMainViewWith(lockType));
    });
    ScreenMakers::registerMaker("HFHomeViewController", [](const json& options) {
        auto home = ViewController::create<HFHomeViewController>();
        home->setHomeViewType(ScreenMakers::intOption(options, "homeViewType", 0));
        home->setLockerType(ScreenMakers::intOption(options, "lockerType", 0));
        return home;
    });
}
