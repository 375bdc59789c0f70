/*
 * Fills the screen with the "bg" picture and switches off the back swipe of the navigation
 * controller around it once it has appeared.
 */
#include "Classes/Core/Screens/LaunchViewController.h"

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

void LaunchViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    bgimgView = view()->add<ImageView>({0, 0, Screen::width(), Screen::height()}, "bgimgView");
    bgimgView->image = Image::named("bg");
    bgimgView->contentMode = ContentMode::ScaleAspectFill;
}

void LaunchViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Outside a BaseNavigationController the cast gives null and nothing is switched.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(false);
}
