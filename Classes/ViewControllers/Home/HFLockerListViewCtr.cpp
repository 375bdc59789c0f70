#include "Classes/ViewControllers/Home/HFLockerListViewCtr.h"

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Platform/UIKit/Controls.h"

using namespace platform::ui;

void HFLockerListViewCtr::registerMaker() {
    ScreenMakers::registerMaker("HFLockerListViewCtr", [](const nlohmann::json& options) {
        auto list = ViewController::create<HFLockerListViewCtr>();
        list->setHideBackButton(options.is_object() && options.value("hideBackButton", false));
        return list;
    });
}

void HFLockerListViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(kTitle);
    auto bar = createNavBarWith("HF_back_button_icon", kTitle, 17, true);
    // In first-screen mode there is no way back.
    for (auto& item : bar->subviews())
        if (std::dynamic_pointer_cast<Button>(item)) item->setHidden(hideBackButton_);
}

void HFLockerListViewCtr::viewDidAppear(bool animated) {
    HFBaseViewController::viewDidAppear(animated);
    if (!hideBackButton_) return;
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(false);
}

void HFLockerListViewCtr::buttonClicked(Control&) {
    if (hideBackButton_) return;
    if (auto nav = navigationController()) nav->pop(true);
}
