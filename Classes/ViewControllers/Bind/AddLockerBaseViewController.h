#pragma once
// The base of the older add-lock flow's screens (start, progress, name and result screens): their own
// bar as the flow's layout draws it (a back button, "绑定门锁" and a bottom line), the flow's button
// style, and the one way back to the home list.
//
// popToMainViewController: from the bottom of the navigation stack, the first side-drawer container
// (DrawerController.h) is the target; without one the first older home list ("MainViewController");
// with neither the root, which is the login screen here.

#include <functional>
#include <initializer_list>
#include <string>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/MaterialControls.h"

class AddLockerBaseViewController : public BaseViewController {
  public:
    static constexpr const char* kTitle = "绑定门锁";
    static constexpr const char* kBackImage = "navBar_left_back";
    static constexpr const char* kMainListClass = "MainViewController";
    static constexpr const char* kProgressClass = "AddLockerProgressVC";
    static constexpr const char* kLeaveQuestion = "是否退出绑定";

    LOCKAPP_SCREEN(AddLockerBaseViewController);

    void popToMainViewController();

    // The layout's own bar.
    platform::ui::ViewPtr navigationBarView;
    platform::ui::ButtonPtr backButton;
    platform::ui::LabelPtr titleLabel;
    platform::ui::ImageViewPtr navigationBottomLineView;
    double BottomLineViewHeightConstant = 1;

    // The own bar's back button; pops this screen.
    virtual void backButtonClicked(platform::ui::Control& sender);
    // The navigation bar's back item; pops this screen.
    void leftBarAction(platform::ui::Control& sender) override;

    // The flow's button: black border 1 point wide, clear background, fade white at 0.2, tap circle
    // black at 0.2, not raised.
    static void styleButton(platform::ui::MaterialButton& button);

  protected:
    // The own bar, and the title "绑定门锁" with the back item when a navigation bar shows.
    void addOwnBar();
    // The bottom line 0.5 points high.
    void thinBottomLine();
    // The alert "是否退出绑定" with "否" (nothing) and "是" (`leave`, while this screen lives).
    template <class T>
    void askToLeave(void (T::*leave)()) {
        askToLeave([weak = weakAs<T>(), leave] {
            if (auto self = weak.lock()) ((*self).*leave)();
        });
    }
    void askToLeave(std::function<void()> leave);
    // This screen is the top of its navigation stack (where a run's end may push its result).
    bool isTopOfStack() const;
    // A styled material button with the title, centred `bottom` points above the screen's foot.
    template <class T>
    platform::ui::MaterialButtonPtr addFlowButton(const std::string& title, const std::string& name,
                                                  void (T::*action)(platform::ui::Control&),
                                                  double bottom = 120) {
        auto button = makeFlowButton(title, name, bottom);
        button->addTarget(selfAs<T>(), action, platform::ui::TouchUpInside);
        return button;
    }
    // Pops, animated, to the first screen from the bottom of the stack of the first class the stack
    // holds; with none of them, to the root.
    void popToFirstOf(std::initializer_list<const char*> classes);

  private:
    platform::ui::MaterialButtonPtr makeFlowButton(const std::string& title, const std::string& name,
                                                   double bottom);
};
