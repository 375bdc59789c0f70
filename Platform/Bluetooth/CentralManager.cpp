/*
 * Keeps the objects an application holds in step with what a radio session reports. Requests made
 * on a peripheral or a manager are checked against local state and passed to the session by
 * identifier and UUID. The answers come back through Events, which hands them to the manager's
 * private handlers. Those for link traffic require a connected peripheral, update its objects and
 * call the delegate last. Peripheral objects are shared by the whole process, so the weak central_
 * in each one tells which manager serves its link.
 */
#include "Platform/Bluetooth/CentralManager.h"

#include <mutex>
#include <unordered_map>

#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/Registry.h"

namespace platform::bt {

namespace {

// One peripheral object per identifier, as long as anyone holds it.
struct PeripheralTable {
    std::mutex mutex;
    // The entries are weak, so the table keeps no peripheral alive. An entry whose object has gone
    // stays in the map and is refilled at the next request for that identifier.
    std::unordered_map<std::string, std::weak_ptr<Peripheral>> byIdentifier;
};

// The phone's Bluetooth stack, which outlives the application.
struct InstalledBackend {
    static constexpr bool kOutlivesApplication = true;
    std::shared_ptr<Backend> backend;
};

}  // namespace

// ---- Backend

std::shared_ptr<Backend> Backend::current() {
    // The choice is made when a central is created without a backend of its own. Installing
    // another backend later does not move centrals that already have a session.
    if (auto installed = Registry::shared<InstalledBackend>(); installed->backend) return installed->backend;
    return SimulatedRadio::shared();
}

// Installing null brings the simulated radio back, since current() takes an empty pointer to mean
// that nothing is installed.
void Backend::install(std::shared_ptr<Backend> backend) {
    Registry::shared<InstalledBackend>()->backend = std::move(backend);
}

// ---- Peripheral

std::shared_ptr<Peripheral> Peripheral::forIdentifier(const std::string& identifier) {
    auto table = Registry::shared<PeripheralTable>();
    // The lock spans both the lookup and the insertion, so two callers asking for the same new
    // identifier get the same object.
    std::lock_guard lock(table->mutex);
    // A new identifier gets an empty entry here. Like an expired one it fails to lock below, so
    // both cases lead to a fresh object.
    auto& slot = table->byIdentifier[identifier];
    if (auto existing = slot.lock()) return existing;
    auto made = std::make_shared<Peripheral>(identifier);
    slot = made;
    return made;
}

// Gives the session that can carry a request now, or null. The peripheral's requests go through
// here, which is why they do nothing while it is connecting, disconnecting or disconnected, or
// once its central has gone. The central owns the session, so use the pointer at once and do not
// store it.
BackendSession* Peripheral::session() const {
    auto central = central_.lock();
    if (!central || state_ != PeripheralState::Connected) return nullptr;
    return central->session_.get();
}

void Peripheral::discoverServices(const std::vector<std::string>& filter) {
    if (auto* s = session()) s->discoverServices(identifier_, filter);
}

// Only the service's UUID travels to the session; findService() matches the answer back to the
// Service object.
void Peripheral::discoverCharacteristics(const std::vector<std::string>& filter, const ServicePtr& service) {
    if (!service) return;
    if (auto* s = session()) s->discoverCharacteristics(identifier_, service->uuid(), filter);
}

// The characteristic holds its service weakly, so a request on one whose service has gone is
// dropped. isNotifying() does not change here, but when onNotifyStateChanged() reports success.
void Peripheral::setNotifyValue(bool enabled, const CharacteristicPtr& characteristic) {
    auto service = characteristic ? characteristic->service() : nullptr;
    if (!service) return;
    if (auto* s = session()) s->setNotify(identifier_, service->uuid(), characteristic->uuid(), enabled);
}

void Peripheral::readValue(const CharacteristicPtr& characteristic) {
    auto service = characteristic ? characteristic->service() : nullptr;
    if (!service) return;
    if (auto* s = session()) s->readValue(identifier_, service->uuid(), characteristic->uuid());
}

void Peripheral::writeValue(const Bytes& value, const CharacteristicPtr& characteristic, WriteType type) {
    auto service = characteristic ? characteristic->service() : nullptr;
    if (!service) return;
    if (auto* s = session()) s->writeValue(identifier_, service->uuid(), characteristic->uuid(), value, type);
}

void Peripheral::readRSSI() {
    if (auto* s = session()) s->readRSSI(identifier_);
}

// Without a connected link there is no session to ask, and the answer is 20 for either write type.
std::size_t Peripheral::maximumWriteValueLength(WriteType type) const {
    auto* s = session();
    return s ? s->maximumWriteLength(identifier_, type) : 20;
}

// ---- CentralManager

class CentralManager::Events final : public BackendEvents {
  public:
    explicit Events(CentralManager& central) : central_(central) {}
    void onStateChanged(ManagerState state) override { central_.onStateChanged(state); }
    void onAdvertisement(const std::string& peripheral, const AdvertisementData& data, int rssi) override {
        central_.onAdvertisement(peripheral, data, rssi);
    }
    void onConnected(const std::string& peripheral) override { central_.onConnected(peripheral); }
    void onConnectFailed(const std::string& peripheral, ErrorPtr error) override {
        central_.onConnectFailed(peripheral, std::move(error));
    }
    void onDisconnected(const std::string& peripheral, ErrorPtr error, bool silent) override {
        central_.onDisconnected(peripheral, std::move(error), silent);
    }
    void onServicesDiscovered(const std::string& peripheral, const std::vector<std::string>& services,
                              ErrorPtr error) override {
        central_.onServicesDiscovered(peripheral, services, std::move(error));
    }
    void onCharacteristicsDiscovered(const std::string& peripheral, const std::string& service,
                                     const std::vector<CharacteristicInfo>& characteristics,
                                     ErrorPtr error) override {
        central_.onCharacteristicsDiscovered(peripheral, service, characteristics, std::move(error));
    }
    void onNotifyStateChanged(const std::string& peripheral, const std::string& service,
                              const std::string& characteristic, bool notifying, ErrorPtr error) override {
        central_.onNotifyStateChanged(peripheral, service, characteristic, notifying, std::move(error));
    }
    void onValue(const std::string& peripheral, const std::string& service, const std::string& characteristic,
                 const Bytes& value, ErrorPtr error) override {
        central_.onValue(peripheral, service, characteristic, value, std::move(error));
    }
    void onWriteConfirmed(const std::string& peripheral, const std::string& service,
                          const std::string& characteristic, ErrorPtr error) override {
        central_.onWriteConfirmed(peripheral, service, characteristic, std::move(error));
    }
    void onRSSI(const std::string& peripheral, int rssi, ErrorPtr error) override {
        central_.onRSSI(peripheral, rssi, std::move(error));
    }

