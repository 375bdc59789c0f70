/*
 * Keeps the one ScreenServices object the core calls through, in a Holder shared by the registry.
 * The Holder starts with a silent implementation, so shared() has something to return before
 * install() replaces it.
 */
#include "Classes/Core/ScreenServices.h"

#include "Platform/Foundation/Registry.h"

namespace {

// Until the screens exist nothing is shown; completions still run so that no caller waits for ever.
class SilentScreenServices final : public ScreenServices {
  public:
    void showStandardAlert(const std::string&, ScreenRef, std::function<void()> completion) override {
        if (completion) completion();
    }
    void showTitledAlert(const std::string&, const std::string&, const std::vector<std::string>&, ScreenRef,
                         std::function<void(int)> completion) override {
        // Answers as if the first button had been pressed, so the caller's code for index 0 runs
        // at once, inside this call.
        if (completion) completion(0);
    }
    void showBusy(ScreenRef) override {}
    void hideBusy(ScreenRef) override {}
    void showDialog(const std::string&, ScreenRef, std::function<void()> completion) override {
        if (completion) completion();
    }
    void showBottomMessage(const std::string&, double, std::function<void()> completion) override {
        if (completion) completion();
    }
    void backToLoginScreen() override {}
    void openURL(const std::string&) override {}
};

struct Holder {
    std::shared_ptr<ScreenServices> services = std::make_shared<SilentScreenServices>();
};

}  // namespace

// The reference carries no ownership, and install() gives up the Holder's share of the old object:
// fetch it for each use instead of keeping it. What is installed must not be null, since it is
// dereferenced here.
ScreenServices& ScreenServices::shared() {
    return *platform::Registry::shared<Holder>()->services;
}

void ScreenServices::install(std::shared_ptr<ScreenServices> services) {
    platform::Registry::shared<Holder>()->services = std::move(services);
}
