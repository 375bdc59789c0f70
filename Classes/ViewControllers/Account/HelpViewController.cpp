/*
 * Puts a service page under one of three bars, chosen by how the screen was reached. The load
 * comes last, once the web view and the bar exist.
 */
#include "Classes/ViewControllers/Account/HelpViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/DrawerController.h"
#include "Utils/ServiceURL.h"

using namespace platform::ui;
using nlohmann::json;

void HelpViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    makeWebView(Screen::height() - 45);
    automaticallyAdjustsScrollViewInsets = false;
    // The drawer is tested first. Without it, a missing navigation stack or a hidden bar makes the
    // screen draw its own bar, and only a visible system bar takes the title and left item.
    if (drawerController()) {
        createNavBarWith("navBar_left_List", kTitle, 17, true);
    } else if (auto nav = navigationController(); !nav || nav->isNavigationBarHidden()) {
        createNavBarWith("HF_back_button_icon", kTitle, 17, true);
    } else {
        setTitle(kTitle);
        createLeftNavBarButton("navBar_left_back", "");
    }
    addData();
}

void HelpViewController::buttonClicked(Control& sender) {
    if (auto drawer = drawerController())
        drawer->toggleDrawer(DrawerSide::Left, true);
    else
        leftBarAction(sender);
}

void HelpViewController::addData() {
    htmlWebView->loadRequest(serviceURL(help_pages::kBleLockHelpPath));
}
