#pragma once
// The one coordinator of the Bluetooth LE layers: owns the central manager and the device manager,
// hands a connected device to the device manager for set-up, retries failed connections and
// set-ups within bounds, replaces the central manager after an orderly disconnection, and reports
// upward to one delegate (BleService).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Ble/BleCoreServiceCentralManager.h"
#include "Classes/Ble/BleCoreServiceDeviceManager.h"
#include "Platform/Foundation/SharedSelf.h"

class BleCoreServiceDelegate {
  public:
    virtual ~BleCoreServiceDelegate() = default;
    virtual void bleCoreServiceDidUpdateState(int) {}
    virtual void bleCoreServiceDidupdataScanDeviceError(platform::ErrorPtr) {}
    virtual void bleCoreServiceDidConnectDevice(const BleDevicePtr&, platform::ErrorPtr) {}
    virtual void bleCoreServiceCanReadOrWriteValueForConnectDevice(const BleDevicePtr&) {}
    // An event, not a completion: the device's link ended; the error is why it was lost, none for an
    // orderly end.
    virtual void bleCoreServiceDidDisconnectDevice(const BleDevicePtr&, platform::ErrorPtr) {}
    virtual void bleCoreServiceFailToConnectDevice(const BleDevicePtr&, platform::ErrorPtr) {}
    virtual void bleCoreServiceHasWrite(bool, platform::ErrorPtr) {}
    virtual void bleCoreServiceReciveData(const platform::Bytes&, platform::ErrorPtr) {}
    virtual void bleCoreServiceRecNotifiData(const platform::Bytes&, platform::ErrorPtr) {}
    virtual void bleCoreServiceNotificationHasStoped() {}
};

