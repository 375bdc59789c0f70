/*
 * Declares the manager and the delegate interface it reports through. A device passes from the
 * scan collections to needToConnectDevice_ and then to connectedDevice_, and the platform
 * callbacks and two timer actions make those moves. create() has to be used to obtain an instance,
 * and the delegate should be set before scanning or connecting, since reports with no delegate are
 * lost.
 */
#pragma once
// The central side of the lock link: owns the platform central, scans for the lock service "6958",
// turns advertisements into BleDevice records, connects one device at a time under a connect
// time-out and reports everything to one delegate.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Ble/BleDevice.h"
#include "Platform/Bluetooth/CentralManager.h"
#include "Platform/Foundation/SharedSelf.h"
#include "Utils/NSSafeTimer.h"

class BleCoreServiceCentralManager;

// The methods have empty bodies, so an implementer overrides just the reports it needs. They are
// called from within the manager's own callbacks, and implementers may call back into it.
class BleCoreServiceCentralManagerDelegate {
  public:
    virtual ~BleCoreServiceCentralManagerDelegate() = default;
    virtual void bleCoreServiceCentralManagerDidUpdataState(BleCoreServiceCentralManager&, int) {}
    // No error after each accepted advertisement; code 0 at the scan time-out.
    virtual void bleCoreServiceCentralManagerDidUpdataScanDeviceError(BleCoreServiceCentralManager&,
                                                                      platform::ErrorPtr) {}
    // By now connectedDevice() returns this device, needToConnectDevice() is empty and the scan
    // has stopped.
    virtual void bleCoreServiceCentralManagerDidConnectedDevice(BleCoreServiceCentralManager&,
                                                                const BleDevicePtr&) {}
    // Carries the platform's error, or code 3 when the connection attempt timed out. The device
    // can be null after a time-out if no request was left.
    virtual void bleCoreServiceCentralManagerDidFailToConnectDevice(BleCoreServiceCentralManager&,
                                                                    const BleDevicePtr&, platform::ErrorPtr) {
    }
    // Sent for the current connected device; connectedDevice() is already empty when it arrives.
    virtual void bleCoreServiceCentralManagerDidDisconnectDevice(BleCoreServiceCentralManager&,
                                                                 const BleDevicePtr&, platform::ErrorPtr) {}
};

