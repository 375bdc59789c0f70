#pragma once
// The one seam through which the core, the store, the request layer and the lock link reach the
// screens: the standard alert, a titled alert, the busy indicator, dialogs, bottom messages, the
// session drop's screen steps and opening a URL. The base screens implement it on the real screen
// layer; tests install a recording fake (tests/support/RecordingScreenServices.h).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class ViewController;
}

// A screen, or null for "the key window's root screen".
using ScreenRef = std::shared_ptr<platform::ui::ViewController>;

class ScreenServices {
  public:
    virtual ~ScreenServices() = default;

    // The installed services (a silent default until the screens install theirs).
    static ScreenServices& shared();
    static void install(std::shared_ptr<ScreenServices> services);

    // The standard alert: title "温馨提示", one button "确定"; the completion runs after the button.
    virtual void showStandardAlert(const std::string& message, ScreenRef over = nullptr,
                                   std::function<void()> completion = nullptr) = 0;
    // An alert with its own title and buttons; the completion gets the pressed button's index.
    virtual void showTitledAlert(const std::string& title, const std::string& message,
                                 const std::vector<std::string>& buttons, ScreenRef over = nullptr,
                                 std::function<void(int)> completion = nullptr) = 0;
    // The busy indicator over a screen's view, or over the window when `over` is null.
    virtual void showBusy(ScreenRef over = nullptr) = 0;
    virtual void hideBusy(ScreenRef over = nullptr) = 0;
    // A dialog that stays until its button is pressed.
    virtual void showDialog(const std::string& message, ScreenRef over = nullptr,
                            std::function<void()> completion = nullptr) = 0;
    // A bottom message that fades away by itself.
    virtual void showBottomMessage(const std::string& message, double delay = 1.0,
                                   std::function<void()> completion = nullptr) = 0;
    // The session drop's screen step: pop to the login screen, or make a new login root.
    virtual void backToLoginScreen() = 0;
    // Recorded by the application object; never executed.
    virtual void openURL(const std::string& url) = 0;
    // Pops the screen from its navigation controller (animated); nothing when it is not in one.
    virtual void popScreen(const ScreenRef& /*screen*/) {}
};
