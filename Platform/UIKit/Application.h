#pragma once
// The main screen, the device's system version, windows, the application object and the keyboard.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "Platform/UIKit/View.h"

namespace platform::ui {

class ViewController;

// The main screen: 320 × 568 points at scale 2 unless the settings "screenWidth", "screenHeight"
// and "screenScale" say otherwise.
struct Screen {
    static Rect bounds();
    static double scale();
    static double width() { return bounds().width(); }
    static double height() { return bounds().height(); }
};

// The device: the system version the screens ask for is the setting "systemVersion" ("8.0" by
// default).
struct Device {
    static std::string systemVersion();
    // The version as a number, as the phone's floatValue read it: "8.1.2" → 8.1.
    static double systemVersionNumber();
    static std::string model() { return "iPhone"; }
};

using WindowLevel = double;
constexpr WindowLevel kWindowLevelNormal = 0;
constexpr WindowLevel kWindowLevelStatusBar = 1000;
constexpr WindowLevel kWindowLevelAlert = 2000;
// Presented alerts over a screen that another window covers: above every other window, pop-ups
// and the older alerts included.
constexpr WindowLevel kWindowLevelPresentedAlert = kWindowLevelAlert + 1;

// A window: the root of a view tree on the screen. The application keeps windows weakly; a window
// is on the screen from makeKeyAndVisible (or setHidden(false)) while someone holds it and it is
// not hidden again. Windows of a higher level lie
// above lower ones; among equal levels the one shown last lies on top.
class Window : public View {
  public:
    static std::shared_ptr<Window> create(const Rect& frame = Screen::bounds()) {
        return make<Window>(frame);
    }
    ~Window() override;

    WindowLevel windowLevel() const { return level_; }
    void setWindowLevel(WindowLevel level);
    const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
    // Puts the controller's view into the window (filling it); it appears when the window is shown.
    void setRootViewController(std::shared_ptr<ViewController> vc);

    void makeKeyAndVisible();
    void makeKeyWindow();
    void resignKeyWindow();
    bool isKeyWindow() const;
    void setHidden(bool hidden) override;
    // Whether the window is on the screen (shown and not hidden).
    bool isVisible() const { return !isHidden(); }

    // The window also takes touches on its own background (it blocks the windows below).
    ViewPtr hitTest(Point p) override;
    Responder* nextResponder() const override;
    std::string describe() const override;

    // Delivers touches that began in this window: to gesture recognisers and the hit view.
    void sendTouches(Touch::Phase phase, Touches touches);

  public:
    // Hidden until shown (makeKeyAndVisible or setHidden(false)).
    Window();

  protected:
  private:
    friend class Application;
    void appearanceChanged(bool visible);
    WindowLevel level_ = kWindowLevelNormal;
    std::shared_ptr<ViewController> root_;
    std::uint64_t order_ = 0;
    // The touch sequence in flight.
    struct Tracking;
    std::shared_ptr<Tracking> tracking_;
};
using WindowPtr = std::shared_ptr<Window>;

// The application delegate's events. Every method is optional.
class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(const nlohmann::json& /*options*/) { return true; }
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void didBecomeActive() {}
    virtual void willTerminate() {}
    virtual void didReceiveRemoteNotification(const nlohmann::json&) {}
    // A push woken for a background fetch; the completion must be called with the fetch's result.
    enum class FetchResult { NewData, NoData, Failed };
    virtual void didReceiveRemoteNotificationForFetch(const nlohmann::json& payload,
                                                      std::function<void(FetchResult)> completion) {
        didReceiveRemoteNotification(payload);
        if (completion) completion(FetchResult::NoData);
    }
    virtual void didReceiveLocalNotification(const nlohmann::json&) {}
    virtual void didRegisterForRemoteNotifications(const std::string& /*deviceToken*/) {}
    virtual bool openURL(const std::string&) { return false; }
};

// The application object (one per process, in the registry).
class Application {
  public:
    enum class State { Active, Inactive, Background };

    static Application& shared();
    // The application when one was made, else null (views may outlive it).
    static Application* existing();
    Application();
    ~Application();