class BleCoreServiceCentralManager : public platform::bt::CentralManagerDelegate,
                                     public platform::SharedSelf<BleCoreServiceCentralManager> {
  public:
    // Checked with a plain comparison against the output of canonicalUUID, so it has to stay in
    // that canonical form.
    static constexpr const char* kLockServiceUUID = "6958";

    static std::shared_ptr<BleCoreServiceCentralManager> create();

    const std::shared_ptr<platform::bt::CentralManager>& cbCentralManager() const {
        return cbCentralManager_;
    }
    // Held weakly: the caller must keep the delegate alive, and after its release the reports are
    // silently skipped.
    void setCentralManagerDelegate(std::weak_ptr<BleCoreServiceCentralManagerDelegate> d) {
        delegate_ = std::move(d);
    }
    std::shared_ptr<BleCoreServiceCentralManagerDelegate> centralManagerDelegate() const {
        return delegate_.lock();
    }

    void startScan();
    void stopScan();
    // Replaces an earlier request and clears connectedDevice(), without cancelling the earlier
    // link itself. With the adapter off, the request waits for power-on.
    void connect(const BleDevicePtr& device);
    void cancleconnect(const BleDevicePtr& device);
    void cancleconnectPeripheral(const platform::bt::PeripheralPtr& peripheral);
    // Switches off notifications on FFF1 and leaves the link open; cancleconnectPeripheral does
    // both.
    void cleanupPeripheral(const platform::bt::PeripheralPtr& peripheral);

    // Searches just the devices found since the last startScan.
    BleDevicePtr findDevicesFromScanedDevicesWithIpString(const std::string& ipString) const;
    // Works without a scan, through the identifier saved when the device was last connected.
    BleDevicePtr retrieveDevicesWithIpString(const std::string& ipString);
    std::optional<std::vector<BleDevicePtr>> retrieveDevicesWithIdentifiers(
        const std::vector<BleDeviceIdentifier>& identifiers);

    double scanWaittingTimeoutTime() const { return scanWaittingTimeoutTime_; }
    void setScanWaittingTimeoutTime(double seconds);
    // Unlike the plain setter, replaces the timer, so the new length applies at once, even to a
    // scan in progress.
    void setCustomScanWaittingTimeoutTime(double seconds);
    double connectWaittingTimeoutTime() const { return connectWaittingTimeoutTime_; }
    void setConnectWaittingTimeoutTime(double seconds);

    // 5 is the powered-on state; scanning and connecting are held back in the others.
    bool checkBleStatus() const { return centralManagerState() == 5; }
    int centralManagerState() const;
    // False until the adapter first reports (the state reads 0 before and after an "unknown" report), or
    // until the wait for that report is over (markStateRead): the state read then stands for one.
    bool centralManagerStateReported() const { return stateRead_ || cbCentralManager_->hasReportedState(); }
    // One-way: nothing in this class sets the flag back to false.
    void markStateRead() { stateRead_ = true; }
    bool isScaning() const { return cbCentralManager_ && cbCentralManager_->isScanning(); }

    // Keyed by platform identifier. It can also hold devices from retrieveDevicesWithIdentifiers,
    // which the list below leaves out.
    const std::map<std::string, BleDevicePtr>& devicesMap() const { return scanDevicesMap_; }
    const std::vector<BleDevicePtr>& devicesForScaned() const { return currentScanedDevices_; }
    const BleDevicePtr& connectedDevice() const { return connectedDevice_; }
    const BleDevicePtr& needToConnectDevice() const { return needToConnectDevice_; }

    // These read fixed offsets in the manufacturer data and give nullopt when it is too short.
    static std::optional<int> getSoftVersionForIpData(const platform::Bytes& data);
    static std::optional<int> getHardwareVersionForIpData(const platform::Bytes& data);
    static std::optional<int> getLockTypeForIpData(const platform::Bytes& data);

    // Adds a record or refreshes the existing one. The caller has already filtered the
    // advertisement and extracted the address.
    void discoverNewDevicePeripheral(const platform::bt::PeripheralPtr& peripheral,
                                     const platform::bt::AdvertisementData& advertisementData, int rssi,
                                     const std::string& ipString);

    // Platform central callbacks.
    void centralManagerDidUpdateState(platform::bt::CentralManager& central) override;
    void centralManagerDidDiscover(platform::bt::CentralManager& central,
                                   const platform::bt::PeripheralPtr& p,
                                   const platform::bt::AdvertisementData& data, int rssi) override;
    void centralManagerDidConnect(platform::bt::CentralManager& central,
                                  const platform::bt::PeripheralPtr& p) override;
    void centralManagerDidFailToConnect(platform::bt::CentralManager& central,
                                        const platform::bt::PeripheralPtr& p,
                                        platform::ErrorPtr error) override;
    void centralManagerDidDisconnect(platform::bt::CentralManager& central,
                                     const platform::bt::PeripheralPtr& p, platform::ErrorPtr error) override;

    // Timer actions.
    void scanTimeout();
    void connectTimeout();

  private:
    // Private so that instances come from create(), which supplies the central and the timers the
    // methods rely on.
    BleCoreServiceCentralManager() = default;
    // This pair of setters keeps at most one of needToConnectDevice_ and connectedDevice_ set.
    // Assigning the fields directly could leave both set.
    void setNeedToConnectDevice(BleDevicePtr device);
    void setConnectedDevice(BleDevicePtr device);
    static bool isArmed(const std::shared_ptr<NSSafeTimer>& timer);
    std::shared_ptr<NSSafeTimer> makeTimer(double interval, void (BleCoreServiceCentralManager::*action)());

    // Set in create() and used by most methods without a null check.
    std::shared_ptr<platform::bt::CentralManager> cbCentralManager_;
    bool stateRead_ = false;
    std::map<std::string, BleDevicePtr> scanDevicesMap_;
    std::vector<BleDevicePtr> currentScanedDevices_;
    BleDevicePtr needToConnectDevice_;
    BleDevicePtr connectedDevice_;
    // Both defaults equal the floors enforced by the setters, so the waits can be lengthened but
    // not shortened.
    double scanWaittingTimeoutTime_ = 10;
    double connectWaittingTimeoutTime_ = 4;
    std::weak_ptr<BleCoreServiceCentralManagerDelegate> delegate_;
    std::shared_ptr<NSSafeTimer> scanSafeTimer_;
    std::shared_ptr<NSSafeTimer> connectTimeoutSafeTimer_;
};
