/*
 * Opens a small menu under an anchor view and moves between the screens in and around the tab
 * screen. popover_ holds the one open menu: toggle fills it, while close and the dismissal
 * callback empty it, so the next toggle opens a new one. The navigation methods keep no state and
 * choose between the screen's own navigation controller and the one around the tab screen.
 */
#include "Classes/ViewControllers/Home/LockTabMenu.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Home/HomePagePoperContentViewCtr.h"

using namespace platform::ui;

namespace {
// Used both to make the list and to find it in a stack by className, so it must equal the class's
// registered name.
constexpr const char* kLockListClass = "HFLockerListViewCtr";
}  // namespace

// The menu must be owned by a shared_ptr, because toggle calls weak_from_this and
// shared_from_this.
std::shared_ptr<LockTabMenu> LockTabMenu::create(const ViewControllerPtr& screen) {
    auto menu = std::make_shared<LockTabMenu>();
    menu->screen_ = screen;
    return menu;
}

void LockTabMenu::toggle(const ViewPtr& anchor, const Look& look, std::function<void(std::int64_t)> action) {
    if (popover_) {
        close();
        return;
    }
    auto screen = screen_.lock();
    if (!screen || !anchor) return;
    auto content = ViewController::create<HomePagePoperContentViewCtr>();
    if (!look.entries.is_null()) content->setDataArray(look.entries);
    std::weak_ptr<LockTabMenu> weak = weak_from_this();
    // The menu owns the popover and the popover is given this content, so a strong capture could
    // keep all three alive. The action runs before the menu closes, and runs even if the menu is
    // gone.
    content->setRowSelectedHandle([weak, action = std::move(action)](std::int64_t row) {
        if (action) action(row);
        if (auto self = weak.lock()) self->close();
    });
    content->view()->setBackgroundColor(Color::clear());
    const Rect b = anchor->convertRectTo(anchor->bounds(), nullptr);
    auto popover = LKPopoverViewController::initWithContentViewController(content);
    popover->setPopoverContentSize(look.size);
    popover->delegate = std::static_pointer_cast<LKPopoverControllerDelegate>(shared_from_this());
    popover->setBackgroundColor(look.background);
    popover->setShapeColor(look.shape);
    popover_ = popover;
    // Centres the menu on the anchor and raises it by lift. With midX 300, maxY 64, width 120 and
    // lift 10 it starts at x 240, y 54.
    popover->presentPopoverFromRect(
        {b.midX() - look.size.width / 2, b.maxY() - look.lift, look.size.width, look.size.height},
        screen->view(), LKPopoverArrowDirectionUp, true);
}

void LockTabMenu::close() {
    // The local pointer keeps the popover alive through its dismissal while the member is already
    // empty, so a second close during it does nothing.
    if (auto popover = std::move(popover_)) {
        popover_.reset();
        popover->dismissPopoverAnimated(true);
    }
}

void LockTabMenu::lkPopoverControllerDidDismissPopover(LKPopoverViewController& popover) {
    // The comparison keeps a late callback from an older popover from clearing a newer one.
    if (popover_.get() == &popover) popover_.reset();
    if (auto told = delegate.lock()) told->lkPopoverControllerDidDismissPopover(popover);
}

void LockTabMenu::popViewSelectedAtIndex(ViewController& screen, std::int64_t row) {
    const char* name = row == 0 ? kLockListClass : row == 1 ? "HFSystemSettingViewCtr" : nullptr;
    if (!name) return;
    push(screen, ScreenMakers::make(name, {{"isFromFirstUsedLocker", true}}), true);
}

void LockTabMenu::push(ViewController& screen, const ViewControllerPtr& next, bool onTabScreenNavigation) {
    if (!next) return;
    auto nav = onTabScreenNavigation ? tabScreenNavigationController(screen) : screen.navigationController();
    if (!nav) return;
    const bool inTabs = screen.tabBarController() != nullptr;
    // The flag is on only during the push and is then set to false, whatever it held before.
    if (inTabs) screen.hidesBottomBarWhenPushed = true;
    nav->push(next, true);
    if (inTabs) screen.hidesBottomBarWhenPushed = false;
}

std::shared_ptr<NavigationController> LockTabMenu::tabScreenNavigationController(
    const ViewController& screen) {
    if (auto tabs = screen.tabBarController()) return tabs->navigationController();
    return screen.navigationController();
}

void LockTabMenu::backToLockList(ViewController& screen) {
    auto own = screen.navigationController();
    auto outer = tabScreenNavigationController(screen);
    // A screen pushed above its own root goes back within that stack. A tab's root has nothing
    // below it there, so the stack around the tab screen is used.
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

// Looks only in the stack around the tab screen, so a call from deep inside a tab leaves the tab
// screen as well. Without a lock list in that stack it goes one step back.
void LockTabMenu::backToLockerListView(ViewController& screen) {
    auto outer = tabScreenNavigationController(screen);
    if (!outer) return;
    for (auto& vc : outer->viewControllers()) {
        if (vc->className() == kLockListClass) {
            outer->popTo(vc, true);
            return;
        }
    }
    outer->pop(true);
}
