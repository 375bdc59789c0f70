/*
 * Draws a titled page and hides the buttons of its bar unless the page was pushed above another
 * one. A button tap pops only while this page is on top of a stack of at least two, so a tap that
 * comes at another time does nothing.
 */
#include "Classes/ViewControllers/Home/HomePlaceholderScreens.h"

using namespace platform::ui;

void HFTabPlaceholderViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(pageTitle_);
    auto bar = createNavBarWith("HF_back_button_icon", pageTitle_, 17, true);
    // A tab's root has nothing to go back to.
    auto nav = navigationController();
    bool pushed = nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() != this;
    if (!pushed && bar) {
        for (auto& sub : bar->subviews())
            if (std::dynamic_pointer_cast<Button>(sub)) sub->setHidden(true);
    }
}

void HFTabPlaceholderViewCtr::buttonClicked(Control&) {
    if (auto nav = navigationController();
        nav && nav->topViewController().get() == this && nav->viewControllers().size() > 1)
        nav->pop(true);
}
