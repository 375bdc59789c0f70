/*
 * Chooses by window level, so a key window at alert level is passed over; callers must handle
 * null.
 */
#include "Classes/Views/ApplicationWindow.h"

using namespace platform::ui;

WindowPtr applicationWindow() {
    auto& app = Application::shared();
    if (auto key = app.keyWindow(); key && key->windowLevel() == kWindowLevelNormal) return key;
    for (auto& w : app.windows())
        if (w->windowLevel() == kWindowLevelNormal) return w;
    return nullptr;
}
