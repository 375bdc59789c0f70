/*
 * Carries one connection attempt from search to report, then ends it on a separate call. The
 * search hands its lock to startConnectTestForLock, and both outcomes pass through claimEnd before
 * the caller's block runs. Blocks hold the model weakly, so a model released midway reports
 * nothing.
 */
#include "Classes/ViewControllers/Test/AutoUnlockConnectTest.h"

#include "Classes/Core/ScreenServices.h"

void AutoUnlockConnectTest::findLockAndConnectForIpString(const std::string& ipString,
                                                          ConnectFinish connectFinish) {
    beginOperation();
    auto weak = weakAs<AutoUnlockConnectTest>();
    findLockForIpString(ipString, false, [weak, connectFinish] {
        auto self = weak.lock();
        if (!self) return;
        if (!self->currentLock()) {
            self->claimEnd();
            self->unlockFailWithMessage("未发现设备", "");
            if (connectFinish) connectFinish(false);
            return;
        }
        self->startConnectTestForLock(self->currentLock(), connectFinish);
    });
}

// Does not begin an operation itself; findLockAndConnectForIpString has already done so.
void AutoUnlockConnectTest::startConnectTestForLock(const BleDevicePtr& device, ConnectFinish finish) {
    auto weak = weakAs<AutoUnlockConnectTest>();
    connectLock(device, [weak, finish](platform::Status connected) {
        auto self = weak.lock();
        // A false claimEnd means the attempt was claimed before, so a second connection result is
        // dropped.
        if (!self || !self->claimEnd()) return;
        if (finish) finish(connected.ok());
    });
}

void AutoUnlockConnectTest::disConnectionLockForActionSuccessConnectFinish(bool success,
                                                                           ConnectFinish connectFinish) {
    disConnectionLockForActionSuccess(success, [connectFinish](platform::Result<bool> ended) {
        // An end that brings an error instead of a value is passed on as false.
        if (connectFinish) connectFinish(ended.valueOr(false));
    });
}

void AutoUnlockConnectTest::unlockFailWithMessage(const std::string& message,
                                                  const std::string& debugMessage) {
    auto screen = currentViewController();
    const auto shown = getMessage(message, debugMessage);
    if (screen && !shown.empty()) ScreenServices::shared().showDialog(shown, screen, nullptr);
}
