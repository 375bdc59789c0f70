#pragma once
// The Bluetooth LE central role, shaped as the phone's: a central manager that reports the adapter
// state, scans, connects and retrieves known peripherals; peripherals whose services and
// characteristics are discovered, read, written and subscribed to. Every delegate call arrives on
// the main run loop, never from inside the request that caused it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Bluetooth/Backend.h"
#include "Platform/Bluetooth/Types.h"

namespace platform::bt {

class CentralManager;
class Peripheral;
class Service;

class Characteristic {
  public:
    Characteristic(std::string uuid, std::uint32_t properties, std::weak_ptr<Service> service)
        : uuid_(std::move(uuid)), properties_(properties), service_(std::move(service)) {}
    const std::string& uuid() const { return uuid_; }
    std::uint32_t properties() const { return properties_; }
    const std::optional<Bytes>& value() const { return value_; }
    bool isNotifying() const { return notifying_; }
    std::shared_ptr<Service> service() const { return service_.lock(); }

  private:
    friend class CentralManager;
    friend class Peripheral;
    std::string uuid_;
    std::uint32_t properties_;
    std::weak_ptr<Service> service_;
    std::optional<Bytes> value_;
    bool notifying_ = false;
};
using CharacteristicPtr = std::shared_ptr<Characteristic>;

class Service : public std::enable_shared_from_this<Service> {
  public:
    Service(std::string uuid, std::weak_ptr<Peripheral> peripheral)
        : uuid_(std::move(uuid)), peripheral_(std::move(peripheral)) {}
    const std::string& uuid() const { return uuid_; }
    const std::vector<CharacteristicPtr>& characteristics() const { return characteristics_; }
    std::shared_ptr<Peripheral> peripheral() const { return peripheral_.lock(); }

  private:
    friend class CentralManager;
    std::string uuid_;
    std::weak_ptr<Peripheral> peripheral_;
    std::vector<CharacteristicPtr> characteristics_;
};
using ServicePtr = std::shared_ptr<Service>;

class PeripheralDelegate {
  public:
    virtual ~PeripheralDelegate() = default;
    virtual void peripheralDidDiscoverServices(const std::shared_ptr<Peripheral>&, ErrorPtr) {}
    virtual void peripheralDidDiscoverCharacteristics(const std::shared_ptr<Peripheral>&, const ServicePtr&,
                                                      ErrorPtr) {}
    virtual void peripheralDidUpdateNotificationState(const std::shared_ptr<Peripheral>&,
                                                      const CharacteristicPtr&, ErrorPtr) {}
    virtual void peripheralDidUpdateValue(const std::shared_ptr<Peripheral>&, const CharacteristicPtr&,
                                          ErrorPtr) {}
    virtual void peripheralDidWriteValue(const std::shared_ptr<Peripheral>&, const CharacteristicPtr&,
                                         ErrorPtr) {}
    virtual void peripheralDidReadRSSI(const std::shared_ptr<Peripheral>&, int, ErrorPtr) {}
};

// A remote device. One object per identifier for the whole process, whichever central saw it.
class Peripheral : public std::enable_shared_from_this<Peripheral> {
  public:
    const std::string& identifier() const { return identifier_; }
    const std::string& name() const { return name_; }
    PeripheralState state() const { return state_; }
    const std::vector<ServicePtr>& services() const { return services_; }

