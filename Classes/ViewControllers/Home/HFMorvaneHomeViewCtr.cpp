/*
 * Gives the base unlock screen its way out: a menu button with the tab bar for view type 1, a back
 * item otherwise. The view type has to be set before the view loads, since viewDidLoad builds one
 * entry or the other once, while the appear and disappear steps read the value again. The menu is
 * made at the first tap, kept for later ones and closed when the screen leaves.
 */
#include "Classes/ViewControllers/Home/HFMorvaneHomeViewCtr.h"

#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/LockTabMenu.h"

using namespace platform::ui;

std::shared_ptr<HFMorvaneHomeViewCtr> HFMorvaneHomeViewCtr::fromOptions(const nlohmann::json& options) {
    auto screen = ViewController::create<HFMorvaneHomeViewCtr>();
    // Lock and view type are filled in before the screen is handed out, so both are there when
    // viewDidLoad runs.
    screen->setLockDataModel(lockFromOptions(options));
    screen->viewType = ScreenMakers::intOption(options, "viewType", 0);
    return screen;
}

void HFMorvaneHomeViewCtr::viewDidLoad() {
    // The base goes first, because the bar and back button used below belong to it.
    UnlockViewController::viewDidLoad();
    auto self = selfAs<HFMorvaneHomeViewCtr>();
    if (viewType == 1) {
        moreButton = navigationBarView->add<Button>({Screen::width() - 64, 20, 44, 44}, "moreButton");
        moreButton->setImage(Image::named("navBar_left_List"));
        // The insets leave 26 by 20 points of the 44-point button for the image and push it to the
        // right, while the whole square still takes taps.
        moreButton->imageEdgeInsets = {12, 18, 12, 0};
        moreButton->addTarget(self, &HFMorvaneHomeViewCtr::moreActionButtonClicked, TouchUpInside);
        leftBackButton->setHidden(true);
        return;
    }
    auto back = Button::create(Button::Type::Custom, {0, 0, 44, 44});
    back->name = "backBUtton";
    back->setImage(Image::named("HF_back_button_icon"));
    back->imageEdgeInsets = {5, 0, 5, 10};
    back->addTarget(self, &HFMorvaneHomeViewCtr::backBUttonClicked, TouchUpInside);
    // The negative space must stand before the button: it pulls the item 16 points towards the
    // screen's edge.
    navigationItem.leftBarButtonItems = {BarButtonItem::fixedSpace(-16), BarButtonItem::withView(back)};
}

void HFMorvaneHomeViewCtr::viewWillAppear(bool animated) {
    UnlockViewController::viewWillAppear(animated);
    if (viewType == 1)
        if (auto tabs = tabBarController()) tabs->setTabBarHidden(false);
    // Switched off here so that it already holds during the transition; viewDidAppear has to
    // repeat it.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(false);
}

void HFMorvaneHomeViewCtr::viewDidAppear(bool animated) {
    UnlockViewController::viewDidAppear(animated);
    // The base screens switch the swipe back on once shown; this one keeps it off.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(false);
}

void HFMorvaneHomeViewCtr::viewWillDisappear(bool animated) {
    UnlockViewController::viewWillDisappear(animated);
    // The bar is hidden when another screen has become the top of the stack. On a change of tab
    // this screen is still the top one, so the bar stays for the other tab.
    if (viewType == 1)
        if (auto tabs = tabBarController();
            tabs && navigationController() && navigationController()->topViewController().get() != this)
            tabs->setTabBarHidden(true);
    if (menu_) menu_->close();
}

void HFMorvaneHomeViewCtr::moreActionButtonClicked(Control& sender) {
    if (!menu_) menu_ = LockTabMenu::create(shared_from_this());
    LockTabMenu::Look look;
    look.background = Color::white();
    look.heldAfterOutsideTap = true;
    // The screen owns the menu, so a strong capture in the menu's callback could keep both alive;
    // a choice made after the screen has gone does nothing.
    auto weak = weakAs<HFMorvaneHomeViewCtr>();
    menu_->toggle(sender.shared_from_this(), look, [weak](std::int64_t row) {
        if (auto self = weak.lock()) self->popViewSelectedAtIndex(row);
    });
}

void HFMorvaneHomeViewCtr::backBUttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void HFMorvaneHomeViewCtr::popViewSelectedAtIndex(std::int64_t index) {
    // The menu's rows read "锁列表" and "系统设置".
    static const char* const kScreens[] = {"HFLockerListViewCtr", "HFSystemSettingViewCtr",
                                           "HFSystemSettingViewCtr"};
    // The table above has three entries, so this check keeps the index inside it: -1 or 3 returns
    // before the lookup.
    if (index < 0 || index > 2) return;
    // Over a tab screen, as the lock menu pushes: else the tab bar comes back over the screens they open.
    LockTabMenu::push(*this, ScreenMakers::make(kScreens[index]), false);
}
