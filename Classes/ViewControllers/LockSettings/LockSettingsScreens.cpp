/*
 * Makes the lock settings screens available by class name, so that code holding just a name, such
 * as the Controller of a menu row, can have the screen built. The whole job is one call with a
 * list of types. It has to run before the first of these names is looked up.
 */
#include "Classes/ViewControllers/LockSettings/LockSettingsScreens.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/LockSettings/HFAddressViewController.h"
#include "Classes/ViewControllers/LockSettings/HFBleCalibrationTimeViewController.h"
#include "Classes/ViewControllers/LockSettings/HFBleDeleteAllMembersAndPWViewController.h"
#include "Classes/ViewControllers/LockSettings/HFDelectAllCardAndMemberViewController.h"
#include "Classes/ViewControllers/LockSettings/HFGuideToBleLockViewController.h"
#include "Classes/ViewControllers/LockSettings/HFLockerSettingViewController.h"
#include "Classes/ViewControllers/LockSettings/HFMorvaneSettingViewCtr.h"
#include "Classes/ViewControllers/LockSettings/HFRemindSettingViewController.h"
#include "Classes/ViewControllers/LockSettings/HFRemindSoundViewController.h"
#include "Classes/ViewControllers/LockSettings/HFTurnBleLockOverViewController.h"
#include "Classes/ViewControllers/LockSettings/HFWIFISettingHelpViewCtr.h"
#include "Classes/ViewControllers/LockSettings/HFWiFiViewController.h"
#include "Classes/ViewControllers/LockSettings/LocationPickerVC.h"
#include "Classes/ViewControllers/LockSettings/SettingViewController.h"
#include "Classes/ViewControllers/LockSettings/TurnOverDoorDetailViewController.h"

// A new screen of this group needs its header above and its type in this list. If it is registered
// nowhere, ScreenMakers has no maker for its name and a row naming it opens nothing.
// HFCalibrationTimeViewController and LockTimeCalibrationViewCtr have no include of their own
// name; their declarations arrive through the other headers.
void registerLockSettingsScreens() {
    ScreenMakers::registerScreens<
        HFAddressViewController, HFBleCalibrationTimeViewController, HFBleDeleteAllMembersAndPWViewController,
        HFCalibrationTimeViewController, HFDelectAllCardAndMemberViewController,
        HFGuideToBleLockViewController, HFLockerSettingViewController, HFMorvaneSettingViewCtr,
        HFRemindSettingViewController, HFRemindSoundViewController, HFTurnBleLockOverViewController,
        HFWIFISettingHelpViewCtr, HFWiFiViewController, LocationPickerVC, LockTimeCalibrationViewCtr,
        SettingViewController, TurnOverDoorDetailViewController>();
}