    void setDelegate(std::weak_ptr<PeripheralDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<PeripheralDelegate> delegate() const { return delegate_.lock(); }

    // Requests; each answers through the delegate. A request on a peripheral that is not connected
    // does nothing, as on the phone.
    void discoverServices(const std::vector<std::string>& filter = {});
    void discoverCharacteristics(const std::vector<std::string>& filter, const ServicePtr& service);
    void setNotifyValue(bool enabled, const CharacteristicPtr& characteristic);
    void readValue(const CharacteristicPtr& characteristic);
    void writeValue(const Bytes& value, const CharacteristicPtr& characteristic, WriteType type);
    void readRSSI();
    std::size_t maximumWriteValueLength(WriteType type) const;

    // The process-wide object for an identifier (made on first use).
    static std::shared_ptr<Peripheral> forIdentifier(const std::string& identifier);

    explicit Peripheral(std::string identifier) : identifier_(std::move(identifier)) {}

  private:
    friend class CentralManager;
    BackendSession* session() const;
    std::string identifier_;
    std::string name_;
    PeripheralState state_ = PeripheralState::Disconnected;
    std::vector<ServicePtr> services_;
    std::weak_ptr<PeripheralDelegate> delegate_;
    std::weak_ptr<CentralManager> central_;  // the central that serves its link
};
using PeripheralPtr = std::shared_ptr<Peripheral>;

class CentralManagerDelegate {
  public:
    virtual ~CentralManagerDelegate() = default;
    virtual void centralManagerDidUpdateState(CentralManager&) {}
    virtual void centralManagerDidDiscover(CentralManager&, const PeripheralPtr&, const AdvertisementData&,
                                           int) {}
    virtual void centralManagerDidConnect(CentralManager&, const PeripheralPtr&) {}
    virtual void centralManagerDidFailToConnect(CentralManager&, const PeripheralPtr&, ErrorPtr) {}
    virtual void centralManagerDidDisconnect(CentralManager&, const PeripheralPtr&, ErrorPtr) {}
};

class CentralManager : public std::enable_shared_from_this<CentralManager> {
  public:
    // Starts in the unknown state; the adapter's state follows on the main loop.
    static std::shared_ptr<CentralManager> create(std::weak_ptr<CentralManagerDelegate> delegate,
                                                  std::shared_ptr<Backend> backend = nullptr);
    ~CentralManager();

    ManagerState state() const { return state_; }
    // Whether the adapter has reported its state: until then the state is unknown for want of a report,
    // afterwards because the adapter says so. Its first report always reaches the delegate.
    bool hasReportedState() const { return stateReported_; }
    bool isScanning() const { return scanning_; }
    void setDelegate(std::weak_ptr<CentralManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<CentralManagerDelegate> delegate() const { return delegate_.lock(); }

    // Only while powered on (otherwise nothing happens, as on the phone).
    void scanForPeripherals(const std::vector<std::string>& services, bool allowDuplicates);
    void stopScan();
    void connect(const PeripheralPtr& peripheral, bool notifyOnDisconnection = true);
    void cancelPeripheralConnection(const PeripheralPtr& peripheral);
    // The known peripherals among the identifiers, in the order asked.
    std::vector<PeripheralPtr> retrievePeripherals(const std::vector<std::string>& identifiers);

  private:
    friend class Peripheral;
    CentralManager();
    // The peripheral this central serves under the identifier, or null.
    PeripheralPtr served(const std::string& identifier) const;
    PeripheralPtr adopt(const std::string& identifier);
    ServicePtr findService(const PeripheralPtr& p, const std::string& uuid) const;
    CharacteristicPtr findCharacteristic(const PeripheralPtr& p, const std::string& service,
                                         const std::string& uuid) const;
    void linkEnded(const PeripheralPtr& p);

    // What the backend reports, through the private sink.
    void onStateChanged(ManagerState state);
    void onAdvertisement(const std::string& peripheral, const AdvertisementData& data, int rssi);
    void onConnected(const std::string& peripheral);
    void onConnectFailed(const std::string& peripheral, ErrorPtr error);
    void onDisconnected(const std::string& peripheral, ErrorPtr error, bool silent);
    void onServicesDiscovered(const std::string& peripheral, const std::vector<std::string>& services,
                              ErrorPtr error);
    void onCharacteristicsDiscovered(const std::string& peripheral, const std::string& service,
                                     const std::vector<CharacteristicInfo>& characteristics, ErrorPtr error);
    void onNotifyStateChanged(const std::string& peripheral, const std::string& service,
                              const std::string& characteristic, bool notifying, ErrorPtr error);
    void onValue(const std::string& peripheral, const std::string& service, const std::string& characteristic,
                 const Bytes& value, ErrorPtr error);
    void onWriteConfirmed(const std::string& peripheral, const std::string& service,
                          const std::string& characteristic, ErrorPtr error);
    void onRSSI(const std::string& peripheral, int rssi, ErrorPtr error);

    // The backend's view of this central, kept off its public interface. The backend holds it
    // through this central's own count, so it lives exactly as long as the central.
    class Events;
    std::unique_ptr<Events> events_;
    std::weak_ptr<CentralManagerDelegate> delegate_;
    std::unique_ptr<BackendSession> session_;
    std::map<std::string, PeripheralPtr> peripherals_;
    ManagerState state_ = ManagerState::Unknown;
    bool stateReported_ = false;
    bool scanning_ = false;
};

}  // namespace platform::bt
