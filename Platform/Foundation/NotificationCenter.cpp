/*
 * Delivers named notifications synchronously, on the poster's stack, to handlers that are each
 * tied to an owner held only weakly. Registration appends to one list, so the handlers of a name
 * run in the order they were added. Posting first gathers the matching handlers, so a handler may
 * add or remove observers while the delivery runs. The list has no lock of its own.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>

#include "Platform/Foundation/Registry.h"

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    return *Registry::shared<NotificationCenter>();
}

void NotificationCenter::addObserver(const std::shared_ptr<const void>& owner, const std::string& name,
                                     Handler handler) {
    entries_.push_back({nextId_++, owner, owner.get(), name, std::make_shared<Handler>(std::move(handler))});
}

void NotificationCenter::removeObserver(const void* owner) {
    // The raw address is compared, so an owner can be removed from its own destructor, when its
    // weak pointer has already expired.
    std::erase_if(entries_, [&](const Entry& e) { return e.ownerKey == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    std::erase_if(entries_, [&](const Entry& e) { return e.ownerKey == owner && e.name == name; });
}

void NotificationCenter::post(const std::string& name, std::any object, nlohmann::json userInfo) {
    std::erase_if(entries_, [](const Entry& e) { return e.owner.expired(); });
    // Ids and shared handlers rather than iterators, which an addObserver during the delivery
    // could invalidate.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> targets;
    for (auto& e : entries_)
        if (e.name == name) targets.emplace_back(e.id, e.handler);
    Notification note{name, std::move(object), std::move(userInfo)};
    for (auto& [id, handler] : targets) {
        // An observer removed by an earlier handler of this post is not called.
        auto it =
            std::find_if(entries_.begin(), entries_.end(), [id = id](const Entry& e) { return e.id == id; });
        if (it == entries_.end() || it->owner.expired()) continue;
        (*handler)(note);
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return std::count_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.name == name && !e.owner.expired(); });
}

}  // namespace platform
