#pragma once
// The base of every screen (the newer ones derive from HFBaseViewController). A screen is made with
// `ViewController::create<MyScreen>()` and calls the base first in each life-cycle override:
//
//   class MyScreen : public HFBaseViewController {
//       void viewDidLoad() override {
//           HFBaseViewController::viewDidLoad();
//           // The self-drawn 64-point bar; its back button calls buttonClicked.
//           createNavBarWith({.title = "我的门锁"});
//       }
//       void buttonClicked(Control&) override { navigationController()->pop(true); }
//       void load() {
//           showHUB();
//           // Weak: leaving the screen frees it and cancels the request at once.
//           service::send(*this, url, params, [weak = weakAs<MyScreen>()](service::Answer answer) {
//               auto self = weak.lock();
//               if (!self) return;
//               self->hideHUB();
//               if (!answer) self->showDialog(service::refusal(answer)->message);  // until "确定"
//               else self->showBottomMessage("保存成功", 2);
//           });
//       }
//   };
//
// What every screen can rely on (all of it on the main loop):
// - Requests sent for the screen (service::send with the screen, or a view model of it, as the
//   owner) are tracked by URL and cancelled, for this screen only, when the screen goes away.
// - Alerts and dialogs wait until the screen can show them: one asked for while the screen is off
//   screen, presenting, presented or disappearing shows at its next appearance. They show oldest
//   first, one at a time, a delay counted from the showing; each callback runs once, when its alert
//   goes, or (button 0) when the screen is destroyed with the alert still waiting.
// - Between viewDidAppear and viewWillDisappear `canShowDialog()` is true and, in a
//   BaseNavigationController, the pan-back gesture is on; leaving ends editing and hides the busy
//   indicator.
// - A screen whose view has loaded answers "closeViewControllerSuccessNotificationName" with closeVC.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Screens/LKAlertView.h"
#include "Classes/Core/Screens/XTProgressHUD.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/MessageComposer.h"
#include "Platform/UIKit/Gestures.h"
#include "Platform/UIKit/ViewController.h"

inline constexpr const char* kCloseViewControllerNotification = "closeViewControllerSuccessNotificationName";

namespace platform::ui {
class DrawerController;
}

// The drawer layout's menu (made by name by loadMainView) takes the layout's centre through this.
class DrawerMenu {
  public:
    virtual ~DrawerMenu() = default;
    virtual void setCenterNavigationController(
        std::shared_ptr<platform::ui::NavigationController> center) = 0;
};

