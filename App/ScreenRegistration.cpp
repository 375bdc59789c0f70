#include "App/ScreenRegistration.h"

#include "Classes/Core/Screens/MainTabberViewController.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/ViewControllers/Account/AboutViewController.h"
#include "Classes/ViewControllers/Account/ChangeIphoneNmuberViewController.h"
#include "Classes/ViewControllers/Account/ChangeNameViewController.h"
#include "Classes/ViewControllers/Account/ChangePassWordViewController.h"
#include "Classes/ViewControllers/Account/CustomDrawerToggleVC.h"
#include "Classes/ViewControllers/Account/FeedbackViewController.h"
#include "Classes/ViewControllers/Account/ForgetPasswordViewController.h"
#include "Classes/ViewControllers/Account/HFChangeIphoneNumberViewController.h"
#include "Classes/ViewControllers/Account/HFChangeLogInPassWordViewController.h"
#include "Classes/ViewControllers/Account/HFChangeUserNameViewController.h"
#include "Classes/ViewControllers/Account/HFFeedBackViewController.h"
#include "Classes/ViewControllers/Account/HFGestruePassWordViewController.h"
#include "Classes/ViewControllers/Account/HFSystemSettingViewCtr.h"
#include "Classes/ViewControllers/Account/HFUserHelpViewController.h"
#include "Classes/ViewControllers/Account/HFUserSettingViewCtr.h"
#include "Classes/ViewControllers/Account/HelpPages.h"
#include "Classes/ViewControllers/Account/LogInViewController.h"
#include "Classes/ViewControllers/Account/PeopleCenterViewController.h"
#include "Classes/ViewControllers/Account/PeopleSettingViewController.h"
#include "Classes/ViewControllers/Account/PreferenceSettingViewController.h"
#include "Classes/ViewControllers/Account/RegisterOneViewController.h"
#include "Classes/ViewControllers/Account/RegisterTwoViewController.h"
#include "Classes/ViewControllers/Account/SafeSettingViewController.h"
#include "Classes/ViewControllers/Bind/BindScreens.h"
#include "Classes/ViewControllers/Gateway/GatewayScreens.h"
#include "Classes/ViewControllers/Home/DeviceListScreens.h"
#include "Classes/ViewControllers/Home/HFMessageRecordsViewCtr.h"
#include "Classes/ViewControllers/Home/HFUnlockRecordsViewCtr.h"
#include "Classes/ViewControllers/Home/LockHomeScreens.h"
#include "Classes/ViewControllers/Home/OlderHomeScreens.h"
#include "Classes/ViewControllers/Keys/AllocationKeyViewController.h"
#include "Classes/ViewControllers/Keys/ChangeUserRemarkNameViewController.h"
#include "Classes/ViewControllers/Keys/CommonBasicKeyMassageViewController.h"
#include "Classes/ViewControllers/Keys/HFAddFamilyMemberViewController.h"
#include "Classes/ViewControllers/Keys/HFBleAddMembersViewController.h"
#include "Classes/ViewControllers/Keys/HFBleDeleteMembersGuideViewController.h"
#include "Classes/ViewControllers/Keys/HFBleDetailsMembersViewController.h"
#include "Classes/ViewControllers/Keys/HFBleExpiredMembersListViewCtr.h"
#include "Classes/ViewControllers/Keys/HFBleMenebersViewController.h"
#include "Classes/ViewControllers/Keys/HFMemberDetailsViewController.h"
#include "Classes/ViewControllers/Keys/HFMenebersViewController.h"
#include "Classes/ViewControllers/Keys/KeyViewController.h"
#include "Classes/ViewControllers/Keys/LockerRemarkViewController.h"
#include "Classes/ViewControllers/Keys/SendKeyViewController.h"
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
#include "Classes/ViewControllers/Passwords/HFAddDoorCardViewController.h"
#include "Classes/ViewControllers/Passwords/HFBleLongTimePWDetailViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleLongTimePWListViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleOneTimePWDetailViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleOneTimePWListViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleSendPWViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFOPenDoorPassWordViewController.h"
#include "Classes/ViewControllers/Passwords/HFOneTimePWViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFSendOneTimePWViewCtr.h"
#include "Classes/ViewControllers/Passwords/ResetLockerSecretViewCtr.h"
#include "Classes/ViewControllers/Passwords/SetCustomizePWViewCtr.h"
#include "Classes/ViewControllers/Passwords/SetLockerPWViewCtr.h"
#include "Classes/ViewControllers/Test/TestScreens.h"
#include "Classes/ViewControllers/Update/HFLockerFirmwareUpdateViewController.h"
#include "Classes/ViewControllers/Update/HFUpdateVersionViewController.h"
#include "Classes/ViewControllers/Update/UpdateSoftVersionVC.h"

