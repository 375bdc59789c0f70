#pragma once
// Screens the core must make but that live in feature libraries above it (the login screen, the lock
// list, ...) are made by name through makers that those libraries register when the program starts.
// The terminal program and the tests open any screen by name the same way.
//
//   ScreenMakers::registerMaker("HFLockerListViewCtr", [](const nlohmann::json& options) {
//       auto list = ViewController::create<HFLockerListViewCtr>();
//       list->setHideBackButton(options.value("hideBackButton", false));
//       return list;
//   });
//   auto list = ScreenMakers::make("HFLockerListViewCtr", {{"hideBackButton", true}});

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/UIKit/ViewController.h"

class ScreenMakers {
  public:
    using Maker = std::function<platform::ui::ViewControllerPtr(const nlohmann::json& options)>;

    static void registerMaker(const std::string& className, Maker maker);
    // A new screen of that class, or none when no maker is registered for it.
    static platform::ui::ViewControllerPtr make(const std::string& className,
                                                const nlohmann::json& options = nlohmann::json::object());
    static bool has(const std::string& className);

  private:
    std::map<std::string, Maker> makers_;
};
