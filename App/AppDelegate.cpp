#include "App/AppDelegate.h"

using namespace platform::ui;

bool AppDelegate::didFinishLaunching(const nlohmann::json& /*options*/) {
    window = Window::create(Screen::bounds());
    window->setBackgroundColor(Color::white());
    window->makeKeyAndVisible();
    return true;
}
