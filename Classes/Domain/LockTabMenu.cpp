/*
 * Runs the popover menu of a screen inside a lock's tab screen, and the navigation its rows and
 * bar buttons start. A button's tap goes through toggleMenu to the static toggle, which makes the
 * menu on first need, and on to the member toggle, which builds the popover; a chosen row then
 * goes through popViewSelectedAtIndex to push. Whether popover_ is held decides between opening
 * and closing, so close and the dismissal callback must keep it right. The navigation functions
 * keep no state: they work out from the screen which stack to change, its own or the tab screen's.
 */
#include "Classes/Domain/LockTabMenu.h"

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Domain/HomePagePoperContentViewCtr.h"

using namespace platform::ui;

namespace {
constexpr const char* kLockListClass = "HFLockerListViewCtr";
}  // namespace

std::shared_ptr<LockTabMenu> LockTabMenu::create(const ViewControllerPtr& screen) {
    auto menu = std::make_shared<LockTabMenu>();
    menu->screen_ = screen;
    return menu;
}

void LockTabMenu::toggle(const ViewPtr& anchor, const Look& look, std::function<void(std::int64_t)> action) {
    // Tests the held pointer, not what is on the screen: after a tap outside with
    // heldAfterOutsideTap set, popover_ is still held, so this call only clears it and the next
    // one opens the menu.
    if (popover_) {
        close();
        return;
    }
    auto screen = screen_.lock();
    if (!screen || !anchor) return;
    auto content = ViewController::create<HomePagePoperContentViewCtr>();
    if (!look.entries.is_null()) content->setDataArray(look.entries);
    auto weak = weakAs<LockTabMenu>();
    // The action runs before the weak pointer is locked, so a menu that the action itself released
    // is simply not closed. A strong pointer would let the menu own itself through its own
    // content.
    content->setRowSelectedHandle([weak, action = std::move(action)](std::int64_t row) {
        if (action) action(row);
        if (auto self = weak.lock()) self->close();
    });
    content->view()->setBackgroundColor(Color::clear());
    const Rect b = anchor->convertRectTo(anchor->bounds(), nullptr);
    auto popover = LKPopoverViewController::initWithContentViewController(content);
    popover->setPopoverContentSize(look.size);
    // Held weakly by the popover, so the menu must be owned by a shared_ptr, as create makes it.
    popover->delegate = weak_from_this();
    popover->setBackgroundColor(look.background);
    popover->setShapeColor(look.shape);
    popover_ = popover;
    // Copied because the dismissal that reads the flag comes after this call, when look may be
    // gone.
    heldAfterOutsideTap_ = look.heldAfterOutsideTap;
    // Centred on the anchor: with a width of 150 and an anchor whose middle is at 300, x is 300 -
    // 75 = 225.
    popover->presentPopoverFromRect(
        {b.midX() - look.size.width / 2, b.maxY() - look.lift, look.size.width, look.size.height},
        screen->view(), LKPopoverArrowDirectionUp, true);
}

void LockTabMenu::toggle(std::shared_ptr<LockTabMenu>& menu, ViewController& screen,
                         const std::shared_ptr<LKPopoverControllerDelegate>& delegate, const ViewPtr& anchor,
                         const Look& look, std::function<void(std::int64_t)> action) {
    // The delegate is set only when the menu is made; a later call that passes another one for the
    // same menu leaves the first in place.
    if (!menu) {
        menu = create(screen.selfAs<ViewController>());
        menu->delegate = delegate;
    }
    if (!action) {
        action = [weak = screen.weakAs<ViewController>()](std::int64_t row) {
            if (auto self = weak.lock()) popViewSelectedAtIndex(*self, row);
        };
    }
    menu->toggle(anchor, look, std::move(action));
}

// Returns a reference, so the case without a menu needs a null pointer that outlives the call,
// hence the static. For a real menu the reference follows popover_ and turns null once the menu
// closes.
const LKPopoverViewControllerPtr& LockTabMenu::popoverOf(const std::shared_ptr<LockTabMenu>& menu) {
    static const LKPopoverViewControllerPtr kNone;
    return menu ? menu->popover() : kNone;
}

void LockTabMenu::close() {
    // popover_ is emptied before the dismissal, so a callback that arrives during it finds nothing
    // left to forget; the local keeps the popover alive until the dismissal call returns.
    if (auto popover = std::move(popover_)) {
        popover_.reset();
        // A popover gone already (a tap outside) is only forgotten.
        if (popover->view()->superview()) popover->dismissPopoverAnimated(true);
    }
}

void LockTabMenu::lkPopoverControllerDidDismissPopover(LKPopoverViewController& popover) {
    // The identity check keeps a late dismissal of an earlier popover from clearing one opened
    // since.
    if (popover_.get() == &popover && !heldAfterOutsideTap_) popover_.reset();
    if (auto told = delegate.lock()) told->lkPopoverControllerDidDismissPopover(popover);
}

LockTabMenu::NavigationBar LockTabMenu::makeNavigationBar(const ViewPtr& parent, const std::string& barName,
                                                          const std::string& backName,
                                                          const std::string& rightName) {
    // On a 320-point screen the title starts at (320 - 200) / 2 = 60, and the right button at 271
    // ends at 315, matching the back button's 5-point margin.
    const double width = Screen::width();
    NavigationBar bar;
    bar.view = parent->add<View>({0, 0, width, 64}, barName);
    bar.backButton = bar.view->add<Button>({5, 20, 44, 44}, backName);
    bar.titleLabel = bar.view->add<Label>({(width - 200) / 2, 22, 200, 40}, "titleLabel");
    bar.titleLabel->textAlignment = TextAlignment::Center;
    bar.titleLabel->textColor = Color::white();
    bar.titleLabel->font = FontHelper::fontWithName(kAppFontName, 17);
    bar.rightButton = bar.view->add<Button>({width - 49, 20, 44, 44}, rightName);
    return bar;
}

