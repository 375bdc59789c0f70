/*
 * Puts both tab screens into ScreenMakers' registry; it has to run before either is made by name.
 */
#include "Classes/Core/Screens/CoreScreens.h"

#include "Classes/Core/Screens/HFMainTabberViewCtr.h"
#include "Classes/Core/Screens/MainTabberViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"

void registerCoreScreens() {
    ScreenMakers::registerScreens<HFMainTabberViewCtr, MainTabberViewController>();
}
