/*
 * Polls whether the service's host is reachable and posts a notification when the answer changes.
 * startObserveNetwork() takes a first reading and starts a repeating timer; the detector observes
 * its own notification and refreshes its stored status there. isNetworkEnabled() probes directly
 * until observation has been started, then returns that stored status.
 */
#include "Classes/Core/Network/NetworkDetector.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/ServiceURL.h"

using platform::NotificationCenter;

std::shared_ptr<NetworkDetector> NetworkDetector::shareDetector() {
    return platform::Registry::shared<NetworkDetector>();
}

std::shared_ptr<NetworkDetector> NetworkDetector::create() {
    std::shared_ptr<NetworkDetector> detector(new NetworkDetector());
    // The callbacks hold weak references, so registering them doesn't keep the detector alive.
    std::weak_ptr<NetworkDetector> weak = detector;
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(detector, kReachabilityChangedNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->reachabilityChangedNotification();
    });
    center.addObserver(detector, kApplicationWillTerminateNotification,
                       [weak](const platform::Notification&) {
                           if (auto self = weak.lock()) self->willTerminateNotification();
                       });
    return detector;
}

NetworkDetector::~NetworkDetector() {
    stopNotifier();
}

bool NetworkDetector::getisExistenceNetwork() {
    auto parts = platform::parseURL(serviceBaseURL());
    return parts && platform::Reachability::isReachable(parts->host);
}

void NetworkDetector::startObserveNetwork() {
    // Ends an earlier timer, so starting twice doesn't leave two of them polling.
    stopNotifier();
    startObserveNetwork_ = true;
    // The baseline for the first tick, which then posts only if the status has changed since.
    lastStatus_ = getisExistenceNetwork();
    // The notifier reads the status without sending anything and posts a change.
    auto weak = weakAs<NetworkDetector>();
    notifier_ = platform::LoopTimer::create(kPollInterval, true, [weak] {
        auto self = weak.lock();
        if (!self) return;
        const bool now = getisExistenceNetwork();
        // Only transitions are posted: from a reachable start, ticks of up, down, down, up post at
        // the second and the fourth.
        if (now == self->lastStatus_) return;
        self->lastStatus_ = now;
        NotificationCenter::defaultCenter().post(kReachabilityChangedNotification);
    });
}

void NetworkDetector::stopObserveNetwork() {
    stopNotifier();
}

void NetworkDetector::stopNotifier() {
    // Invalidated before the reference is dropped; with no timer this does nothing, so repeated
    // stops are harmless.
    if (notifier_) notifier_->invalidate();
    notifier_.reset();
}

bool NetworkDetector::isNetworkEnabled() {
    if (!startObserveNetwork_) isNetworkEnabled_ = getisExistenceNetwork();
    return isNetworkEnabled_;
}

void NetworkDetector::reachabilityChangedNotification() {
    isNetworkEnabled_ = getisExistenceNetwork();
}

void NetworkDetector::willTerminateNotification() {
    // Polling ends before the observers are removed, so no later tick posts a change during
    // termination.
    stopNotifier();
    NotificationCenter::defaultCenter().removeObserver(this);
}
