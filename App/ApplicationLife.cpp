#include "App/ApplicationLife.h"

#include <memory>

#include "App/AppDelegate.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Application.h"

namespace application_life {

void launch() {
    platform::RunLoop::main().beginApplicationRun();
    auto& application = platform::ui::Application::shared();
    application.setDelegate(std::make_shared<AppDelegate>());
    application.launch();
}

void end() {
    // First the run ends, so that nothing the application posts on its way out ever runs, and its
    // screens owe nobody their queued alerts' callbacks.
    platform::RunLoop::main().endApplicationRun();
    auto& application = platform::ui::Application::shared();
    application.terminate();
    // The window goes while the application object still lives.
    application.setDelegate(nullptr);
    // The single instances go, newest first, while the ones their destructors reach still live (a
    // screen kept by a helper deregisters from the notification centre; an alert still up goes with
    // its window).
    platform::Registry::endApplication();
}

}  // namespace application_life
