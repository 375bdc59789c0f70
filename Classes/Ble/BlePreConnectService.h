#pragma once
// Keeps one lock connected ahead of use: finds the device for an address, connects it and retries
// both every second until it succeeds, reconnecting after a drop. A caller that later needs the
// link for that address gets the connected device at once or when the pending connection completes.

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "Classes/Ble/BleService.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SharedSelf.h"

class BlePreConnectService : public platform::SharedSelf<BlePreConnectService> {
  public:
    // The device found, connected or let go (none: no address, or nothing to let go), or why not.
    using DeviceHandler = BleService::DeviceHandler;
    // The end's answer: nothing, the device, or the address text.
    using EndResult = std::variant<std::monostate, BleDevicePtr, std::string>;
    // The end's answer, or why the link could not be let go.
    using EndHandler = std::function<void(platform::Result<EndResult> result)>;
    static constexpr double kRetryInterval = 1.0;

    static std::shared_ptr<BlePreConnectService> sharedInstance();
    ~BlePreConnectService();

    const std::string& preConnectDeviceIpString() const { return preConnectDeviceIpString_; }
    const BleDevicePtr& currentDevice() const { return currentDevice_; }
    // Setting it first disconnects and forgets the connected device.
    void setCurrentDevice(BleDevicePtr device);
    const BleDevicePtr& currentConnectedDevice() const { return currentConnectedDevice_; }

    void startPerConnectFor(const std::string& ipString);
    void connectForIpString(const std::string& ipString, DeviceHandler connectHandle);
    void endPerConnectFor(const std::string& ipString, EndHandler handle);
    void endPerConnect(const BleDevicePtr& device, DeviceHandler handle);
    void clearPerConnect();
    void cancelAllPerformRequests();

    void findLockForIpString(const std::string& ipString, DeviceHandler finish);
    void findLockFromScandHistoryForIpString(const std::string& ipString);
    void findLockByScanForIpString(const std::string& ipString, DeviceHandler finish);

  private:
    void preConnectDeviceFor(const std::string& ipString);
    void findDeviceForPreConnectWith(const std::string& ipString);
    void startPerConnect(const BleDevicePtr& device);
    void restartfindDevice();
    void restartPreConnect();
    void schedule(void (BlePreConnectService::*step)());
    void answerConnect(platform::Result<BleDevicePtr> device);

    std::string preConnectDeviceIpString_;
    BleDevicePtr currentDevice_;
    BleDevicePtr currentConnectedDevice_;
    DeviceHandler findCompletion_;
    DeviceHandler connectCompletion_;
    std::vector<platform::RunLoop::TimerId> scheduled_;
};