class BaseViewController : public platform::ui::ViewController,
                           public platform::ui::TabBarControllerDelegate,
                           public LKAlertViewDelegate,
                           public platform::MessageComposeViewControllerDelegate {
  public:
    // The delay that stands for "until the button is pressed": every dialog gets at least this.
    static constexpr double kDialogForever = 10000000;

    ~BaseViewController() override;

    // --- Life cycle (subclasses call the base first).
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // --- Hooks the bar builders wire their buttons to; empty here.
    virtual void leftBarAction(platform::ui::Control& sender);
    virtual void rigthBarAction(platform::ui::Control& sender);
    virtual void buttonClicked(platform::ui::Control& sender);

    // --- Notifications: the screen's member function runs for every one of the name while the screen
    // lives (the notification passed on when the function takes it).
    template <class T>
    void observe(const std::string& name, void (T::*method)(const platform::Notification&)) {
        platform::NotificationCenter::defaultCenter().addObserver(
            shared_from_this(), name, [weak = weakAs<T>(), method](const platform::Notification& n) {
                if (auto self = weak.lock()) ((*self).*method)(n);
            });
    }
    template <class T>
    void observe(const std::string& name, void (T::*method)()) {
        platform::NotificationCenter::defaultCenter().addObserver(
            shared_from_this(), name, [weak = weakAs<T>(), method](const platform::Notification&) {
                if (auto self = weak.lock()) ((*self).*method)();
            });
    }

    // --- Editing: a touch on the screen ends editing (the keyboard goes away) and goes no further.
    void touchesBegan(const platform::ui::Touches& touches) override;
    void endEditingGesture(platform::ui::GestureRecognizer& gesture);

    // --- Requests.
    void addRequestUrl(const std::optional<std::string>& url);
    void removeRequestUrl(const std::optional<std::string>& url);
    // Cancels this screen's callers of every tracked URL (in order) and forgets them all.
    void cancelAllRequest();
    const std::vector<std::string>& requestUrls() const { return requestUrls_; }
    // The owner a request is sent for on this screen's behalf.
    LKNetworkManagerHelper::Owner requestOwner() const { return static_cast<const ViewController*>(this); }

    // --- Busy indicator: at most one per screen.
    // Over the screen's view while it is in a window; a second call while one is up does nothing.
    void showHUB();
    // Over another view; the held one is hidden first unless it covers that view already.
    void showHUBWithBaseView(const platform::ui::ViewPtr& view);
    void hideHUB();
    const std::shared_ptr<XTProgressHUD>& xtHud() const { return xtHud_; }

    // --- Bottom message: 2.0 seconds whatever the delay says (white text on black).
    // This form hides the busy indicator first.
    void showBottomMessage(const std::string& text, double delay);
    void showBottomMessage(const std::string& text, double delay, std::function<void()> finish);

    // --- Dialogs: the alert routine with a delay of at least kDialogForever (a negative delay: no
    // timer), so a dialog stays until "确定" is pressed. The one-argument form hides the busy
    // indicator first; the others leave it.
    void showDialog(const std::string& message);
    void showDialog(const std::string& message, double delay);
    void showDialog(const std::string& message, double delay, std::function<void()> finish);
    void showDialogTitle(const std::string& title, const std::string& message, double delay,
                         std::function<void()> finish = nullptr);

    // --- The alert routine: a system alert with one button "确定"; the callback runs once when it
    // goes away; a delay above 0 dismisses it after that many seconds (counted from its showing).
    void showUIAlertFor(const std::string& title, const std::string& message);
    void showUIAlertFor(const std::string& title, const std::string& message, double delay,
                        std::function<void()> delayBlock);
    // An alert with its own buttons through the same queue; `pressed` gets the button's index (0 when
    // the timer closed it).
    void presentAlertWhenPossible(const std::string& title, const std::string& message,
                                  const std::vector<std::string>& buttons, double delay,
                                  std::function<void(int)> pressed);
    bool canPresentViewController() const;
    bool canShowDialog() const { return canShowDialog_; }
    // Alerts waiting for the screen's next appearance.
    std::size_t queuedAlertCount() const { return alertQueue_.size(); }
    // Gives the alerts still waiting to another screen, to show there (this screen goes away first).
    void handQueuedAlertsTo(BaseViewController& other);
    // A new root is to take the window from `oldRoot` (a launch whose session was refused shows a
    // login screen alone): the alerts showing over the old root or waiting in its screens wait in
    // `heir` instead, in their order, so that what they tell (the session's end) goes neither with
    // those screens nor unseen. Called before the new root is set.
    static void handAlertsOver(const platform::ui::ViewControllerPtr& oldRoot, BaseViewController& heir);

    // --- LKAlertView's colour questions: clear buttons with red titles.
    std::optional<platform::ui::Color> alertViewButtonBackgroundColorAtIndex(LKAlertView&,
                                                                             std::int64_t) override;
    std::optional<platform::ui::Color> alertViewButtonTitleColorAtIndex(LKAlertView&, std::int64_t) override;

    // --- Top bar builders. The self-drawn bars are added to the screen's view and returned.
    void createLeftNavBarButton(const std::string& imageName, const std::string& title);
    void createCenterNavTitle(const std::string& title);
    platform::ui::ImageViewPtr createNavBarWith(const std::string& imageName, const std::string& centerText,
                                                double fontSize, bool center);
    // The one bar builder's choices: the self-drawn bar above (the image is its back button's, which
    // calls buttonClicked) and what goes with it.
    struct NavBarSpec {
        std::string title{};
        std::string image = "HF_back_button_icon";
        double fontSize = 17;
        bool center = true;  // the image's insets: centred in the button, or to its left
        // Drawn only when no navigation bar shows; else the title and a left button of the image
        // (leftBarAction) go on the navigation bar.
        bool unlessNavigationBar = false;
        bool titlesScreen = false;      // the screen's title as well
        bool systemBackButton = false;  // a left button of the image on the navigation bar as well
        // The bar's name; a named bar's back button is named "back".
        std::string name{};
    };
    struct NavBar {
        platform::ui::ImageViewPtr view;  // none when the navigation bar took the title
        platform::ui::ButtonPtr back;
        platform::ui::LabelPtr title;
        double contentTop = 0;  // where the content below the bar starts
        // Hands the drawn parts to the screen's holders (left alone when nothing was drawn); the top of
        // the content.
        double into(platform::ui::ImageViewPtr& viewHolder, platform::ui::ButtonPtr& backHolder,
                    platform::ui::LabelPtr& titleHolder) const {
            if (view) std::tie(viewHolder, backHolder, titleHolder) = std::tie(view, back, title);
            return contentTop;
        }
    };
    NavBar createNavBarWith(const NavBarSpec& spec);
    platform::ui::ImageViewPtr createBarbuttonWithLeftImgName(const std::string& imageName,
                                                              const std::string& rightText,
                                                              const std::string& centerTitle, bool center);
    // The white bar of the older lock list: the drawer button (sends leftBarAction), "门锁" and the
    // add button (sends rigthBarAction).
    platform::ui::ImageViewPtr createMianNavBarWith();
    // The same white bar with its drawer button and this title, without the add button.
    platform::ui::ImageViewPtr createDrawerNavBarWith(const std::string& title);

    // --- SMS composer: cancelled stays, sent pops this screen, failed shows "发送失败".
    void showMessageView(const std::vector<std::string>& recipients, const std::string& title,
                         const std::string& body);
    // The composer handing on a password the service issued, its text made by `message`. A reply
    // without the password's text issued one nobody can be told: it shows "网络请求出错了" instead of
    // a message with nothing in the password's place.
    void showPasswordMessage(const std::string& recipient, const std::optional<std::string>& password,
                             const std::function<std::string(const std::string&)>& message);
    void messageComposeViewController(platform::MessageComposeViewController& controller,
                                      platform::MessageComposeResult result) override;

    // --- Navigation.
    // Pops back to the first side-drawer container of the stack, else to the first lock list
    // ("HFLockerListViewCtr"), unless that one is on top.
    void closeVC();
    // Pops back to the first lock list of the stack; without one, pops one screen.
    static void popToFirstLockList(platform::ui::NavigationController& nav);
    // The same on this screen's navigation stack.
    void backToLockerListView();
    // The session drop: the user's data wiped, back to the login screen.
    void backToRootView();
    // A new lock list with its back button hidden (made by the registered screen maker).
    virtual platform::ui::ViewControllerPtr loadHomeFirstMainView();
    // After login: pan-back off, push the first screen (animated), bar hidden.
    void enterHomeFirstMainView();
    // The drawer layout, built and not shown: the older home list ("MainViewController") at the root
    // of a BaseNavigationController as centre, the drawer menu ("CustomDrawerToggleVC", given the
    // centre) on the left, both made by name; the drawer opens over 0.8 of this screen's width and
    // every gesture of the container opens and closes it.
    std::shared_ptr<platform::ui::DrawerController> loadMainView();
    // Builds the layout and, on the next turn of the main loop, pushes it (animated) on this
    // screen's navigation stack with the bar hidden. No screen of the application calls it.
    void enterMainView();

    // --- The photo redrawn upright.
    static platform::ui::ImagePtr fixOrientation(const platform::ui::ImagePtr& image);

    BaseViewController() = default;

  private:
    // An alert asked for and not closed yet, waiting in a screen's queue or showing. The same alert
    // asked for meanwhile is not queued again: its caller is one more to hear the button.
    struct QueuedAlert {
        std::string title, message;
        std::vector<std::string> buttons;
        double delay = -1;
        std::vector<std::function<void(int)>> pressed;
        bool showing = false;
        std::weak_ptr<platform::ui::ViewController> shownAs;
        bool closed = false;
        bool open() const;
        // Every caller hears the button, once.
        void close(int index);
    };
    // The application's alerts: every one asked for on any screen (an expired one has closed or gone
    // with its screen), and the screens that queued some, oldest first (some may have shown them all
    // since). They go with the application.
    struct Alerts {
        std::vector<std::weak_ptr<QueuedAlert>> asked;
        std::vector<std::weak_ptr<BaseViewController>> waitingScreens;
    };
    static Alerts& alerts();
    // An alert closed: the screens with alerts waiting show the next one where they now can, this
    // screen first.
    static void presentWaitingAlerts(const std::shared_ptr<BaseViewController>& closing);
    void queueAlert(std::shared_ptr<QueuedAlert> alert);
    void presentQueuedAlert();
    platform::ui::ImageViewPtr makeBar(const platform::ui::Color& color);
    void setPanBackGesture(bool enable);

    std::vector<std::string> requestUrls_;
    std::shared_ptr<XTProgressHUD> xtHud_;
    bool canShowDialog_ = false;
    std::deque<std::shared_ptr<QueuedAlert>> alertQueue_;
};
