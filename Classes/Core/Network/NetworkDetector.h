#pragma once
// A reachability watcher of the service's host that the request layer offers; nothing starts it.

#include <memory>
#include <string>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SharedSelf.h"

// Posted by the watcher when the service's host becomes reachable or unreachable.
inline constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

class NetworkDetector : public platform::SharedSelf<NetworkDetector> {
  public:
    static constexpr double kPollInterval = 2;  // seconds between reachability reads

    static std::shared_ptr<NetworkDetector> shareDetector();
    static std::shared_ptr<NetworkDetector> create();
    ~NetworkDetector();

    void startObserveNetwork();
    void stopObserveNetwork();
    bool isNetworkEnabled();
    void setIsNetworkEnabled(bool enabled) { isNetworkEnabled_ = enabled; }
    bool isObserving() const { return startObserveNetwork_; }

    void reachabilityChangedNotification();
    void willTerminateNotification();

  private:
    NetworkDetector() = default;
    static bool getisExistenceNetwork();
    void stopNotifier();

    bool isNetworkEnabled_ = true;
    bool startObserveNetwork_ = false;
    bool lastStatus_ = true;
    std::shared_ptr<platform::LoopTimer> notifier_;
};
