#include "Platform/Foundation/Registry.h"

namespace platform {

Registry& Registry::self() {
    static Registry registry;
    return registry;
}

void Registry::reset() {
    auto& r = self();
    // Destroy outside the lock, newest first: a destructor may still reach older instances.
    while (true) {
        std::shared_ptr<void> victim;
        {
            std::lock_guard lock(r.mutex_);
            if (r.order_.empty()) break;
            auto key = r.order_.back();
            r.order_.pop_back();
            auto it = r.entries_.find(key);
            if (it == r.entries_.end()) continue;
            victim = std::move(it->second);
            r.entries_.erase(it);
        }
        victim.reset();
    }
}

}  // namespace platform
