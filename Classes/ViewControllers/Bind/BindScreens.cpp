/*
 * Registers the bind flow's screens with ScreenMakers, which lets other code make them by class
 * name without including their headers.
 */
#include "Classes/ViewControllers/Bind/BindScreens.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Bind/AddLockerProgressVC.h"
#include "Classes/ViewControllers/Bind/AddLockerResultVC.h"
#include "Classes/ViewControllers/Bind/AddLockerVC.h"
#include "Classes/ViewControllers/Bind/HFAddGatewayViewCtr.h"
#include "Classes/ViewControllers/Bind/HFAddLockerHelpViewCtr.h"
#include "Classes/ViewControllers/Bind/HFSearchAndAddLockerViewCtr.h"
#include "Classes/ViewControllers/Bind/HFSettingWIFIViewCtr.h"

// Must run before the start screen's button is used, as AddLockerVC makes the progress screen by
// name. AddLockerSetNameVC is not in the list.
void registerBindScreens() {
    ScreenMakers::registerScreens<AddLockerAlreadyAddedVC, AddLockerFailedVC, AddLockerProgressVC,
                                  AddLockerSuccVC, AddLockerVC, HFAddGatewayViewCtr, HFAddLockerHelpViewCtr,
                                  HFSearchAndAddLockerViewCtr, HFSettingWIFIViewCtr>();
}
