#pragma once
// Screens the core must make but that live in feature libraries above it (the login screen, the lock
// list, ...) are made by name through makers that those libraries register when the program starts.
// The terminal program and the tests open any screen by name the same way.
//
// A screen names itself with LOCKAPP_SCREEN and is listed once in its folder's register...Screens():
//   ScreenMakers::registerScreens<HFLockerListViewCtr, HFLockSearchViewController>();
//   auto list = ScreenMakers::make("HFLockerListViewCtr", {{"hideBackButton", true}});
// A screen that reads options gives itself a static fromOptions(options) returning its own type; the
// others are made plain.
//
// A screen not built yet has a stand-in (StandInScreens.cpp). A real maker always wins over a
// stand-in, whichever is registered first.

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "Platform/UIKit/ViewController.h"

class ScreenMakers {
  public:
    using Maker = std::function<platform::ui::ViewControllerPtr(const nlohmann::json& options)>;

    // Registers each screen under its own class name, made from the options when it has fromOptions.
    template <class... Screens>
    static void registerScreens() {
        (registerMaker(Screens::kClassName, makerOf<Screens>()), ...);
    }

    // Replaces whatever is registered under the name, a stand-in included. Screens register through
    // registerScreens; this is for stand-ins of other kinds and for tests' fakes.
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
    // An option that is an object, as a new model filled from it (`setValuesForKeys`); else null.
    template <class Model>
    static std::shared_ptr<Model> modelOption(const nlohmann::json& options, const char* key) {
        if (!options.is_object()) return nullptr;
        auto it = options.find(key);
        if (it == options.end() || !it->is_object()) return nullptr;
        auto model = std::make_shared<Model>();
        model->setValuesForKeys(*it);
        return model;
    }

  private:
    template <class Screen>
    static Maker makerOf() {
        // A screen that did not name itself would register under its base's name.
        static_assert(std::is_same_v<typename Screen::ScreenSelf, Screen>,
                      "a screen names itself with LOCKAPP_SCREEN");
        return [](const nlohmann::json& options) -> platform::ui::ViewControllerPtr {
            // An inherited fromOptions makes the base, so only the screen's own counts.
            if constexpr (requires {
                              { Screen::fromOptions(options) } -> std::same_as<std::shared_ptr<Screen>>;
                          })
                return Screen::fromOptions(options);
            else
                return platform::ui::ViewController::create<Screen>();
        };
    }

    struct Entry {
        Maker maker;
        bool standIn = false;
    };
    std::map<std::string, Entry> makers_;
};