    // --- Delegate and life cycle. launch() tells the delegate didFinishLaunching and becomes active;
    // the other calls move the state as the phone does and tell the delegate and the observers of
    // the notifications below.
    void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    bool launch(const nlohmann::json& options = nullptr);
    void resignActive();
    void enterBackground();  // resigns active first when active
    void enterForeground();  // then becomes active
    void becomeActive();
    void terminate();
    State state() const { return state_; }
    static constexpr const char* kWillResignActiveNotification = "ApplicationWillResignActive";
    static constexpr const char* kDidEnterBackgroundNotification = "ApplicationDidEnterBackground";
    static constexpr const char* kWillEnterForegroundNotification = "ApplicationWillEnterForeground";
    static constexpr const char* kDidBecomeActiveNotification = "ApplicationDidBecomeActive";
    static constexpr const char* kWillTerminateNotification = "ApplicationWillTerminate";

    // --- Icon badge, URLs (recorded, never executed), local notifications, status bar.
    int applicationIconBadgeNumber = 0;
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    // The URL schemes that canOpenURL answers yes for ("http", "https", "tel", "sms" by default).
    std::set<std::string> openableSchemes{"http", "https", "tel", "sms", "mailto"};
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void cancelAllLocalNotifications() { ++cancelledNotifications_; }
    int cancelledLocalNotifications() const { return cancelledNotifications_; }
    int statusBarStyle = 0;  // 0 default (dark), 1 light content
    bool statusBarHidden = false;
    // The system's idle timer switched off: the device does not lock itself while this is true.
    bool idleTimerDisabled = false;
    std::vector<std::string> registeredNotificationTypes;

    // --- Windows: the visible ones from the lowest level to the highest.
    std::vector<WindowPtr> windows() const;
    WindowPtr keyWindow() const;
    // The topmost visible window that takes a touch at a screen point, and the view hit in it.
    ViewPtr hitTest(Point screenPoint, WindowPtr* window = nullptr) const;

    // --- Responders.
    Responder* firstResponder() const { return firstResponder_; }

    // --- Layout: views that need layout are laid out on the next turn of the main loop (or at
    // once with layoutIfNeeded, which the dump and the driver call).
    void setNeedsLayout();
    void layoutIfNeeded();

    // --- Transitions of controllers (push, pop, present, dismiss) under way; the driver waits
    // for them to end.
    int transitionsInFlight() const { return transitions_; }
    void beginTransition() { ++transitions_; }
    void endTransition() { --transitions_; }

  private:
    friend class Window;
    friend class Responder;
    friend class View;
    void registerWindow(const WindowPtr& w);
    void windowGone(Window* w);
    void setState(State s, const char* notification, void (ApplicationDelegate::*event)());
    void setFirstResponder(Responder* r) { firstResponder_ = r; }

    std::shared_ptr<ApplicationDelegate> delegate_;
    State state_ = State::Inactive;
    std::vector<std::weak_ptr<Window>> windows_;
    std::vector<std::weak_ptr<Window>> keyHistory_;
    std::vector<std::string> openedURLs_;
    int cancelledNotifications_ = 0;
    Responder* firstResponder_ = nullptr;
    bool layoutScheduled_ = false;
    int transitions_ = 0;
    std::uint64_t nextWindowOrder_ = 1;
};

// The on-screen keyboard: shown while a text input is the first responder. Its notifications
// carry {"beginFrame": [x, y, w, h], "endFrame": [...], "duration": 0.25} as user info.
struct Keyboard {
    static constexpr const char* kWillShowNotification = "KeyboardWillShow";
    static constexpr const char* kDidShowNotification = "KeyboardDidShow";
    static constexpr const char* kWillHideNotification = "KeyboardWillHide";
    static constexpr const char* kDidHideNotification = "KeyboardDidHide";
    static constexpr double kHeight = 216;
    static bool isVisible();
    static Rect frame();  // on the screen when visible, else just below it

  private:
    friend class Responder;
    static void show();
    static void hide();
};

}  // namespace platform::ui
