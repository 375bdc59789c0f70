/*
 * Passes the three view controller classes to one variadic registration call; a further update
 * screen joins by adding its header and class name here.
 */
#include "Classes/ViewControllers/Update/UpdateScreens.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Update/HFLockerFirmwareUpdateViewController.h"
#include "Classes/ViewControllers/Update/HFUpdateVersionViewController.h"
#include "Classes/ViewControllers/Update/UpdateSoftVersionVC.h"

void registerUpdateScreens() {
    ScreenMakers::registerScreens<HFLockerFirmwareUpdateViewController, HFUpdateVersionViewController,
                                  UpdateSoftVersionVC>();
}
