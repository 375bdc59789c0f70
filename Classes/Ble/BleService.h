#pragma once
// The one object through which the application uses the Bluetooth LE link: scanning, connecting and
// one request-reply exchange, each with one pending handler per kind, disconnecting with a handler
// per owner that let a link go, and the core's failures and the adapter's state turned into numbered
// errors with a message to show.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Ble/BleCoreService.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/SharedSelf.h"
#include "Platform/Foundation/TapWork.h"

class BleService : public BleCoreServiceDelegate, public platform::SharedSelf<BleService> {
  public:
    // Each scan update: the devices seen so far; or an error (the time-out, which keeps the handler;
    // the adapter's state; another owner's scan, which pushed this one aside).
    using ScanHandler = std::function<void(platform::Result<std::vector<BleDevicePtr>> devices)>;
    // Connect: the device once its link is ready, or why not. Interruption: the link ended before it
    // was let go, the device when it closed in order, else the reason. Disconnect: the device whose
    // link ended (none when there was none to end), or why not.
    using DeviceHandler = std::function<void(platform::Result<BleDevicePtr> device)>;
    // The reply's bytes, or why none came (not sent, pushed aside, time-out, link lost).
    using ResponseHandler = std::function<void(platform::Result<platform::Bytes> reply)>;
    // Who stored a scan or connect handler (any stable address of the caller; null is one owner too).
    using Owner = const void*;

    static constexpr double kCloseWait = 5;
    // How long a check, a scan or a connection waits for a new central's first report of the adapter's
    // state: a phone's central reports within a few hundred milliseconds of its making, so one silent for
    // a second has failed and is told as unknown.
    static constexpr double kFirstStateWait = 1;

    static std::shared_ptr<BleService> sharedInstance();
    static std::shared_ptr<BleService> create();

    const std::shared_ptr<BleCoreService>& bleCoreService() const { return bleCoreService_; }
    BleDevicePtr connectedDevice() const { return bleCoreService_->connectedDevice(); }
    const std::vector<BleDevicePtr>& devicesForScaned() const { return bleCoreService_->devicesForScaned(); }

    // True when powered on; otherwise shows the adapter-state alert.
    bool checkBleAvailable();
    // The same, telling the user nothing.
    bool isPoweredOn() { return bleCoreService_->centralManager()->checkBleStatus(); }
    // Whether the central has reported the adapter's state (a new one has not, for a moment), or the
    // wait for its first report is over: what is asked afterwards goes by the state read then.
    bool stateReported() { return bleCoreService_->centralManagerStateReported(); }
    // Runs `heard` once the central has reported the adapter's state: at once when it has, else at its
    // first report, or kFirstStateWait seconds on without one (the state still reading unknown).
    void whenStateReported(std::function<void()> heard);
    static platform::ErrorPtr errorForBleServiceCentralManagerState(int state);

    void scanMorvanesUpdateHandle(ScanHandler handler, Owner owner = nullptr);
    // Drops the scan handler without calling it.
    void stopMorvanesScan();
    BleDevicePtr findDevicesWithIpString(const std::string& ipString) {
        return bleCoreService_->findDevicesWithIpString(ipString);
    }
    // A link still closing (a screen let its lock go just before) is waited for, at most
    // kCloseWait seconds, and the connection starts once it has ended.
    void connect(const BleDevicePtr& device, DeviceHandler connectHandle,
                 DeviceHandler connectInterruptHandle, Owner owner = nullptr);
    void connect(const BleDevicePtr& device, DeviceHandler connectHandle, Owner owner = nullptr) {
        connect(device, std::move(connectHandle), nullptr, owner);
    }
    // Every owner that lets a link go hears its end, whoever connects or lets go after it.
    void cancleconnect(const BleDevicePtr& device, DeviceHandler disConnectHandle);
    void send(const platform::Bytes& bytes, ResponseHandler response);
    void setReceiveDataTimeOutInterval(double seconds) {
        bleCoreService_->setReceiveDataTimeOutInterval(seconds);
    }
    // Drops every pending scan, connect and send handler without calling it. An end already asked for
    // is still heard: it belongs to the owner that let its link go.
    void clearResopnseHandle();

    bool cancelSendData() const { return cancelSendData_; }
    void setCancelSendData(bool cancel) { cancelSendData_ = cancel; }

