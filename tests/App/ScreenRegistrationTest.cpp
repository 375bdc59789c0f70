// Every screen the program opens by name is registered at launch under its own class name, made as
// that class, and a screen that reads options gets them even when its base reads them too.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/LockSettings/HFBleCalibrationTimeViewController.h"
#include "Classes/ViewControllers/LockSettings/HFDelectAllCardAndMemberViewController.h"
#include "Classes/ViewControllers/Passwords/HFAddDoorCardViewController.h"
#include "tests/App/AppDelegateTest.h"

namespace {

// Adds nothing to the launch fixture but a suite name of its own. Neither test registers a screen,
// so the ScreenMakers registry has to be filled before a test body runs. One test then walks
// kScreens, asking the registry about each name and making the screen. The other makes a few
// chosen screens with options or a cast, to show which class a name yields and what state the new
// object starts in.
class ScreenRegistrationTest : public AppDelegateTest {};

// The screens of every folder, as the scripts and the other screens open them.
const std::vector<std::string> kScreens = {
    // Core
    "HFMainTabberViewCtr", "MainTabberViewController",
    // Account
    "AboutViewController", "ChangeIphoneNmuberViewController", "ChangeNameViewController",
    "ChangePassWordViewController", "CustomDrawerToggleVC", "FeedbackViewController",
    "ForgetPasswordViewController", "GestureViewController", "HFChangeIphoneNumberViewController",
    "HFChangeLogInPassWordViewController", "HFChangeUserNameViewController", "HFFeedBackViewController",
    "HFForgetGestruePassWordViewController", "HFGestruePassWordViewController",
    "HFHelpAndAboutZKViewController", "HFSystemSettingViewCtr", "HFUserHelpViewController",
    "HFUserSettingViewCtr", "HelpViewController", "LawAgreeViewController", "LogInViewController",
    "PeopleCenterViewController", "PeopleSettingViewController", "PreferenceSettingViewController",
    "RegisterOneViewController", "RegisterTwoViewController", "SafeSettingViewController",
    "TouchIDSettingViewCtr", "WebViewController",
    // Bind
    "AddLockerAlreadyAddedVC", "AddLockerFailedVC", "AddLockerProgressVC", "AddLockerSuccVC", "AddLockerVC",
    "HFAddGatewayViewCtr", "HFAddLockerHelpViewCtr", "HFSearchAndAddLockerViewCtr", "HFSettingWIFIViewCtr",
    // Gateway
    "HFAddGatewayHelpViewCtr", "HFGatewayDetailsViewController", "HFGatewayWIFIListViewCtr",
    "HFGuideToTurnGatewayViewController", "HFSearchAndAddGatewayViewCtr", "HFTurnGatewayOverViewController",
    // Home
    "HFAddLockerViewCtr", "HFHomeViewController", "HFLockSearchViewController", "HFLockerListViewCtr",
    "HFMessageRecordsViewCtr", "HFMorvaneHomeViewCtr", "HFReactionOpenDoorViewController",
    "HFSetFirstUsedLockerViewCtr", "HFUnlockRecordsViewCtr", "MainViewController", "SummarizeViewController",
    "UnlockViewController",
    // Keys
    "AllocationKeyViewController", "ChangeUserRemarkNameViewController",
    "CommonBasicKeyMassageViewController", "HFAddFamilyMemberViewController", "HFBleAddMembersViewController",
    "HFBleDeleteMembersGuideViewController", "HFBleDetailsMembersViewController",
    "HFBleExpiredMembersListViewCtr", "HFBleMenebersViewController", "HFMemberDetailsViewController",
    "HFMenebersViewController", "KeyViewController", "LockerRemarkViewController", "SendKeyViewController",
    // LockSettings
    "HFAddressViewController", "HFBleCalibrationTimeViewController",
    "HFBleDeleteAllMembersAndPWViewController", "HFCalibrationTimeViewController",
    "HFDelectAllCardAndMemberViewController", "HFGuideToBleLockViewController",
    "HFLockerSettingViewController", "HFMorvaneSettingViewCtr", "HFRemindSettingViewController",
    "HFRemindSoundViewController", "HFTurnBleLockOverViewController", "HFWIFISettingHelpViewCtr",
    "HFWiFiViewController", "LocationPickerVC", "LockTimeCalibrationViewCtr", "SettingViewController",
    "TurnOverDoorDetailViewController",
    // Passwords
    "HFAddDoorCardViewController", "HFBleLongTimePWDetailViewCtr", "HFBleLongTimePWListViewCtr",
    "HFBleOneTimePWDetailViewCtr", "HFBleOneTimePWListViewCtr", "HFBleSendPWViewCtr",
    "HFOPenDoorPassWordViewController", "HFOneTimePWViewCtr", "HFSendOneTimePWViewCtr",
    "ResetLockerSecretViewCtr", "SetCustomizePWViewCtr", "SetLockerPWViewCtr",
    // Test
    "AutoUnlockVC", "BLTCBleGatewayTestViewCtr", "BLTCBleGatewayWIFIListViewCtr", "BLTCMainListTestViewCtr",
    "BLTCTestCountVC", "BLTCUnlockCountTestVC", "DBListViewController", "GetUnlockHistoryViewCtr",
    "InstallerBandLockInfoVC",
    // Update
    "HFLockerFirmwareUpdateViewController", "HFUpdateVersionViewController", "UpdateSoftVersionVC"};

}  // namespace

