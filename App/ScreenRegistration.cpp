#include "App/ScreenRegistration.h"

#include "Classes/ViewControllers/Account/LogInViewController.h"
#include "Classes/ViewControllers/Home/HFLockerListViewCtr.h"
#include "Classes/ViewControllers/Home/LockHomeScreens.h"

void registerScreenMakers() {
    HFLockerListViewCtr::registerMaker();
    registerLockHomeScreens();
    // Last: it fills in stand-ins only for account screens that have no maker yet.
    LogInViewController::registerMaker();
}
