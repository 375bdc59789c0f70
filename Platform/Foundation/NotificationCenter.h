#pragma once
// The notification centre: names are texts; an observer is tied to an owner and is dropped when
// the owner goes (or when removeObserver is called for it).

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

struct Notification {
    std::string name;
    std::any object;          // the sender's object, when any
    nlohmann::json userInfo;  // null when none
};

class NotificationCenter {
  public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // `owner` is any object whose lifetime bounds the observation.
    void addObserver(const std::shared_ptr<const void>& owner, const std::string& name, Handler handler);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);

    // Delivers synchronously to the observers registered at the moment of posting.
    void post(const std::string& name, std::any object = {}, nlohmann::json userInfo = nullptr);

    size_t observerCount(const std::string& name) const;

  private:
    struct Entry {
        std::uint64_t id;
        std::weak_ptr<const void> owner;
        const void* ownerKey;
        std::string name;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
};

}  // namespace platform