// Installs one of the four actions, chosen by which bar shows and by the view type; the others are
// dropped with the by-value argument, so a button hidden here gets no action here.
void LockTabMenu::addNavigationBarButtonItem(ViewController& screen, const NavigationBar& bar,
                                             std::int64_t homeViewType, BarActions actions) {
    auto nav = screen.navigationController();
    // An HFBaseNavigationController always starts with its bar hidden, even before its view loads.
    const bool systemBar =
        nav && !nav->isNavigationBarHidden() && !std::dynamic_pointer_cast<HFBaseNavigationController>(nav);
    if (systemBar) {
        bar.view->setHidden(true);
        auto button = Button::create(Button::Type::Custom, {0, 0, 44, 44});
        if (homeViewType != 0) {
            button->setImage(Image::named("HF_back_button_icon"));
            button->imageEdgeInsets = {5, 0, 5, 10};
            button->addTarget(std::move(actions.systemBack), TouchUpInside);
            screen.navigationItem.leftBarButtonItems = {BarButtonItem::fixedSpace(-16),
                                                        BarButtonItem::withView(button)};
        } else {
            button->setImage(Image::named("HF_lock_home_right_meau"));
            button->imageEdgeInsets = {12, 18, 12, 0};
            button->addTarget(std::move(actions.systemMenu), TouchUpInside);
            screen.navigationItem.setRightBarButtonItem(BarButtonItem::withView(button));
        }
        return;
    }
    bar.view->setBackgroundColor(HFColorsHelper::colorForType(1));
    const bool back = homeViewType != 0;
    bar.backButton->setHidden(!back);
    bar.rightButton->setHidden(back);
    if (back) {
        bar.backButton->setImage(Image::named("HF_back_button_icon"));
        bar.backButton->addTarget(std::move(actions.back), TouchUpInside);
    } else {
        bar.rightButton->setImage(Image::named("HF_lock_home_right_meau"));
        bar.rightButton->addTarget(std::move(actions.menu), TouchUpInside);
    }
}

void LockTabMenu::toggleMenu(std::shared_ptr<LockTabMenu>& menu, ViewController& screen, Control& sender,
                             const Color& background) {
    Look look;
    look.background = background;
    // A screen that does not implement the delegate interface casts to null: its menu still works,
    // but tells no one of dismissals.
    toggle(menu, screen,
           std::dynamic_pointer_cast<LKPopoverControllerDelegate>(screen.selfAs<ViewController>()),
           sender.shared_from_this(), look);
}

void LockTabMenu::rightBarButtonClicked(std::shared_ptr<LockTabMenu>& menu, ViewController& screen,
                                        Control& sender, std::int64_t homeViewType) {
    if (homeViewType == 0) {
        toggleMenu(menu, screen, sender, Color::lightGray());
        return;
    }
    push(screen, ScreenMakers::make("HFSystemSettingViewCtr"), true);
}

void LockTabMenu::popViewSelectedAtIndex(ViewController& screen, std::int64_t row) {
    const char* name = row == 0 ? kLockListClass : row == 1 ? "HFSystemSettingViewCtr" : nullptr;
    if (!name) return;
    push(screen, ScreenMakers::make(name, {{"isFromFirstUsedLocker", true}}), true);
}

void LockTabMenu::push(ViewController& screen, const ViewControllerPtr& next, bool onTabScreenNavigation) {
    // A null screen is accepted and ignored, so callers can pass the result of ScreenMakers::make
    // straight in.
    if (!next) return;
    auto nav = onTabScreenNavigation ? tabScreenNavigationController(screen) : screen.navigationController();
    if (!nav) return;
    const bool inTabs = screen.tabBarController() != nullptr;
    const bool hid = screen.hidesBottomBarWhenPushed;
    if (inTabs) {
        screen.hidesBottomBarWhenPushed = true;
        // The screen layer reads the flag of the screens pushed over a stack's first.
        next->hidesBottomBarWhenPushed = true;
    }
    nav->push(next, true);
    // Back as it was, not cleared: a screen pushed with the bar hidden (a tab's follow-up screen) would
    // show the bar again once what it pushed has gone.
    if (inTabs) screen.hidesBottomBarWhenPushed = hid;
}

std::shared_ptr<NavigationController> LockTabMenu::tabScreenNavigationController(
    const ViewController& screen) {
    // Inside a tab screen this may be null, with no fallback to the screen's own controller, so
    // callers test the result.
    if (auto tabs = screen.tabBarController()) return tabs->navigationController();
    return screen.navigationController();
}

void LockTabMenu::backToLockList(ViewController& screen) {
    auto own = screen.navigationController();
    auto outer = tabScreenNavigationController(screen);
    // A stack that starts with this screen has nothing below it to go back to. With own holding
    // [A, screen], own is searched; with [screen], outer is.
    auto stackOwner =
        (own && !own->viewControllers().empty() && own->viewControllers().front().get() != &screen) ? own
                                                                                                    : outer;
    if (!stackOwner) return;
    for (auto& vc : stackOwner->viewControllers()) {
        if (vc->className() == kLockListClass) {
            if (outer) outer->popTo(vc, true);
            return;
        }
    }
    stackOwner->pop(true);
}

void LockTabMenu::backToLockerListView(ViewController& screen) {
    // Unlike backToLockList, this leaves the screen's own stack out of the search.
    if (auto outer = tabScreenNavigationController(screen)) BaseViewController::popToFirstLockList(*outer);
}