// Covers just the names in kScreens: a newly registered screen is checked here once its name is
// added to that list, and a renamed class needs its entry changed too.
TEST_F(ScreenRegistrationTest, EveryScreenIsMadeUnderItsOwnName) {
    for (const auto& name : kScreens) {
        // Both registry questions are expectations, so a name that fails them is reported and the
        // loop still goes on to make it.
        EXPECT_TRUE(ScreenMakers::has(name)) << name;
        EXPECT_FALSE(ScreenMakers::isStandIn(name)) << name;
        auto screen = ScreenMakers::make(name);
        // The next line dereferences the pointer, so a null has to stop here. The assertion leaves
        // the whole test, and the names after this one in kScreens then go unchecked.
        ASSERT_TRUE(screen) << name;
        // Compares the made object's own answer with the key it was made by. A name registered
        // with another class's maker passes the checks above and is caught here.
        EXPECT_EQ(screen->className(), name);
    }
}

TEST_F(ScreenRegistrationTest, AScreenReadsItsOptionsAsItsOwnClass) {
    // The deletion twin inherits its base's option reading: made by name it is still the twin.
    auto twin = std::dynamic_pointer_cast<HFDelectAllCardAndMemberViewController>(
        ScreenMakers::make("HFDelectAllCardAndMemberViewController", {{"delectType", 1}}));
    // The cast gives null for an object of the base class. Had the twin's name been registered
    // with the base's maker, delectType would still be read as 1, and this cast is what would tell
    // the two apart.
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->delectType, 1);
    // The same option under the base's name: the object must not cast to the twin, yet must also
    // hold delectType 1. Together with the lines above, this shows that the two names make
    // different classes and that both read the option.
    auto base = ScreenMakers::make("HFBleDeleteAllMembersAndPWViewController", {{"delectType", 1}});
    EXPECT_FALSE(std::dynamic_pointer_cast<HFDelectAllCardAndMemberViewController>(base));
    EXPECT_EQ(std::dynamic_pointer_cast<HFBleDeleteAllMembersAndPWViewController>(base)->delectType, 1);

    auto card = std::dynamic_pointer_cast<HFAddDoorCardViewController>(
        ScreenMakers::make("HFAddDoorCardViewController", {{"currentCardNumber", 3}}));
    // Null if nothing was made or the object is of another class; either way the field below could
    // not be read.
    ASSERT_TRUE(card);
    // The option key and the field share a name, and the 3 given to make must arrive in the field
    // unchanged.
    EXPECT_EQ(card->currentCardNumber, 3);

    // The three clock layouts each hide the tab bar when pushed.
    for (const char* name : {"HFBleCalibrationTimeViewController", "HFCalibrationTimeViewController",
                             "LockTimeCalibrationViewCtr"}) {
        // One cast serves all three names, so each must make HFBleCalibrationTimeViewController or
        // a class derived from it. A layout moved off that base would come back null and end the
        // test at the assertion below.
        auto clock = std::dynamic_pointer_cast<HFBleCalibrationTimeViewController>(ScreenMakers::make(name));
        ASSERT_TRUE(clock) << name;
        // No options are passed and nothing is pushed here, so the flag must already be true when
        // make returns.
        EXPECT_TRUE(clock->hidesBottomBarWhenPushed) << name;
    }
}