void registerScreenMakers() {
    // In any order: a real maker always wins over a stand-in of the same name.
    registerStandInScreens();
    registerDeviceListScreens();
    registerBindScreens();
    registerGatewayScreens();
    HFLockerFirmwareUpdateViewController::registerMaker();
    UpdateSoftVersionVC::registerMaker();
    HFUnlockRecordsViewCtr::registerMaker();
    HFMessageRecordsViewCtr::registerMaker();
    registerLockHomeScreens();
    registerOlderHomeScreens();
    LogInViewController::registerMaker();
    HFBleAddMembersViewController::registerMaker();
    HFBleMenebersViewController::registerMaker();
    HFBleExpiredMembersListViewCtr::registerMaker();
    HFBleDeleteMembersGuideViewController::registerMaker();
    HFBleDetailsMembersViewController::registerMaker();
    HFSendOneTimePWViewCtr::registerMaker();
    HFAddDoorCardViewController::registerMaker();
    HFOneTimePWViewCtr::registerMaker();
    HFBleSendPWViewCtr::registerMaker();
    HFMenebersViewController::registerMaker();
    HFAddFamilyMemberViewController::registerMaker();
    HFMemberDetailsViewController::registerMaker();
    HFGuideToBleLockViewController::registerMaker();
    HFBleDeleteAllMembersAndPWViewController::registerMaker();
    HFDelectAllCardAndMemberViewController::registerMaker();
    HFLockerSettingViewController::registerMaker();
    HFMorvaneSettingViewCtr::registerMaker();
    HFTurnBleLockOverViewController::registerMaker();
    HFRemindSettingViewController::registerMaker();
    HFRemindSoundViewController::registerMaker();
    HFBleCalibrationTimeViewController::registerMakers();
    HFAddressViewController::registerMaker();
    LocationPickerVC::registerMaker();
    SendKeyViewController::registerMaker();
    ChangeUserRemarkNameViewController::registerMaker();
    LockerRemarkViewController::registerMaker();
    MainTabberViewController::registerMaker();
    SettingViewController::registerMaker();
    KeyViewController::registerMaker();
    CommonBasicKeyMassageViewController::registerMaker();
    AllocationKeyViewController::registerMaker();
    TurnOverDoorDetailViewController::registerMaker();
    HFWIFISettingHelpViewCtr::registerMaker();
    HFWiFiViewController::registerMaker();
    HFBleLongTimePWListViewCtr::registerMaker();
    HFBleLongTimePWDetailViewCtr::registerMaker();
    HFBleOneTimePWListViewCtr::registerMaker();
    HFBleOneTimePWDetailViewCtr::registerMaker();
    PreferenceSettingViewController::registerMaker();
    CustomDrawerToggleVC::registerMaker();
    PeopleCenterViewController::registerMaker();
    PeopleSettingViewController::registerMaker();
    HFUserSettingViewCtr::registerMaker();
    FeedbackViewController::registerMaker();
    HFFeedBackViewController::registerMaker();
    HFGestruePassWordViewController::registerMaker();
    GestureViewController::registerMaker();
    ResetLockerSecretViewCtr::registerMaker();
    SetLockerPWViewCtr::registerMaker();
    HFOPenDoorPassWordViewController::registerMaker();
    SetCustomizePWViewCtr::registerMaker();
    registerTestScreens();
    HFUpdateVersionViewController::registerMaker();
    RegisterOneViewController::registerMaker();
    RegisterTwoViewController::registerMaker();
    ForgetPasswordViewController::registerMaker();
    HFChangeUserNameViewController::registerMaker();
    HFForgetGestruePassWordViewController::registerMaker();
    HFChangeIphoneNumberViewController::registerMaker();
    ChangeNameViewController::registerMaker();
    ChangeIphoneNmuberViewController::registerMaker();
    SafeSettingViewController::registerMaker();
    TouchIDSettingViewCtr::registerMaker();
    HFChangeLogInPassWordViewController::registerMaker();
    ChangePassWordViewController::registerMaker();
    AboutViewController::registerMaker();
    HFHelpAndAboutZKViewController::registerMaker();
    HelpViewController::registerMaker();
    LawAgreeViewController::registerMaker();
    WebViewController::registerMaker();
    HFSystemSettingViewCtr::registerMaker();
    HFUserHelpViewController::registerMaker();
}
