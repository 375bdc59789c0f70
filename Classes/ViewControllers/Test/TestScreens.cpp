/*
 * One call gives ScreenMakers the nine tester screen classes, so that each can be made from its
 * class name.
 */
#include "Classes/ViewControllers/Test/TestScreens.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Test/AutoUnlockVC.h"
#include "Classes/ViewControllers/Test/BLTCBleGatewayTestViewCtr.h"
#include "Classes/ViewControllers/Test/BLTCBleGatewayWIFIListViewCtr.h"
#include "Classes/ViewControllers/Test/BLTCMainListTestViewCtr.h"
#include "Classes/ViewControllers/Test/BLTCTestCountVC.h"
#include "Classes/ViewControllers/Test/BLTCUnlockCountTestVC.h"
#include "Classes/ViewControllers/Test/DBListViewController.h"
#include "Classes/ViewControllers/Test/GetUnlockHistoryViewCtr.h"
#include "Classes/ViewControllers/Test/InstallerBandLockInfoVC.h"

void registerTestScreens() {
    // The type list is the whole registration: a screen added to this folder needs its include
    // above and an entry here, or it cannot be made by name.
    ScreenMakers::registerScreens<AutoUnlockVC, BLTCBleGatewayTestViewCtr, BLTCBleGatewayWIFIListViewCtr,
                                  BLTCMainListTestViewCtr, BLTCTestCountVC, BLTCUnlockCountTestVC,
                                  DBListViewController, GetUnlockHistoryViewCtr, InstallerBandLockInfoVC>();
}
