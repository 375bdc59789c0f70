#pragma once
// The interface between the central layer (CentralManager) and a radio. The central layer keeps the
// objects the application sees (peripherals, services, characteristics) and calls its delegates; a
// backend only moves values, addressed by peripheral identifier and UUID texts.
//
// Contract: a backend never calls BackendEvents from inside a request; it calls them later, on the
// main run loop's thread.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Bluetooth/Types.h"

namespace platform::bt {

struct CharacteristicInfo {
    std::string uuid;
    std::uint32_t properties = 0;
};

// What a backend reports to the central it serves.
class BackendEvents {
  public:
    virtual ~BackendEvents() = default;
    virtual void onStateChanged(ManagerState state) = 0;
    virtual void onAdvertisement(const std::string& peripheral, const AdvertisementData& data, int rssi) = 0;
    virtual void onConnected(const std::string& peripheral) = 0;
    virtual void onConnectFailed(const std::string& peripheral, ErrorPtr error) = 0;
    // error is null after a disconnection the central asked for. `silent`: the link vanished with
    // the adapter (no disconnection notice, as the phone behaved).
    virtual void onDisconnected(const std::string& peripheral, ErrorPtr error, bool silent) = 0;
    virtual void onServicesDiscovered(const std::string& peripheral, const std::vector<std::string>& services,
                                      ErrorPtr error) = 0;
    virtual void onCharacteristicsDiscovered(const std::string& peripheral, const std::string& service,
                                             const std::vector<CharacteristicInfo>& characteristics,
                                             ErrorPtr error) = 0;
    virtual void onNotifyStateChanged(const std::string& peripheral, const std::string& service,
                                      const std::string& characteristic, bool notifying, ErrorPtr error) = 0;
    // A read's answer or a notification.
    virtual void onValue(const std::string& peripheral, const std::string& service,
                         const std::string& characteristic, const Bytes& value, ErrorPtr error) = 0;
    virtual void onWriteConfirmed(const std::string& peripheral, const std::string& service,
                                  const std::string& characteristic, ErrorPtr error) = 0;
    virtual void onRSSI(const std::string& peripheral, int rssi, ErrorPtr error) = 0;
};

// One central's view of the radio. Dropping it ends its scan and its links without notices.
class BackendSession {
  public:
    virtual ~BackendSession() = default;
    virtual ManagerState state() const = 0;
    // Empty `services`: every advertisement.
    virtual void startScan(const std::vector<std::string>& services, bool allowDuplicates) = 0;
    virtual void stopScan() = 0;
    virtual bool knowsPeripheral(const std::string& peripheral) const = 0;
    virtual void connect(const std::string& peripheral) = 0;
    virtual void cancelConnection(const std::string& peripheral) = 0;
    // Empty filter: all.
    virtual void discoverServices(const std::string& peripheral, const std::vector<std::string>& filter) = 0;
    virtual void discoverCharacteristics(const std::string& peripheral, const std::string& service,
                                         const std::vector<std::string>& filter) = 0;
    virtual void setNotify(const std::string& peripheral, const std::string& service,
                           const std::string& characteristic, bool enabled) = 0;
    virtual void readValue(const std::string& peripheral, const std::string& service,
                           const std::string& characteristic) = 0;
    virtual void writeValue(const std::string& peripheral, const std::string& service,
                            const std::string& characteristic, const Bytes& value, WriteType type) = 0;
    virtual void readRSSI(const std::string& peripheral) = 0;
    virtual std::size_t maximumWriteLength(const std::string& peripheral, WriteType type) const = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<BackendSession> open(std::weak_ptr<BackendEvents> events) = 0;

    // The radio centrals use: the installed backend, else the simulated radio's single instance.
    static std::shared_ptr<Backend> current();
    static void install(std::shared_ptr<Backend> backend);
};

}  // namespace platform::bt
