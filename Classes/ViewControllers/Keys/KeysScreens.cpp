/*
 * Hands the screen classes of members, keys and remarks to ScreenMakers in one call, so that code
 * elsewhere can open a screen by its class name without including its header. The includes are
 * needed because the template is instantiated here with the classes themselves.
 */
#include "Classes/ViewControllers/Keys/KeysScreens.h"

#include "Classes/Core/Screens/ScreenMakers.h"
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

// Call this before a screen of the list is asked for by name. A new screen needs both its include
// above and an entry in the list; with the include alone it compiles but is not registered here.
void registerKeysScreens() {
    ScreenMakers::registerScreens<
        AllocationKeyViewController, ChangeUserRemarkNameViewController, CommonBasicKeyMassageViewController,
        HFAddFamilyMemberViewController, HFBleAddMembersViewController, HFBleDeleteMembersGuideViewController,
        HFBleDetailsMembersViewController, HFBleExpiredMembersListViewCtr, HFBleMenebersViewController,
        HFMemberDetailsViewController, HFMenebersViewController, KeyViewController,
        LockerRemarkViewController, SendKeyViewController>();
}
