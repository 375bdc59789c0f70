#pragma once
// The link side of a connected lock: discovers the service of the lock's profile, switches
// notifications on for its notify characteristic and reads one value to learn that the link works,
// all under a set-up time-out. The profile (service, write and notify characteristic) follows the
// device's lock type.

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/Ble/BleDevice.h"
#include "Platform/Bluetooth/CentralManager.h"
#include "Platform/Foundation/SharedSelf.h"
#include "Utils/NSSafeTimer.h"

class BleCoreServicePeripheralDeviceManager;

class BleCoreServicePeripheralDeviceManagerDelegate {
  public:
    virtual ~BleCoreServicePeripheralDeviceManagerDelegate() = default;
    // No error: the link is ready; code 6: the set-up time-out.
    virtual void bleCoreServicePeripheralDeviceManagerDidStartNotification(
        BleCoreServicePeripheralDeviceManager&, const BleDevicePtr&, platform::ErrorPtr) {}
    // true: every piece of the frame confirmed; false: the frame was not (wholly) written.
    virtual void bleCoreServicePeripheralDeviceManagerHasWrite(BleCoreServicePeripheralDeviceManager&, bool,
                                                               platform::ErrorPtr) {}
    virtual void bleCoreServicePeripheralDeviceManagerDidStopNotification(
        BleCoreServicePeripheralDeviceManager&, platform::ErrorPtr) {}
    // A complete reply (no error), or code 8 with the bytes gathered so far. The bytes live only
    // during the call.
    virtual void bleCoreServicePeripheralDeviceManagerFinishReceiveValue(
        BleCoreServicePeripheralDeviceManager&, const platform::Bytes&, platform::ErrorPtr) {}
};

class BleCoreServicePeripheralDeviceManager
    : public platform::bt::PeripheralDelegate,
      public platform::SharedSelf<BleCoreServicePeripheralDeviceManager> {
  public:
    // Exchange status.
    enum Status : int { Idle = 0, Sending = 1, LastPieceWritten = 2, AwaitingReply = 3, Receiving = 4 };

    static std::shared_ptr<BleCoreServicePeripheralDeviceManager> create();
    ~BleCoreServicePeripheralDeviceManager() override = default;

    const BleDevicePtr& connectedDevice() const { return connectedDevice_; }
    // Hands a connected device over (the set-up starts 0.3 s later) or releases the link (null).
    virtual void setConnectedDevice(BleDevicePtr device);
    int communitationStatus() const { return communitationStatus_; }
    void setCommunitationStatus(int status) { communitationStatus_ = status; }
    void setDeviceManagerDelegate(std::weak_ptr<BleCoreServicePeripheralDeviceManagerDelegate> d) {
        delegate_ = std::move(d);
    }
    std::shared_ptr<BleCoreServicePeripheralDeviceManagerDelegate> deviceManagerDelegate() const {
        return delegate_.lock();
    }

    void cleanupConnectedDevice();
    void cleanupPeripheral(const BleDevicePtr& device);

    static std::string serviceUUIDForLockerType(int lockType);
    static std::string writeCharacteristicUUIDForLockerType(int lockType);
    static std::string notifyCharacteristicUUIDForLockerType(int lockType);
    static std::string configCharacteristicUUIDForLockerType(int lockType);

    double setNotifyWaittingTimeoutInterval() const { return setNotifyWaittingTimeoutInterval_; }
    void setSetNotifyWaittingTimeoutInterval(double seconds) {
        setNotifyWaittingTimeoutInterval_ = std::max(seconds, 5.0);
    }
    double readRSSIInterval() const { return readRSSIInterval_; }
    void setReadRSSIInterval(double seconds) { readRSSIInterval_ = std::max(seconds, 0.0); }
    const std::shared_ptr<NSSafeTimer>& setNotifyTimeoutTimer() const { return setNotifyTimeoutTimer_; }

    // Timer actions.
    void setNotifyTimeout();
    void readRSSIValue();

    // Platform peripheral callbacks.
    void peripheralDidDiscoverServices(const platform::bt::PeripheralPtr& p,
                                       platform::ErrorPtr error) override;
    void peripheralDidDiscoverCharacteristics(const platform::bt::PeripheralPtr& p,
                                              const platform::bt::ServicePtr& service,
                                              platform::ErrorPtr error) override;
    void peripheralDidUpdateNotificationState(const platform::bt::PeripheralPtr& p,
                                              const platform::bt::CharacteristicPtr& c,
                                              platform::ErrorPtr error) override;
    void peripheralDidUpdateValue(const platform::bt::PeripheralPtr& p,
                                  const platform::bt::CharacteristicPtr& c,
                                  platform::ErrorPtr error) override;
    void peripheralDidReadRSSI(const platform::bt::PeripheralPtr& p, int rssi,
                               platform::ErrorPtr error) override;

    static int lockTypeOf(const BleDevicePtr& device) { return device ? device->lockType.value_or(0) : 0; }
    // Whether the set-up of the held device found the service of its profile on this link (a
    // device keeps the service of an earlier link).
    bool setUpFoundService() const { return setUpFoundService_; }

  protected:
    BleCoreServicePeripheralDeviceManager() = default;
    void init();
    bool holds(const platform::bt::PeripheralPtr& p) const {
        return connectedDevice_ && p && connectedDevice_->peripheral() == p;
    }
    static void arm(const std::shared_ptr<NSSafeTimer>& timer) {
        timer->setFireDate(NSSafeTimer::kDistantPast);
    }
    static void pause(const std::shared_ptr<NSSafeTimer>& timer) {
        timer->setFireDate(NSSafeTimer::kDistantFuture);
    }
    static bool isArmed(const std::shared_ptr<NSSafeTimer>& timer) {
        return timer && timer->fireDate() == NSSafeTimer::kDistantPast;
    }
    template <class T>
    std::shared_ptr<NSSafeTimer> makeTimer(double interval, void (T::*action)()) {
        return NSSafeTimer::scheduledSafeTimerWithTimeInterval(
            interval, std::static_pointer_cast<T>(shared_from_this()), action, {}, true);
    }

    // The first value after the hand-over: its presence marks the link as ready.
    std::optional<platform::Bytes> notifyData_;

  private:
    // Starts discovery 0.3 s from now for the held device; a fresh window restarts the set-up timer.
    void beginSetUp(bool freshWindow);

    BleDevicePtr connectedDevice_;
    int communitationStatus_ = Idle;
    std::weak_ptr<BleCoreServicePeripheralDeviceManagerDelegate> delegate_;
    std::shared_ptr<NSSafeTimer> setNotifyTimeoutTimer_;
    std::shared_ptr<NSSafeTimer> readRSSITimer_;
    double setNotifyWaittingTimeoutInterval_ = 5;
    double readRSSIInterval_ = 0;
    std::uint64_t handOver_ = 0;
    bool setUpFoundService_ = false;
};
