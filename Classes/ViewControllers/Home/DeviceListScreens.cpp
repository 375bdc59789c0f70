/*
 * Ties each screen name to a function that creates the screen, so other code can open it through
 * ScreenMakers by name alone. The function must run before one of these names is asked for.
 */
#include "Classes/ViewControllers/Home/DeviceListScreens.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Home/HFLockSearchViewController.h"
#include "Classes/ViewControllers/Home/HFLockerListViewCtr.h"
#include "Classes/ViewControllers/Home/HFSetFirstUsedLockerViewCtr.h"

using nlohmann::json;
using platform::ui::ViewController;

void registerDeviceListScreens() {
    HFLockerListViewCtr::registerMaker();
    // The JSON argument is left unnamed because this screen takes no parameters; whatever the
    // caller passes is ignored.
    ScreenMakers::registerMaker("HFLockSearchViewController", [](const json&) {
        return ViewController::create<HFLockSearchViewController>();
    });
    ScreenMakers::registerMaker("HFSetFirstUsedLockerViewCtr", [](const json&) {
        return ViewController::create<HFSetFirstUsedLockerViewCtr>();
    });
}
