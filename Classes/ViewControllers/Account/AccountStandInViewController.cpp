/*
 * Shows nothing but a titled bar whose back button pops the screen, or does nothing outside a
 * navigation controller.
 */
#include "Classes/ViewControllers/Account/AccountStandInViewController.h"

using namespace platform::ui;

void AccountStandInViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(barTitle_);
    createNavBarWith("HF_back_button_icon", barTitle_, 17, true);
}

void AccountStandInViewController::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}
