/*
 * Gathers the registration of all screens in one function: it calls each feature library's own
 * register function once, one after another, and passes nothing between them.
 */
#include "App/ScreenRegistration.h"

#include "Classes/Core/Screens/CoreScreens.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/ViewControllers/Account/AccountScreens.h"
#include "Classes/ViewControllers/Bind/BindScreens.h"
#include "Classes/ViewControllers/Gateway/GatewayScreens.h"
#include "Classes/ViewControllers/Home/HomeScreens.h"
#include "Classes/ViewControllers/Keys/KeysScreens.h"
#include "Classes/ViewControllers/LockSettings/LockSettingsScreens.h"
#include "Classes/ViewControllers/Passwords/PasswordsScreens.h"
#include "Classes/ViewControllers/Test/TestScreens.h"
#include "Classes/ViewControllers/Update/UpdateScreens.h"

void registerScreenMakers() {
    // In any order: a real maker always wins over a stand-in of the same name.
    registerStandInScreens();
    // A new feature library needs both its include above and its call in this list; with neither,
    // this function leaves its makers out.
    registerCoreScreens();
    registerAccountScreens();
    registerBindScreens();
    registerGatewayScreens();
    registerHomeScreens();
    registerKeysScreens();
    registerLockSettingsScreens();
    registerPasswordsScreens();
    registerTestScreens();
    registerUpdateScreens();
}