class BleCoreService : public BleCoreServiceCentralManagerDelegate,
                       public BleCoreServicePeripheralDeviceManagerDelegate,
                       public platform::SharedSelf<BleCoreService> {
  public:
    // A set-up that never found the lock's service ("发现服务失败"; BleService reports it as 103).
    static constexpr int kServiceNotFoundCode = 4;
    // A set-up that never completes is given up after this many links: the connection and one
    // cancel-and-reconnect cycle.
    static constexpr int kSetUpLinks = 2;

    static std::shared_ptr<BleCoreService> sharedInstance();
    static std::shared_ptr<BleCoreService> create();

    // Made again (with the remembered scan time-out) when there is none.
    std::shared_ptr<BleCoreServiceCentralManager> centralManager();
    void setCentralManager(std::shared_ptr<BleCoreServiceCentralManager> manager);
    std::shared_ptr<BleCoreServiceDeviceManager> peripheralDeviceManager();

    const BleDevicePtr& deviceNeedToConnected() const { return deviceNeedToConnected_; }
    void setDelegate(std::weak_ptr<BleCoreServiceDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<BleCoreServiceDelegate> delegate() const { return delegate_.lock(); }

    double customScanWaitingTimeOut() const { return customScanWaitingTimeOut_; }
    void setCustomScanWaitingTimeOut(double seconds);

    std::shared_ptr<platform::bt::CentralManager> BCSCentralManager() {
        return centralManager()->cbCentralManager();
    }
    int centralManagerState() { return centralManager()->centralManagerState(); }
    bool centralManagerStateReported() { return centralManager()->centralManagerStateReported(); }
    const std::map<std::string, BleDevicePtr>& devicesMap() { return centralManager()->devicesMap(); }
    const std::vector<BleDevicePtr>& devicesForScaned() { return centralManager()->devicesForScaned(); }
    bool isScaning() { return centralManager()->isScaning(); }
    BleDevicePtr connectedDevice() { return centralManager()->connectedDevice(); }
    int communitationStatus() { return peripheralDeviceManager()->communitationStatus(); }

    void startScan() { centralManager()->startScan(); }
    void stopScan() { centralManager()->stopScan(); }
    BleDevicePtr findDevicesWithIpString(const std::string& ipString);
    std::optional<std::vector<BleDevicePtr>> retrieveDevicesWithIdentifiers(
        const std::vector<BleDeviceIdentifier>& ids) {
        return centralManager()->retrieveDevicesWithIdentifiers(ids);
    }

    void connect(const BleDevicePtr& device);
    // The owner's end of a link: a link lost before the end comes has ended as asked (reported as
    // orderly, never reconnected).
    void cancleconnect(const BleDevicePtr& device);
    void clearConnectDevice();
    void autoConnectDevice(const BleDevicePtr& device);
    void writeValue(const platform::Bytes& bytes, const BleDevicePtr& device);
    void readValue(const BleDevicePtr& device);
    void setReceiveDataTimeOutInterval(double seconds) {
        peripheralDeviceManager()->setReceiveDataTimeOutInterval(seconds);
    }

    // 0.400 to 0.500 s in steps of 1 ms.
    static double reconnectDelay();

    // Central manager reports.
    void bleCoreServiceCentralManagerDidUpdataState(BleCoreServiceCentralManager&, int state) override;
    void bleCoreServiceCentralManagerDidUpdataScanDeviceError(BleCoreServiceCentralManager&,
                                                              platform::ErrorPtr error) override;
    void bleCoreServiceCentralManagerDidConnectedDevice(BleCoreServiceCentralManager&,
                                                        const BleDevicePtr&) override;
    void bleCoreServiceCentralManagerDidFailToConnectDevice(BleCoreServiceCentralManager&,
                                                            const BleDevicePtr& device,
                                                            platform::ErrorPtr error) override;
    void bleCoreServiceCentralManagerDidDisconnectDevice(BleCoreServiceCentralManager&,
                                                         const BleDevicePtr& device,
                                                         platform::ErrorPtr error) override;

    // Device manager reports.
    void bleCoreServicePeripheralDeviceManagerDidStartNotification(BleCoreServicePeripheralDeviceManager&,
                                                                   const BleDevicePtr& device,
                                                                   platform::ErrorPtr error) override;
    void bleCoreServicePeripheralDeviceManagerHasWrite(BleCoreServicePeripheralDeviceManager&, bool ok,
                                                       platform::ErrorPtr error) override;
    void bleCoreServicePeripheralDeviceManagerDidStopNotification(BleCoreServicePeripheralDeviceManager&,
                                                                  platform::ErrorPtr error) override;
    void bleCoreServicePeripheralDeviceManagerFinishReceiveValue(BleCoreServicePeripheralDeviceManager&,
                                                                 const platform::Bytes& bytes,
                                                                 platform::ErrorPtr error) override;

  private:
    BleCoreService() = default;
    void releaseDeviceManager();
    // Ends a link without the owner asking (a set-up cycle, notifications stopped).
    void cancelLink(const BleDevicePtr& device);
    // After the set-up retries and one cancel-and-reconnect cycle: the set-up failure goes upward, as
    // kServiceNotFoundCode when the lock's service never showed.
    void giveUpSetUp(const BleDevicePtr& device, platform::ErrorPtr error);
    void later(double delay, std::function<void(BleCoreService&)> step);

    std::shared_ptr<BleCoreServiceCentralManager> centralManager_;
    std::shared_ptr<BleCoreServiceDeviceManager> peripheralDeviceManager_;
    BleDevicePtr deviceNeedToConnected_;
    std::weak_ptr<BleCoreServiceDelegate> delegate_;
    double customScanWaitingTimeOut_ = 0;
    // Cancel-and-reconnect cycles run for the current connection request.
    std::weak_ptr<BleDevice> cycledDevice_;
    // The peripheral whose link the owner asked to end, until its end is reported.
    std::weak_ptr<platform::bt::Peripheral> closing_;
    // Counts the frames handed to writeValue.
    std::uint64_t writeSerial_ = 0;
};
