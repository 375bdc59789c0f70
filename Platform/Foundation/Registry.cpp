#include "Platform/Foundation/Registry.h"

#include <utility>

namespace platform {

Registry& Registry::self() {
    static Registry registry;
    return registry;
}

bool Registry::dropNewest(bool applicationOnly) {
    auto& r = self();
    std::shared_ptr<void> victim;
    {
        std::lock_guard lock(r.mutex_);
        auto key = r.order_.end();
        while (true) {
            if (key == r.order_.begin()) return false;
            --key;
            auto it = r.entries_.find(*key);
            if (it == r.entries_.end()) break;
            if (applicationOnly && it->second.outlivesApplication) continue;
            victim = std::move(it->second.instance);
            r.entries_.erase(it);
            break;
        }
        r.order_.erase(key);
    }
    // Destroyed outside the lock: a destructor may still reach older instances, or make new ones.
    victim.reset();
    return true;
}

void Registry::reset() {
    while (dropNewest(false)) {
    }
}

void Registry::endApplication() {
    while (dropNewest(true)) {
    }
    std::vector<std::pair<std::shared_ptr<void>, std::function<void(void*)>>> kept;
    {
        auto& r = self();
        std::lock_guard lock(r.mutex_);
        for (const auto& key : r.order_)
            if (auto it = r.entries_.find(key); it != r.entries_.end() && it->second.applicationEnded)
                kept.emplace_back(it->second.instance, it->second.applicationEnded);
    }
    for (auto& [instance, forget] : kept) forget(instance.get());
    kept.clear();
    // What they forgot may have let go of the application's instances, or made new ones.
    while (dropNewest(true)) {
    }
}

}  // namespace platform
