#pragma once
// One process-wide registry for the single instances (sharedInstance, shareHelper, ...).
// Tests reset it between cases so that no state leaks from one case to the next.
//
// Most single instances are the application's. Those of the phone and of the world around the
// application (the run loop, the radio, the settings and the home, the fingerprint reader, ...) say
// so in their class, and then outlive the application when it ends (a relaunch):
//
//     static constexpr bool kOutlivesApplication = true;
//     void applicationEnded();   // optional: forget what the ended application asked of it

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

class Registry {
  public:
    // The instance of T, made on first use with T::create() when T has one, else std::make_shared<T>().
    template <class T>
    static std::shared_ptr<T> shared() {
        auto& r = self();
        std::unique_lock lock(r.mutex_);
        auto it = r.entries_.find(std::type_index(typeid(T)));
        if (it != r.entries_.end()) return std::static_pointer_cast<T>(it->second.instance);
        lock.unlock();  // the maker may reach other single instances
        std::shared_ptr<T> made;
        if constexpr (requires { T::create(); }) {
            made = T::create();
        } else {
            made = std::make_shared<T>();
        }
        lock.lock();
        auto [pos, inserted] = r.entries_.emplace(std::type_index(typeid(T)), entryOf(made));
        if (inserted) r.order_.push_back(pos->first);
        return std::static_pointer_cast<T>(pos->second.instance);
    }

    // Replaces (or installs) the instance of T, for tests and for settings made at start-up.
    template <class T>
    static void install(std::shared_ptr<T> instance) {
        auto& r = self();
        std::lock_guard lock(r.mutex_);
        auto key = std::type_index(typeid(T));
        if (!r.entries_.count(key)) r.order_.push_back(key);
        r.entries_[key] = entryOf(std::move(instance));
    }

    template <class T>
    static bool has() {
        auto& r = self();
        std::lock_guard lock(r.mutex_);
        return r.entries_.count(std::type_index(typeid(T))) != 0;
    }

    // Drops every instance, newest first.
    static void reset();
    // The application ends: its instances go, newest first (with what their destructors make), and
    // those that outlive it forget what it asked of them (applicationEnded).
    static void endApplication();

  private:
    struct Entry {
        std::shared_ptr<void> instance;
        bool outlivesApplication = false;
        std::function<void(void*)> applicationEnded;
    };
    template <class T>
    static Entry entryOf(std::shared_ptr<T> instance) {
        Entry entry;
        if constexpr (requires { T::kOutlivesApplication; }) {
            static_assert(T::kOutlivesApplication, "only a class that outlives the application says so");
            entry.outlivesApplication = true;
            if constexpr (requires(T & t) { t.applicationEnded(); })
                entry.applicationEnded = [](void* raw) { static_cast<T*>(raw)->applicationEnded(); };
        }
        entry.instance = std::move(instance);
        return entry;
    }
    // Drops the newest instance (of the application alone, or any), outside the lock; false when none
    // is left.
    static bool dropNewest(bool applicationOnly);
    static Registry& self();
    std::mutex mutex_;
    std::unordered_map<std::type_index, Entry> entries_;
    std::vector<std::type_index> order_;
};

}  // namespace platform
