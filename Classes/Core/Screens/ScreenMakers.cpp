#include "Classes/Core/Screens/ScreenMakers.h"

#include "Platform/Foundation/Registry.h"

void ScreenMakers::registerMaker(const std::string& className, Maker maker) {
    platform::Registry::shared<ScreenMakers>()->makers_[className] = std::move(maker);
}

platform::ui::ViewControllerPtr ScreenMakers::make(const std::string& className,
                                                   const nlohmann::json& options) {
    auto self = platform::Registry::shared<ScreenMakers>();
    auto it = self->makers_.find(className);
    if (it == self->makers_.end() || !it->second) return nullptr;
    return it->second(options);
}

bool ScreenMakers::has(const std::string& className) {
    return platform::Registry::shared<ScreenMakers>()->makers_.count(className) != 0;
}
