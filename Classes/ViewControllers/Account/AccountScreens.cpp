/*
 * Fills the screen registry with the account screens, so that other code can open one by name
 * without including its header. The work is one template call whose type list is the whole
 * configuration: the includes bring in the classes, and the call hands them to ScreenMakers.
 * Nothing is built here; a screen comes into being when it is asked for, as with the fromOptions
 * makers that turn JSON options into a screen's fields.
 */
#include "Classes/ViewControllers/Account/AccountScreens.h"

#include "Classes/Core/Screens/ScreenMakers.h"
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
#include "Classes/ViewControllers/Account/HFForgetGestruePassWordViewController.h"
#include "Classes/ViewControllers/Account/HFGestruePassWordViewController.h"
#include "Classes/ViewControllers/Account/HFHelpAndAboutZKViewController.h"
#include "Classes/ViewControllers/Account/HFSystemSettingViewCtr.h"
#include "Classes/ViewControllers/Account/HFUserHelpViewController.h"
#include "Classes/ViewControllers/Account/HFUserSettingViewCtr.h"
#include "Classes/ViewControllers/Account/HelpPages.h"
#include "Classes/ViewControllers/Account/HelpViewController.h"
#include "Classes/ViewControllers/Account/LawAgreeViewController.h"
#include "Classes/ViewControllers/Account/LogInViewController.h"
#include "Classes/ViewControllers/Account/PeopleCenterViewController.h"
#include "Classes/ViewControllers/Account/PeopleSettingViewController.h"
#include "Classes/ViewControllers/Account/PreferenceSettingViewController.h"
#include "Classes/ViewControllers/Account/RegisterOneViewController.h"
#include "Classes/ViewControllers/Account/RegisterTwoViewController.h"
#include "Classes/ViewControllers/Account/SafeSettingViewController.h"
#include "Classes/ViewControllers/Account/TouchIDSettingViewCtr.h"
#include "Classes/ViewControllers/Account/WebViewController.h"

// Has to run before one of these screens is asked for by name, since this call is what makes the
// names known.
void registerAccountScreens() {
    // The list is checked at compile time: a class that is renamed or removed breaks the build
    // here instead of failing at a lookup. To add a screen, include its header above and put the
    // class in the list; the include alone registers nothing. AccountStandInViewController stays
    // out, because its constructor needs a bar title from the code that opens it.
    ScreenMakers::registerScreens<
        AboutViewController, ChangeIphoneNmuberViewController, ChangeNameViewController,
        ChangePassWordViewController, CustomDrawerToggleVC, FeedbackViewController,
        ForgetPasswordViewController, GestureViewController, HFChangeIphoneNumberViewController,
        HFChangeLogInPassWordViewController, HFChangeUserNameViewController, HFFeedBackViewController,
        HFForgetGestruePassWordViewController, HFGestruePassWordViewController,
        HFHelpAndAboutZKViewController, HFSystemSettingViewCtr, HFUserHelpViewController,
        HFUserSettingViewCtr, HelpViewController, LawAgreeViewController, LogInViewController,
        PeopleCenterViewController, PeopleSettingViewController, PreferenceSettingViewController,
        RegisterOneViewController, RegisterTwoViewController, SafeSettingViewController,
        TouchIDSettingViewCtr, WebViewController>();
}
