#pragma once
// The connection test's model: finds a lock by its address without a fresh scan (the connected lock,
// else the scan list, else a new scan), connects it (with the key exchange where the type asks for
// it) and ends each attempt keeping the link, so the next attempt finds the lock connected.
//
// An attempt reports once: a link that drops after the report is seen only by the end of the attempt.

#include <functional>
#include <memory>
#include <string>

#include "Classes/Ble/BaseCMDVCModel.h"

class AutoUnlockConnectTest : public BaseCMDVCModel {
  public:
    using ConnectFinish = std::function<void(bool connected)>;

    static std::shared_ptr<AutoUnlockConnectTest> create() {
        return std::shared_ptr<AutoUnlockConnectTest>(new AutoUnlockConnectTest);
    }

    // A lock that is not found reports NO.
    void findLockAndConnectForIpString(const std::string& ipString, ConnectFinish connectFinish);
    void startConnectTestForLock(const BleDevicePtr& device, ConnectFinish finish);
    // Ends the attempt keeping the link; the block gets the end's first result.
    void disConnectionLockForActionSuccessConnectFinish(bool success, ConnectFinish connectFinish);
    // A dialog on the model's own screen; without one, nothing shows.
    void unlockFailWithMessage(const std::string& message, const std::string& debugMessage);

  protected:
    AutoUnlockConnectTest() = default;
};
using AutoUnlockConnectTestPtr = std::shared_ptr<AutoUnlockConnectTest>;
