#include "App/ScreenRegistration.h"

#include "Classes/ViewControllers/Account/LogInViewController.h"
#include "Classes/ViewControllers/Home/DeviceListScreens.h"
#include "Classes/ViewControllers/Home/HFMessageRecordsViewCtr.h"
#include "Classes/ViewControllers/Home/HFUnlockRecordsViewCtr.h"
#include "Classes/ViewControllers/Home/LockHomeScreens.h"

void registerScreenMakers() {
    registerDeviceListScreens();
    HFUnlockRecordsViewCtr::registerMaker();
    HFMessageRecordsViewCtr::registerMaker();
    registerLockHomeScreens();
    // Last: it fills in stand-ins only for account screens that have no maker yet.
    LogInViewController::registerMaker();
}