  private:
    // A plain reference is enough, because the pointer given to the backend shares the central's
    // count: locking it keeps the central alive for the length of the call.
    CentralManager& central_;
};

CentralManager::CentralManager() = default;

std::shared_ptr<CentralManager> CentralManager::create(std::weak_ptr<CentralManagerDelegate> delegate,
                                                       std::shared_ptr<Backend> backend) {
    // The constructor is private, which rules out make_shared. The shared pointer has to exist
    // before its count can be lent to the events pointer below.
    std::shared_ptr<CentralManager> central(new CentralManager());
    central->delegate_ = std::move(delegate);
    central->events_ = std::make_unique<Events>(*central);
    if (!backend) backend = Backend::current();
    // Shares the central's count: while the backend reports, the central is alive.
    central->session_ = backend->open(std::shared_ptr<BackendEvents>(central, central->events_.get()));
    return central;
}

CentralManager::~CentralManager() {
    // A dropped central takes its links with it; its peripherals are disconnected from then on.
    // (Inside the destructor this central's own weak references have expired.)
    for (auto& [id, p] : peripherals_) {
        // An expired central_ marks the links of this central. A peripheral that another living
        // central has since taken over is not expired and is left alone.
        if (p->central_.expired() && p->state_ != PeripheralState::Disconnected) linkEnded(p);
    }
    // Closed before the members go, so the backend drops the scan and the links while the rest of
    // this object still exists.
    session_.reset();
}

PeripheralPtr CentralManager::served(const std::string& identifier) const {
    auto it = peripherals_.find(identifier);
    return it == peripherals_.end() ? nullptr : it->second;
}

// Finds the peripheral or enters it into peripherals_. From then on this central holds it
// strongly, so forIdentifier() keeps returning the same object. Adopting does not claim the link;
// connect() does that by setting central_.
PeripheralPtr CentralManager::adopt(const std::string& identifier) {
    auto& slot = peripherals_[identifier];
    if (!slot) slot = Peripheral::forIdentifier(identifier);
    return slot;
}

void CentralManager::scanForPeripherals(const std::vector<std::string>& services, bool allowDuplicates) {
    if (state_ != ManagerState::PoweredOn) return;
    scanning_ = true;
    session_->startScan(services, allowDuplicates);
}

// Clearing the flag takes effect at once: onAdvertisement() drops a report that arrives after
// this, whatever the session still has under way.
void CentralManager::stopScan() {
    scanning_ = false;
    session_->stopScan();
}

void CentralManager::connect(const PeripheralPtr& peripheral, bool) {
    if (!peripheral || state_ != ManagerState::PoweredOn) return;
    // A repeated request for a link this central already has or is making is ignored. If another
    // central holds it, the request goes on and central_ moves to this one.
    if (peripheral->state_ == PeripheralState::Connected ||
        peripheral->state_ == PeripheralState::Connecting) {
        if (peripheral->central_.lock().get() == this) return;
    }
    // Stored directly and not through adopt(), so that the very object the caller passed is the
    // one served.
    peripherals_[peripheral->identifier()] = peripheral;
    peripheral->central_ = weak_from_this();
    // Set before the session is asked, because onConnected() and onConnectFailed() accept a report
    // only in this state. It lasts until the backend answers or the caller cancels; there is no
    // time-out here.
    peripheral->state_ = PeripheralState::Connecting;
    session_->connect(peripheral->identifier());
}

void CentralManager::cancelPeripheralConnection(const PeripheralPtr& peripheral) {
    if (!peripheral || peripheral->central_.lock().get() != this) return;
    switch (peripheral->state_) {
        case PeripheralState::Connecting:
            // A pending connection ends without a notice.
            peripheral->state_ = PeripheralState::Disconnected;
            // With the state already changed, an onConnected() still on its way fails its test and
            // is dropped.
            session_->cancelConnection(peripheral->identifier());
            break;
        case PeripheralState::Connected:
            // Requests stop at once, since session() wants a connected peripheral. The services
            // stay until onDisconnected() clears them and tells the delegate. A second cancel in
            // this state falls to the default case and is not sent.
            peripheral->state_ = PeripheralState::Disconnecting;
            session_->cancelConnection(peripheral->identifier());
            break;
        default:
            break;
    }
}

// Unknown identifiers are left out and repeated ones are repeated: asking for A, X, A with X
// unknown gives A twice, both pointing to the same object.
std::vector<PeripheralPtr> CentralManager::retrievePeripherals(const std::vector<std::string>& identifiers) {
    std::vector<PeripheralPtr> found;
    for (const auto& id : identifiers) {
        if (session_->knowsPeripheral(id)) found.push_back(adopt(id));
    }
    return found;
}

// Common clean-up for a link that has gone; it calls no delegate and leaves that to its callers.
// The notifying flags are cleared before the list, because the application may still hold the
// characteristics. Services must be discovered again after the next connection, while the name is
// kept.
void CentralManager::linkEnded(const PeripheralPtr& p) {
    p->state_ = PeripheralState::Disconnected;
    for (auto& service : p->services_) {
        for (auto& c : service->characteristics_) c->notifying_ = false;
    }
    p->services_.clear();
}

// Compares through sameUUID() and not as plain text, because the stored UUIDs are canonical and
// the reported ones need not be.
ServicePtr CentralManager::findService(const PeripheralPtr& p, const std::string& uuid) const {
    for (auto& s : p->services_) {
        if (sameUUID(s->uuid(), uuid)) return s;
    }
    return nullptr;
}

CharacteristicPtr CentralManager::findCharacteristic(const PeripheralPtr& p, const std::string& service,
                                                     const std::string& uuid) const {
    auto s = findService(p, service);
    if (!s) return nullptr;
    for (auto& c : s->characteristics_) {
        if (sameUUID(c->uuid(), uuid)) return c;
    }
    return nullptr;
}

void CentralManager::onStateChanged(ManagerState state) {
    // The first report passes even when it says Unknown, which equals the starting state; later
    // repeats are dropped.
    if (state == state_ && stateReported_) return;
    state_ = state;
    stateReported_ = true;
    if (state != ManagerState::PoweredOn) {
        // The adapter took the scan and every link with it; the phone sends no disconnection notice.
        scanning_ = false;
        for (auto& [id, p] : peripherals_) {
            // Peripherals that were only seen in a scan, or that another central serves, keep
            // their state.
            if (p->central_.lock().get() == this && p->state_ != PeripheralState::Disconnected) linkEnded(p);
        }
    }
    // The delegate may release the last outside reference to this central, so one is held until
    // the call returns.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->centralManagerDidUpdateState(*this);
}

void CentralManager::onAdvertisement(const std::string& identifier, const AdvertisementData& data, int rssi) {
    if (!scanning_) return;
    auto p = adopt(identifier);
    // An advertisement without a name leaves the last known name in place.
    if (!data.localName.empty()) p->name_ = data.localName;
    auto keep = shared_from_this();
    if (auto d = delegate()) d->centralManagerDidDiscover(*this, p, data, rssi);
}

void CentralManager::onConnected(const std::string& identifier) {
    auto p = served(identifier);
    // A report for a connection that was cancelled, or that another central has taken over, is
    // dropped here.
    if (!p || p->state_ != PeripheralState::Connecting || p->central_.lock().get() != this) return;
    p->state_ = PeripheralState::Connected;
    auto keep = shared_from_this();
    if (auto d = delegate()) d->centralManagerDidConnect(*this, p);
}

void CentralManager::onConnectFailed(const std::string& identifier, ErrorPtr error) {
    auto p = served(identifier);
    if (!p || p->state_ != PeripheralState::Connecting || p->central_.lock().get() != this) return;
    p->state_ = PeripheralState::Disconnected;
    auto keep = shared_from_this();
    if (auto d = delegate()) d->centralManagerDidFailToConnect(*this, p, std::move(error));
}

void CentralManager::onDisconnected(const std::string& identifier, ErrorPtr error, bool silent) {
    auto p = served(identifier);
    // Any state but Disconnected is accepted: Connected for a lost link, Disconnecting for one the
    // application ended.
    if (!p || p->central_.lock().get() != this || p->state_ == PeripheralState::Disconnected) return;
    // The clean-up comes before the silent test, so a silent end still updates the objects, and a
    // delegate that is called finds the services already empty.
    linkEnded(p);
    if (silent) return;
    auto keep = shared_from_this();
    if (auto d = delegate()) d->centralManagerDidDisconnect(*this, p, std::move(error));
}

void CentralManager::onServicesDiscovered(const std::string& identifier,
                                          const std::vector<std::string>& services, ErrorPtr error) {
    auto p = served(identifier);
    if (!p || p->state_ != PeripheralState::Connected) return;
    if (!error) {
        for (const auto& uuid : services) {
            // Results are merged, not replaced, so Service objects the application holds stay in
            // use. With A known and A and B reported, only B is added. On an error the list stays
            // as it was and the delegate gets the error.
            if (!findService(p, uuid))
                p->services_.push_back(std::make_shared<Service>(canonicalUUID(uuid), p));
        }
    }
    if (auto d = p->delegate()) d->peripheralDidDiscoverServices(p, std::move(error));
}

void CentralManager::onCharacteristicsDiscovered(const std::string& identifier, const std::string& service,
                                                 const std::vector<CharacteristicInfo>& characteristics,
                                                 ErrorPtr error) {
    auto p = served(identifier);
    if (!p || p->state_ != PeripheralState::Connected) return;
    auto s = findService(p, service);
    // An answer for a service that was never discovered has no object to attach to, so the
    // delegate is not called.
    if (!s) return;
    if (!error) {
        for (const auto& info : characteristics) {
            // A characteristic already known keeps its object, and with it the cached value and
            // the notifying flag.
            if (!findCharacteristic(p, service, info.uuid)) {
                s->characteristics_.push_back(
                    std::make_shared<Characteristic>(canonicalUUID(info.uuid), info.properties, s));
            }
        }
    }
    if (auto d = p->delegate()) d->peripheralDidDiscoverCharacteristics(p, s, std::move(error));
}

void CentralManager::onNotifyStateChanged(const std::string& identifier, const std::string& service,
                                          const std::string& characteristic, bool notifying, ErrorPtr error) {
    auto p = served(identifier);
    if (!p || p->state_ != PeripheralState::Connected) return;
    auto c = findCharacteristic(p, service, characteristic);
    if (!c) return;
    // After an error the flag keeps its earlier value; the delegate is told either way.
    if (!error) c->notifying_ = notifying;
    if (auto d = p->delegate()) d->peripheralDidUpdateNotificationState(p, c, std::move(error));
}

// Serves read answers and notifications alike, and the delegate call does not tell them apart. An
// error leaves the earlier value in place.
void CentralManager::onValue(const std::string& identifier, const std::string& service,
                             const std::string& characteristic, const Bytes& value, ErrorPtr error) {
    auto p = served(identifier);
    if (!p || p->state_ != PeripheralState::Connected) return;
    auto c = findCharacteristic(p, service, characteristic);
    if (!c) return;
    if (!error) c->value_ = value;
    if (auto d = p->delegate()) d->peripheralDidUpdateValue(p, c, std::move(error));
}

// The cached value is not touched: a confirmed write does not show in value() until onValue()
// brings it.
void CentralManager::onWriteConfirmed(const std::string& identifier, const std::string& service,
                                      const std::string& characteristic, ErrorPtr error) {
    auto p = served(identifier);
    if (!p || p->state_ != PeripheralState::Connected) return;
    auto c = findCharacteristic(p, service, characteristic);
    if (!c) return;
    if (auto d = p->delegate()) d->peripheralDidWriteValue(p, c, std::move(error));
}

void CentralManager::onRSSI(const std::string& identifier, int rssi, ErrorPtr error) {
    auto p = served(identifier);
    if (!p || p->state_ != PeripheralState::Connected) return;
    if (auto d = p->delegate()) d->peripheralDidReadRSSI(p, rssi, std::move(error));
}

}  // namespace platform::bt
