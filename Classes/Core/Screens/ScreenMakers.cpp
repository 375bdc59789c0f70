#include "Classes/Core/Screens/ScreenMakers.h"

#include "Platform/Foundation/Registry.h"

void ScreenMakers::registerMaker(const std::string& className, Maker maker) {
    platform::Registry::shared<ScreenMakers>()->makers_[className] = {std::move(maker), false};
}

void ScreenMakers::registerStandIn(const std::string& className, Maker maker) {
    // emplace keeps what is there: a real maker, or the first stand-in.
    platform::Registry::shared<ScreenMakers>()->makers_.emplace(className, Entry{std::move(maker), true});
}

platform::ui::ViewControllerPtr ScreenMakers::make(const std::string& className,
                                                   const nlohmann::json& options) {
    auto self = platform::Registry::shared<ScreenMakers>();
    auto it = self->makers_.find(className);
    // An empty function can be registered, and calling it would throw, so make returns null here
    // even though has says true.
    if (it == self->makers_.end() || !it->second.maker) return nullptr;
    return it->second.maker(options);
}

bool ScreenMakers::has(const std::string& className) {
    return platform::Registry::shared<ScreenMakers>()->makers_.count(className) != 0;
}

bool ScreenMakers::isStandIn(const std::string& className) {
    auto self = platform::Registry::shared<ScreenMakers>();
    auto it = self->makers_.find(className);
    return it != self->makers_.end() && it->second.standIn;
}

std::int64_t ScreenMakers::intOption(const nlohmann::json& options, const char* key, std::int64_t fallback) {
    if (!options.is_object() || !options.contains(key)) return fallback;
    const auto& v = options[key];
    // Fractions and strings are not converted: with a fallback of 0, both 2.0 and "2" give 0.
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    return fallback;
}
