#pragma once
// The screen seam on the real screens: alerts and dialogs through the base screens' queue, the busy
// indicator of a base screen (or over the application window), bottom messages, the session drop's
// way back to the login screen and URLs handed to the application object. The application
// installs it at start (AppScreenServices::install()).

#include <memory>

#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/XTProgressHUD.h"
#include "Platform/UIKit/Application.h"

class AppScreenServices : public ScreenServices {
  public:
    static std::shared_ptr<AppScreenServices> install();

    // The application window: the lowest visible window that has a root screen.
    static platform::ui::WindowPtr applicationWindow();
    // The screen on top of the application window's root (alerts skipped), or the root itself.
    static ScreenRef topScreen();

    void showStandardAlert(const std::string& message, ScreenRef over = nullptr,
                           std::function<void()> completion = nullptr) override;
    void showTitledAlert(const std::string& title, const std::string& message,
                         const std::vector<std::string>& buttons, ScreenRef over = nullptr,
                         std::function<void(int)> completion = nullptr) override;
    void showBusy(ScreenRef over = nullptr) override;
    void hideBusy(ScreenRef over = nullptr) override;
    void showDialog(const std::string& message, ScreenRef over = nullptr,
                    std::function<void()> completion = nullptr) override;
    void showBottomMessage(const std::string& message, double delay = 1.0,
                           std::function<void()> completion = nullptr) override;
    // Pan-back off on the window's root; pop to the first "LogInViewController" of its stack, else a
    // new BaseNavigationController with a new login screen (pan-back off) becomes the root. Posts
    // kBackToLoginNotification first, so what the session's screens left open (a pop-up in a
    // window of its own) closes with them.
    void backToLoginScreen() override;
    static constexpr const char* kBackToLoginNotification = "LockAppBackToLoginScreen";
    void openURL(const std::string& url) override;
    // Only the top screen of its stack: a screen the user has already left is never popped for it.
    void popScreen(const ScreenRef& screen) override;

  private:
    std::weak_ptr<platform::ui::ViewController> busyScreen_;
    std::shared_ptr<XTProgressHUD> windowHud_;
};