    // Whether the bytes parse as a reply in bare-packet form.
    bool vaildateReceiveData(const platform::Bytes& bytes);

    // In place: the core's codes 0 to 8 become the service's numbers and messages.
    static void exchangeBleCoreServiceErrorToBleServiceError(platform::ErrorPtr& error);

    // BleCoreServiceDelegate
    void bleCoreServiceDidUpdateState(int state) override;
    void bleCoreServiceDidupdataScanDeviceError(platform::ErrorPtr error) override;
    void bleCoreServiceCanReadOrWriteValueForConnectDevice(const BleDevicePtr& device) override;
    void bleCoreServiceDidDisconnectDevice(const BleDevicePtr& device, platform::ErrorPtr error) override;
    void bleCoreServiceFailToConnectDevice(const BleDevicePtr& device, platform::ErrorPtr error) override;
    void bleCoreServiceHasWrite(bool ok, platform::ErrorPtr error) override;
    void bleCoreServiceRecNotifiData(const platform::Bytes& bytes, platform::ErrorPtr error) override;
    void bleCoreServiceNotificationHasStoped() override;

  private:
    BleService() = default;
    void initlizateCurrentBleCoreService();
    void interruptCMDAndClearResponseHandleForConnectionInterrupt();
    // A link closing: the device's own, or the one the central still holds.
    bool linkClosing(const BleDevicePtr& device) const;
    void waitForClosingLink(const BleDevicePtr& device);
    // The adapter's state error, its alert shown, when the central has reported a state other than
    // powered on. A central that has not reported yet (made after an asked-for disconnection) refuses
    // nothing: a connection waits for its report, and it holds no link for a cancel or a send.
    platform::ErrorPtr refusedByState();
    // True when the central has not reported the adapter's state yet: the caller waits for the report.
    bool awaitFirstState();
    // The wait for the first report, shared by all that wait for it: over with the report, or
    // kFirstStateWait seconds after the first of them asked, when they hear the state read then.
    void startFirstStateWait();
    // What waited for a state hears it: a report, or the state read when the wait was over.
    void hearState(int state);
    // The adapter-state alert, shown once to all that hear one state together.
    void tellState(int state);
    void connectNow(const BleDevicePtr& device);
    // A link has ended, or the wait is over: the waiting connection starts once nothing closes, and
    // fails when the wait is over first.
    void connectAfterClose(bool waitOver);
    // Forgets the connection waiting for a link to close or for the first state report.
    void dropWaitingConnection();
    // Takes out the handlers of the ends asked for the device's link.
    std::vector<DeviceHandler> takeEndsOf(const BleDevicePtr& device);

    std::shared_ptr<BleCoreService> bleCoreService_;
    ScanHandler scanUpdateValueHandle_;
    Owner scanOwner_ = nullptr;
    bool scanAnswered_ = false;
    platform::tap_work::Token scanTap_;  // the tap whose work the scan is, until it stops or fails
    DeviceHandler connectHandle_;
    Owner connectOwner_ = nullptr;
    DeviceHandler connectInterruptHandle_;
    // The connection waiting for a link to close; its handlers are the connect handlers above.
    BleDevicePtr connectAfterClose_;
    // The connection waiting for a new central's first state report; the same handlers.
    BleDevicePtr connectOnFirstState_;
    bool firstStateAwaited_ = false;
    std::uint64_t closeWait_ = 0;
    // Those waiting for a new central's first report, and the number of the wait under way (0: none).
    std::vector<std::function<void()>> stateWaiters_;
    std::uint64_t firstStateWait_ = 0, firstStateWaits_ = 0;
    // While a state is heard: whether its alert was shown.
    std::optional<bool> stateTold_;
    // The asked-for ends not heard yet, by the identifier of the link each waits for.
    struct AwaitedEnd {
        std::string link;
        DeviceHandler handler;
    };
    std::vector<AwaitedEnd> awaitedEnds_;
    ResponseHandler responseHandle_;
    bool cancelSendData_ = false;
};

// The adapter-state alert and error.
class BleServiceUtil {
  public:
    static bool checkBleAvailableForState(int state);
    static platform::ErrorPtr errorForBleServiceCentralManagerState(int state);
    // Whether the error is one of the adapter-state errors above: Bluetooth off, unknown, resetting,
    // unsupported or not allowed.
    static bool isStateError(const platform::ErrorPtr& error);
};
