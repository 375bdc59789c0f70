#pragma once
// The application delegate: the launch sequence and the application's life-cycle events.

#include <memory>

#include "Platform/UIKit/Application.h"

class AppDelegate : public platform::ui::ApplicationDelegate {
  public:
    std::shared_ptr<platform::ui::Window> window;

    bool didFinishLaunching(const nlohmann::json& options) override;
};
