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
//
// A screen not built yet has a stand-in (StandInScreens.cpp). A real maker always wins over a
// stand-in, whichever is registered first.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/UIKit/ViewController.h"

class ScreenMakers {
  public:
    using Maker = std::function<platform::ui::ViewControllerPtr(const nlohmann::json& options)>;

    // Replaces whatever is registered under the name, a stand-in included.
    static void registerMaker(const std::string& className, Maker maker);
    // Registers a stand-in unless a real maker is registered under the name already.
    static void registerStandIn(const std::string& className, Maker maker);
    // A new screen of that class, or none when no maker is registered for it.
    static platform::ui::ViewControllerPtr make(const std::string& className,
                                                const nlohmann::json& options = nlohmann::json::object());
    static bool has(const std::string& className);
    static bool isStandIn(const std::string& className);

    // An option as a number: an integer, or a boolean as 1 or 0; else the fallback.
    static std::int64_t intOption(const nlohmann::json& options, const char* key, std::int64_t fallback);

  private:
    struct Entry {
        Maker maker;
        bool standIn = false;
    };
    std::map<std::string, Entry> makers_;
};
