#include "Classes/Core/Screens/LaunchViewController.h"

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

void LaunchViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    bgimgView = ImageView::create({0, 0, Screen::width(), Screen::height()}, Image::named("bg"));
    bgimgView->name = "bgimgView";
    bgimgView->contentMode = ContentMode::ScaleAspectFill;
    view()->addSubview(bgimgView);
}

void LaunchViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(false);
}
