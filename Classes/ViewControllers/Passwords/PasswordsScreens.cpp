/*
 * Hands twelve view controller types to ScreenMakers in a single call, which makes them known by
 * class name. Nothing is registered until registerPasswordsScreens runs.
 */
#include "Classes/ViewControllers/Passwords/PasswordsScreens.h"

#include "Classes/Core/Screens/ScreenMakers.h"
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

// The template arguments are the whole registration. A further screen needs both its include
// above, since the template needs the complete type, and its entry in this list; the include alone
// registers nothing.
void registerPasswordsScreens() {
    ScreenMakers::registerScreens<
        HFAddDoorCardViewController, HFBleLongTimePWDetailViewCtr, HFBleLongTimePWListViewCtr,
        HFBleOneTimePWDetailViewCtr, HFBleOneTimePWListViewCtr, HFBleSendPWViewCtr,
        HFOPenDoorPassWordViewController, HFOneTimePWViewCtr, HFSendOneTimePWViewCtr,
        ResetLockerSecretViewCtr, SetCustomizePWViewCtr, SetLockerPWViewCtr>();
}
