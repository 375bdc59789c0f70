#pragma once
// What the screens inside a lock's tab screen share (the home and the members tabs): the menu popover
// opened from a bar button (closed again by the button, by a chosen row or by a tap outside), the
// two rows of the lock menu, the pushes of their follow-up screens with the tab bar hidden, and the
// ways back to the lock list.
//
//   menu_ = LockTabMenu::create(selfAs<ViewController>());
//   menu_->toggle(sender.shared_from_this(), {}, [weak](std::int64_t row) {
//       if (auto self = weak.lock()) LockTabMenu::popViewSelectedAtIndex(*self, row);
//   });

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Views/LKPopoverViewController.h"
#include "Platform/Foundation/SharedSelf.h"
#include "Platform/UIKit/UIKit.h"

class LockTabMenu : public LKPopoverControllerDelegate, public platform::SharedSelf<LockTabMenu> {
  public:
    struct Look {
        platform::ui::Size size{150, 80};
        platform::ui::Color background = platform::ui::Color::lightGray();
        platform::ui::Color shape = platform::ui::Color::clear();
        // How far the panel rises over the anchor's bottom edge.
        double lift = 0;
        // The menu's rows ({"title", "image"}); null: "锁列表" and "系统设置".
        nlohmann::json entries;
        // A popover closed by a tap outside stays held, so the next toggle only forgets it.
        bool heldAfterOutsideTap = false;
    };

    // A menu over the screen's view; the screen is held weakly.
    static std::shared_ptr<LockTabMenu> create(const platform::ui::ViewControllerPtr& screen);

    // Told after each dismissal, once the menu has forgotten the popover.
    std::weak_ptr<LKPopoverControllerDelegate> delegate;

    // Opens the menu under the anchor, or, when one is open, closes it and opens nothing. A chosen
    // row runs `action` with its index, then the menu closes.
    void toggle(const platform::ui::ViewPtr& anchor, const Look& look,
                std::function<void(std::int64_t)> action);
    // Closes and forgets the open menu, if any.
    void close();
    const LKPopoverViewControllerPtr& popover() const { return popover_; }

    // A screen's menu: made into `menu` on first use (its dismissals told to `delegate`), then
    // toggled; `action` null runs the lock menu's rows (popViewSelectedAtIndex) for the screen.
    static void toggle(std::shared_ptr<LockTabMenu>& menu, platform::ui::ViewController& screen,
                       const std::shared_ptr<LKPopoverControllerDelegate>& delegate,
                       const platform::ui::ViewPtr& anchor, const Look& look,
                       std::function<void(std::int64_t)> action = nullptr);
    // The open popover of a screen's menu, or none.
    static const LKPopoverViewControllerPtr& popoverOf(const std::shared_ptr<LockTabMenu>& menu);

    void lkPopoverControllerDidDismissPopover(LKPopoverViewController& popover) override;

    // --- The lock's tab screens.
    // The screen's own 64-point bar, added to the view: back button, title, right button.
    struct NavigationBar {
        platform::ui::ViewPtr view;
        platform::ui::ButtonPtr backButton;
        platform::ui::LabelPtr titleLabel;
        platform::ui::ButtonPtr rightButton;
    };
    static NavigationBar makeNavigationBar(const platform::ui::ViewPtr& parent, const std::string& barName,
                                           const std::string& backName, const std::string& rightName);
    // What the bar's buttons do: on the screen's own bar, and as items of the system bar.
    struct BarActions {
        std::function<void(platform::ui::Control&)> back, menu, systemBack, systemMenu;
    };
    // The buttons for the view type: a screen opened from the lock list (type other than 0) goes
    // back, the home of the first-used lock (type 0) opens the menu. Where the system bar shows, the
    // own bar hides and the button becomes a bar item (the back button after a −16-point space).
    static void addNavigationBarButtonItem(platform::ui::ViewController& screen, const NavigationBar& bar,
                                           std::int64_t homeViewType, BarActions actions);
    // The bar buttons of the tab screens that share the lock menu (members, settings): the screen's
    // menu, made on first use with the screen as its delegate, opens in this body colour or closes;
    // a chosen row goes to popViewSelectedAtIndex. The right button does the same in light grey for
    // the first-used lock (view type 0), else pushes the system settings over the tab screen.
    static void toggleMenu(std::shared_ptr<LockTabMenu>& menu, platform::ui::ViewController& screen,
                           platform::ui::Control& sender, const platform::ui::Color& background);
    static void rightBarButtonClicked(std::shared_ptr<LockTabMenu>& menu,
                                      platform::ui::ViewController& screen, platform::ui::Control& sender,
                                      std::int64_t homeViewType);
    // Row 0 pushes the lock list, row 1 the system settings ("isFromFirstUsedLocker" set) over the tab
    // screen; other rows do nothing.
    static void popViewSelectedAtIndex(platform::ui::ViewController& screen, std::int64_t row);
    // Pushes from the screen's own navigation controller, or from the tab screen's; inside a tab screen
    // the pushing screen hides the bottom bar for that push only (its own flag then back as it was), and
    // the pushed screen keeps it hidden.
    static void push(platform::ui::ViewController& screen, const platform::ui::ViewControllerPtr& next,
                     bool onTabScreenNavigation);
    // The navigation controller that holds the tab screen (the screen's own outside one).
    static std::shared_ptr<platform::ui::NavigationController> tabScreenNavigationController(
        const platform::ui::ViewController& screen);
    // Back to the first lock list of the screen's stack (its own unless it is that stack's first
    // screen, else the tab screen's), popping the tab screen's stack; none: one screen back there.
    static void backToLockList(platform::ui::ViewController& screen);
    // Back to the first lock list of the tab screen's stack; none: one screen back there.
    static void backToLockerListView(platform::ui::ViewController& screen);

  private:
    std::weak_ptr<platform::ui::ViewController> screen_;
    LKPopoverViewControllerPtr popover_;
    bool heldAfterOutsideTap_ = false;
};
