/*
 * Stands in for the app's screens in tests: each override appends a tagged entry to one log, so a
 * test can check order across kinds of call, and also updates a list or counter. Alerts and
 * dialogs share a first-in, first-out queue; pressAlert takes from its front and runs the stored
 * completion.
 */
#pragma once
// A fake of the screen seam that records every call, for tests of the core and the lock link.
// Alerts and dialogs wait until the test presses them (pressAlert / pressDialog).

#include <deque>
#include <string>
#include <vector>

#include "Classes/Core/ScreenServices.h"

namespace testing_support {

class RecordingScreenServices : public ScreenServices {
  public:
    struct Alert {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
        ScreenRef over;
        std::function<void(int)> completion;
    };

    // Installs a fresh recorder and returns it.
    static std::shared_ptr<RecordingScreenServices> install() {
        auto r = std::make_shared<RecordingScreenServices>();
        ScreenServices::install(r);
        return r;
    }

    void showStandardAlert(const std::string& message, ScreenRef over,
                           std::function<void()> completion) override {
        // The wrapper drops the button index. It is never empty itself, so pressAlert's check
        // can't catch a missing completion and the test has to be inside.
        alerts.push_back({"温馨提示", message, {"确定"}, over, [completion](int) {
                              if (completion) completion();
                          }});
        log.push_back("alert:" + message);
    }
    void showTitledAlert(const std::string& title, const std::string& message,
                         const std::vector<std::string>& buttons, ScreenRef over,
                         std::function<void(int)> completion) override {
        alerts.push_back({title, message, buttons, over, completion});
        log.push_back("alert:" + title + ":" + message);
    }
    void showBusy(ScreenRef) override {
        ++busyShown;
        ++busyVisible;
        log.push_back("busy");
    }
    void hideBusy(ScreenRef) override {
        // Stays at zero on an unmatched hide. After two shows and one hide, busyVisible is 1 while
        // busyShown remains 2.
        if (busyVisible > 0) --busyVisible;
        log.push_back("hide-busy");
    }
    void showDialog(const std::string& message, ScreenRef over, std::function<void()> completion) override {
        // Queued with the alerts, so pressAlert answers it in turn; the empty title and the
        // "dialog:" log entry tell it apart.
        alerts.push_back({"", message, {"确定"}, over, [completion](int) {
                              if (completion) completion();
                          }});
        log.push_back("dialog:" + message);
    }
    void showBottomMessage(const std::string& message, double, std::function<void()> completion) override {
        bottomMessages.push_back(message);
        log.push_back("message:" + message);
        // Runs before this call returns, with no press needed.
        if (completion) completion();
    }
    void backToLoginScreen() override {
        ++loginScreens;
        log.push_back("login");
    }
    void openURL(const std::string& url) override {
        openedURLs.push_back(url);
        log.push_back("open:" + url);
    }
    void popScreen(const ScreenRef&) override {
        ++pops;
        log.push_back("pop");
    }

    // Presses the button of the oldest open alert or dialog; false when none is open.
    bool pressAlert(int index = 0) {
        if (alerts.empty()) return false;
        // Taken off the queue before its completion runs, since that may show another alert, which
        // then joins the back.
        auto alert = std::move(alerts.front());
        alerts.pop_front();
        if (alert.completion) alert.completion(index);
        return true;
    }
    // Reads the newest alert, while pressAlert answers the oldest: with "A" then "B" waiting, this
    // gives "B" and a press answers "A".
    std::string lastAlertMessage() const { return alerts.empty() ? std::string() : alerts.back().message; }

    std::deque<Alert> alerts;
    std::vector<std::string> bottomMessages;
    std::vector<std::string> openedURLs;
    std::vector<std::string> log;
    int busyShown = 0;
    int busyVisible = 0;
    int loginScreens = 0;
    int pops = 0;
};

}  // namespace testing_support
