/*
 * Plays a Bluetooth adapter and the devices around it in memory, timed by the main run loop. Each
 * central opens a Session, known to the radio by number. Requests on a link pass through
 * onLinkEvent(), which spaces them by connection intervals, and the answers go out through
 * eventsOf(). A connection waits in pending_ until tryConnect() turns it into an entry of links_,
 * and endLink() is where links are removed. Scans are fed by one repeating advertise() loop per
 * peripheral. Scheduled steps look up sessions and links again when they run, since either may
 * have gone in the meantime.
 */
#include "Platform/Bluetooth/SimulatedRadio.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform::bt {

// ---- SimulatedPeripheral

SimulatedPeripheral::SimulatedPeripheral(std::string identifier)
    : identifier_(identifier.empty() ? Random::uuid() : std::move(identifier)) {}

// The change acts at once through peripheralChanged(): moving out of range starts the supervision
// wait, and coming back lets a waiting connection try again.
void SimulatedPeripheral::setDistance(double metres) {
    distance_ = metres;
    if (auto r = radio()) r->peripheralChanged(*this);
}

// Turning advertising on may let a waiting connection go ahead. Turning it off does not end a
// link, since peripheralChanged() tests links for range only.
void SimulatedPeripheral::setAdvertising(bool on) {
    advertising_ = on;
    if (auto r = radio()) r->peripheralChanged(*this);
}

bool SimulatedPeripheral::isConnected() const {
    auto r = radio();
    return r && r->links_.count(identifier_) != 0;
}

// Subscriptions live in the link and vanish with it. setNotify() stores them in canonical form, so
// the lookup has to convert as well.
bool SimulatedPeripheral::isSubscribed(const std::string& characteristic) const {
    auto r = radio();
    if (!r) return false;
    auto it = r->links_.find(identifier_);
    return it != r->links_.end() && it->second.subscribed.count(canonicalUUID(characteristic)) != 0;
}

// True means that the notification was queued, not that it arrived: a fault or the end of the link
// can still swallow it. It is false when there is no radio or the central has not subscribed.
bool SimulatedPeripheral::notify(const std::string& characteristic, const Bytes& value) {
    auto r = radio();
    if (!r || !isSubscribed(characteristic)) return false;
    const std::string uuid = canonicalUUID(characteristic);
    std::string service;
    // The link records only characteristic UUIDs, so the service is looked up here. If several
    // services contain the characteristic, the first one is named.
    for (const auto& s : services) {
        for (const auto& c : s.characteristics) {
            if (canonicalUUID(c.uuid) == uuid && service.empty()) service = canonicalUUID(s.uuid);
        }
    }
    r->onLinkEvent(identifier_, [r, uuid, service, value](SimulatedPeripheral& p, int session) {
        // The fault is counted when the event runs, so it hits notifications in the order of
        // delivery. A dropped one does not enter the statistics.
        if (p.faults.dropNextNotifications > 0) {
            --p.faults.dropNextNotifications;
            return;
        }
        ++r->stats_.notifications;
        if (auto events = r->eventsOf(session))
            events->onValue(p.identifier(), service, uuid, value, nullptr);
    });
    return true;
}

void SimulatedPeripheral::disconnect() {
    if (auto r = radio()) r->endLink(identifier_, makeCentralError(ErrorPeripheralDisconnected), true);
}

// ---- The session of one central

class SimulatedRadio::Session : public BackendSession {
  public:
    Session(std::shared_ptr<SimulatedRadio> radio, int id, std::weak_ptr<BackendEvents> events)
        : radio_(std::move(radio)), id_(id), events_(std::move(events)) {}

    ~Session() override {
        // Unregistered first, so that nothing set off by ending the links below can reach this
        // session through eventsOf().
        radio_->sessions_.erase(id_);
        // The identifiers are collected beforehand because endLink() erases from links_, which
        // must not happen while looping over it.
        std::vector<std::string> mine;
        for (auto& [pid, link] : radio_->links_) {
            if (link.session == id_) mine.push_back(pid);
        }
        for (auto& pid : mine) radio_->endLink(pid, nullptr, false);
        // A connection attempt already scheduled for one of these entries finds it gone and stops.
        std::erase_if(radio_->pending_, [this](const auto& entry) { return entry.second.session == id_; });
    }

    ManagerState state() const override { return radio_->adapterState_; }

    void startScan(const std::vector<std::string>& services, bool allowDuplicates) override {
        if (radio_->adapterState_ != ManagerState::PoweredOn) return;
        filter_.clear();
        for (const auto& s : services) filter_.push_back(canonicalUUID(s));
        duplicates_ = allowDuplicates;
        // Each scan starts afresh: peripherals reported in an earlier scan are reported again,
        // even without duplicates.
        seen_.clear();
        scanning_ = true;
        // Advertising loops end when nobody scans, so they are started again here. scanning_ must
        // already be set, because ensureAdvertising() does nothing without a scanning session.
        for (auto& [pid, p] : radio_->peripherals_) radio_->ensureAdvertising(pid);
    }

    void stopScan() override { scanning_ = false; }

    // Known means added to this radio; neither an advertisement nor a link is needed.
    bool knowsPeripheral(const std::string& peripheral) const override {
        return radio_->peripherals_.count(peripheral) != 0;
    }

    void connect(const std::string& peripheral) override {
        if (radio_->adapterState_ != ManagerState::PoweredOn) return;
        if (auto it = radio_->links_.find(peripheral);
            it != radio_->links_.end() && it->second.session == id_)
            return;
        // There is one waiting entry per peripheral, so a request from another session replaces
        // the earlier one. An attempt of zero means that no try is scheduled; setting it back to
        // zero also makes a try under way for the old entry stop at its attempt test.
        auto& pending = radio_->pending_[peripheral];
        if (pending.session == id_ && pending.attempt) return;
        pending = Pending{id_, 0};
        radio_->tryConnect(peripheral);
    }

    void cancelConnection(const std::string& peripheral) override {
        if (auto it = radio_->pending_.find(peripheral);
            it != radio_->pending_.end() && it->second.session == id_) {
            radio_->pending_.erase(it);
        }
        if (auto* link = radio_->link(peripheral); link && link->session == id_) {
            // This fault swallows the cancel: the link stays up and the central hears nothing.
            if (auto p = radio_->peripheral(peripheral); p && p->faults.ignoreNextCancels > 0) {
                --p->faults.ignoreNextCancels;
                return;
            }
            // The end is queued like any other link event, so requests made before the cancel are
            // carried out first. The null error tells the central that it asked for this.
            radio_->onLinkEvent(peripheral, [r = radio_.get(), peripheral](SimulatedPeripheral&, int) {
                r->endLink(peripheral, nullptr, true);
            });
        }
    }

    void discoverServices(const std::string& peripheral, const std::vector<std::string>& filter) override {
        if (!mine(peripheral)) return;
        // A raw radio pointer is enough here, because onLinkEvent() holds the radio while it runs
        // the step.
        radio_->onLinkEvent(peripheral, [r = radio_.get(), filter](SimulatedPeripheral& p, int session) {
            auto events = r->eventsOf(session);
            // link() is not null at this point: onLinkEvent() has just found the link and calls
            // the step straight away.
            if (r->link(p.identifier())->discoveryFails) {
                if (events)
                    events->onServicesDiscovered(p.identifier(), {}, makeATTError(ATTErrorUnlikelyError));
                return;
            }
            std::vector<std::string> found;
            for (const auto& s : p.services) {
                const auto uuid = canonicalUUID(s.uuid);
                if (filter.empty() || std::any_of(filter.begin(), filter.end(),
                                                  [&](const auto& f) { return sameUUID(f, uuid); })) {
                    found.push_back(uuid);
                }
            }
            if (events) events->onServicesDiscovered(p.identifier(), found, nullptr);
        });
    }

    void discoverCharacteristics(const std::string& peripheral, const std::string& service,
                                 const std::vector<std::string>& filter) override {
        if (!mine(peripheral)) return;
        radio_->onLinkEvent(
            peripheral, [r = radio_.get(), service, filter](SimulatedPeripheral& p, int session) {
                std::vector<CharacteristicInfo> found;
                ErrorPtr error;
                // An unknown service gives an error, while a known one in which nothing matches
                // the filter gives an empty list without an error.
                if (const auto* s = r->findService(p, service)) {
                    for (const auto& c : s->characteristics) {
                        const auto uuid = canonicalUUID(c.uuid);
                        if (filter.empty() || std::any_of(filter.begin(), filter.end(),
                                                          [&](const auto& f) { return sameUUID(f, uuid); })) {
                            found.push_back({uuid, c.properties});
                        }
                    }
                } else {
                    error = makeATTError(ATTErrorAttributeNotFound);
                }
                if (auto events = r->eventsOf(session)) {
                    events->onCharacteristicsDiscovered(p.identifier(), canonicalUUID(service), found, error);
                }
            });
    }

    void setNotify(const std::string& peripheral, const std::string& service,
                   const std::string& characteristic, bool enabled) override {
        if (!mine(peripheral)) return;
        radio_->onLinkEvent(peripheral, [r = radio_.get(), service, characteristic, enabled](
                                            SimulatedPeripheral& p, int session) {
            const auto* c = r->findCharacteristic(p, service, characteristic);
            ErrorPtr error;
            // Two refusals are told apart: a missing characteristic is not found, and one that can
            // neither notify nor indicate does not permit the write.
            if (!c || !(c->properties & (PropertyNotify | PropertyIndicate))) {
                error = makeATTError(c ? ATTErrorWriteNotPermitted : ATTErrorAttributeNotFound);
            } else {
                // The subscription is recorded before didSubscribe(), so a device that calls
                // notify() from there already counts as subscribed. That notification is queued as
                // a later event and follows the answer below.
                auto& subscribed = r->links_[p.identifier()].subscribed;
                if (enabled) {
                    subscribed.insert(canonicalUUID(characteristic));
                } else {
                    subscribed.erase(canonicalUUID(characteristic));
                }
                p.didSubscribe(canonicalUUID(service), canonicalUUID(characteristic), enabled);
            }
            if (auto events = r->eventsOf(session)) {
                // A refused request reports false, whether it asked to turn notifications on or
                // off.
                events->onNotifyStateChanged(p.identifier(), canonicalUUID(service),
                                             canonicalUUID(characteristic), enabled && !error, error);
            }
        });
    }

    void readValue(const std::string& peripheral, const std::string& service,
                   const std::string& characteristic) override {
        if (!mine(peripheral)) return;
        radio_->onLinkEvent(
            peripheral, [r = radio_.get(), service, characteristic](SimulatedPeripheral& p, int session) {
                std::optional<Bytes> value;
                ErrorPtr error;
                if (r->findCharacteristic(p, service, characteristic)) {
                    // An empty value is still an answer; only a missing one means silence.
                    value = p.valueForRead(canonicalUUID(service), canonicalUUID(characteristic));
                    if (!value) return;  // the device leaves the read unanswered
                } else {
                    error = makeATTError(ATTErrorAttributeNotFound);
                }
                if (auto events = r->eventsOf(session)) {
                    events->onValue(p.identifier(), canonicalUUID(service), canonicalUUID(characteristic),
                                    value.value_or(Bytes{}), error);
                }
            });
    }

    void writeValue(const std::string& peripheral, const std::string& service,
                    const std::string& characteristic, const Bytes& value, WriteType type) override {
        if (!mine(peripheral)) return;
        radio_->onLinkEvent(peripheral, [r = radio_.get(), service, characteristic, value, type](
                                            SimulatedPeripheral& p, int session) {
            ErrorPtr error;
            if (!r->findCharacteristic(p, service, characteristic)) {
                error = makeATTError(ATTErrorAttributeNotFound);
            } else if (p.faults.failNextWrites > 0) {
                --p.faults.failNextWrites;
                error = makeATTError(p.faults.writeErrorCode);
            } else {
                ++r->stats_.writes;
                // The device may refuse the value; the error it returns goes into the
                // confirmation.
                error = p.didWrite(canonicalUUID(service), canonicalUUID(characteristic), value);
            }
            // A write without response has taken effect or failed by now, and the central hears of
            // neither.
            if (type != WriteType::WithResponse) return;
            // Only successful writes use up this fault: the device has the data, and just the
            // confirmation is missing.
            if (!error && p.faults.withholdNextWriteResponses > 0) {
                --p.faults.withholdNextWriteResponses;
                return;
            }
            if (auto events = r->eventsOf(session)) {
                events->onWriteConfirmed(p.identifier(), canonicalUUID(service),
                                         canonicalUUID(characteristic), error);
            }
        });
    }

    // The distance is read when the event runs, so a move made after the request shows in the
    // answer.
    void readRSSI(const std::string& peripheral) override {
        if (!mine(peripheral)) return;
        radio_->onLinkEvent(peripheral, [r = radio_.get()](SimulatedPeripheral& p, int session) {
            if (auto events = r->eventsOf(session))
                events->onRSSI(p.identifier(), r->rssiAt(p.distance()), nullptr);
        });
    }

    std::size_t maximumWriteLength(const std::string&, WriteType) const override {
        return radio_->timing.maxWriteLength;
    }

    // Requests test this before queuing, so a session cannot act on a link that belongs to another
    // central.
    bool mine(const std::string& peripheral) const {
        auto it = radio_->links_.find(peripheral);
        return it != radio_->links_.end() && it->second.session == id_;
    }

    // The session shares ownership of the radio, so the radio lives at least as long as its
    // sessions. In return the radio keeps only plain session pointers, which the destructor above
    // removes.
    std::shared_ptr<SimulatedRadio> radio_;
    int id_;
    std::weak_ptr<BackendEvents> events_;
    bool scanning_ = false;
    bool duplicates_ = false;
    // Stored in canonical form, which lets advertise() compare with plain equality. An empty
    // filter accepts every advertisement.
    std::vector<std::string> filter_;
    // Identifiers already reported in the current scan; consulted only when duplicates are off.
    std::set<std::string> seen_;
};

// ---- SimulatedRadio

std::shared_ptr<SimulatedRadio> SimulatedRadio::shared() {
    return Registry::shared<SimulatedRadio>();
}

std::shared_ptr<SimulatedRadio> SimulatedRadio::create() {
    return std::shared_ptr<SimulatedRadio>(new SimulatedRadio());
}

SimulatedRadio::~SimulatedRadio() {
    for (auto& [id, p] : peripherals_) p->radio_.reset();
}

std::unique_ptr<BackendSession> SimulatedRadio::open(std::weak_ptr<BackendEvents> events) {
    // The number rises with each session, so a step scheduled for a closed session finds nothing
    // and cannot reach a newer one.
    const int id = nextSession_++;
    auto session = std::make_unique<Session>(shared_from_this(), id, std::move(events));
    sessions_[id] = session.get();
    // A new central learns the adapter's state shortly after it is made.
    if (withholdFirstReports_) return session;
    std::weak_ptr<SimulatedRadio> weak = weak_from_this();
    auto report = [weak, id] {
        auto r = weak.lock();
        if (!r) return;
        // The state is read when the report runs, so a change made in between is already included.
        if (auto events = r->eventsOf(id)) events->onStateChanged(r->adapterState_);
    };
    if (timing.stateReport > 0) {
        RunLoop::main().postAfter(RunLoop::kWorld, timing.stateReport, std::move(report));
    } else {
        // Posted even without a delay: the backend must not report from inside open(), when the
        // central has not yet stored the session.
        RunLoop::main().post(RunLoop::kWorld, std::move(report));
    }
    return session;
}

SimulatedRadio::Session* SimulatedRadio::session(int id) const {
    auto it = sessions_.find(id);
    return it == sessions_.end() ? nullptr : it->second;
}

// Null when the session is closed or its central has gone, so callers test the result before they
// report.
std::shared_ptr<BackendEvents> SimulatedRadio::eventsOf(int id) const {
    auto* s = session(id);
    return s ? s->events_.lock() : nullptr;
}

// Generation zero accepts whichever link is there; any other value must match. If link 5 has ended
// and the peripheral is connected again as link 8, a step queued for 5 gets null.
SimulatedRadio::Link* SimulatedRadio::link(const std::string& peripheral, std::uint64_t generation) {
    auto it = links_.find(peripheral);
    if (it == links_.end() || (generation && it->second.generation != generation)) return nullptr;
    return &it->second;
}

void SimulatedRadio::add(const std::shared_ptr<SimulatedPeripheral>& peripheral) {
    // The back pointer and the map entry come before peripheralChanged(), which finds the
    // peripheral by identifier to serve waiting connections and running scans.
    peripheral->radio_ = weak_from_this();
    peripherals_[peripheral->identifier()] = peripheral;
    peripheralChanged(*peripheral);
}

void SimulatedRadio::remove(const std::shared_ptr<SimulatedPeripheral>& peripheral) {
    if (!peripheral) return;
    // Ended while the peripheral is still in the map, so that endLink() finds it and calls
    // didDisconnect(). To the central this looks like a time-out.
    endLink(peripheral->identifier(), makeCentralError(ErrorConnectionTimeout), true);
    peripherals_.erase(peripheral->identifier());
    peripheral->radio_.reset();
}

std::shared_ptr<SimulatedPeripheral> SimulatedRadio::peripheral(const std::string& identifier) const {
    auto it = peripherals_.find(identifier);
    return it == peripherals_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<SimulatedPeripheral>> SimulatedRadio::peripherals() const {
    std::vector<std::shared_ptr<SimulatedPeripheral>> out;
    for (const auto& [identifier, peripheral] : peripherals_) out.push_back(peripheral);
    return out;
}

// The signal falls by 40 for each tenfold distance: 1 m gives -49, 2 m about -61 and 10 m -89. The
// floor of 0.1 m keeps the logarithm finite at zero and caps the result at -9.
int SimulatedRadio::rssiAt(double metres) const {
    return static_cast<int>(std::lround(-49.0 - 40.0 * std::log10(std::max(metres, 0.1))));
}

void SimulatedRadio::setAdapterState(ManagerState state) {
    // Withheld first reports come now, whether the state changed or not.
    const bool withheld = std::exchange(withholdFirstReports_, false);
    if (state == adapterState_ && !withheld) return;
    // Set before the links are ended, because endLink() leads to tryConnect(), which must already
    // see the adapter as it now is.
    adapterState_ = state;
    if (state != ManagerState::PoweredOn) {
        // The adapter takes every scan and link with it, without disconnection notices.
        for (auto& [id, s] : sessions_) s->scanning_ = false;
        std::vector<std::string> linked;
        for (auto& [pid, link] : links_) linked.push_back(pid);
        for (auto& pid : linked) endLink(pid, nullptr, false);
        pending_.clear();
    }
    std::weak_ptr<SimulatedRadio> weak = weak_from_this();
    // The state travels with the post, so two quick changes are both reported, in order.
    RunLoop::main().post(RunLoop::kWorld, [weak, state] {
        auto r = weak.lock();
        if (!r) return;
        // The numbers are copied because a central may open or close sessions from its callback. A
        // session closed during the loop gives null and is skipped.
        std::vector<int> ids;
        for (auto& [id, s] : r->sessions_) ids.push_back(id);
        for (int id : ids) {
            if (auto events = r->eventsOf(id)) events->onStateChanged(state);
        }
    });
}

// Queues one step on a link; without a link the step is dropped. Steps keep their order and lie at
// least one interval apart. With an interval of 30, a last event at 40 and the time at 100, the
// step runs at 130, and another queued at once runs at 160.
void SimulatedRadio::onLinkEvent(const std::string& peripheral,
                                 std::function<void(SimulatedPeripheral&, int session)> step) {
    auto* l = link(peripheral);
    if (!l) return;
    auto& loop = RunLoop::main();
    const Micros now = loop.now();
    const Micros when = std::max(now, l->lastEvent) + toMicros(timing.connectionInterval);
    l->lastEvent = when;
    std::weak_ptr<SimulatedRadio> weak = weak_from_this();
    // The generation ties the step to this very link, so it does not run on a later link to the
    // same peripheral.
    loop.scheduleAt(RunLoop::kWorld, when, [weak, peripheral, generation = l->generation, step = std::move(step)] {
        auto r = weak.lock();
        if (!r) return;
        auto* l = r->link(peripheral, generation);
        auto p = r->peripheral(peripheral);
        if (!l || !p) return;
        // A negative count is off, zero drops the link now and a positive one is the number of
        // events still allowed. With 2, two events run and the third ends the link and switches
        // the fault off.
        if (p->faults.dropLinkAfterEvents == 0) {
            p->faults.dropLinkAfterEvents = -1;
            r->endLink(peripheral, makeCentralError(ErrorConnectionTimeout), true);
            return;
        }
        if (p->faults.dropLinkAfterEvents > 0) --p->faults.dropLinkAfterEvents;
        // The step is not run: the request that led to this event is answered only by the
        // disconnection.
        if (l->endsAtFirstEvent) {
            r->endLink(peripheral, makeCentralError(ErrorPeripheralDisconnected), true);
            return;
        }
        step(*p, l->session);
    });
}

// Removes a link and tells the device at once, and the central later if asked. The entry goes
// before the device is told, so that didDisconnect() and the tryConnect() behind
// peripheralChanged() no longer find it, and a waiting connection can start.
void SimulatedRadio::endLink(const std::string& peripheral, ErrorPtr error, bool notifyCentral) {
    auto it = links_.find(peripheral);
    if (it == links_.end()) return;
    const int session = it->second.session;
    links_.erase(it);
    if (auto p = this->peripheral(peripheral)) {
        p->didDisconnect();
        peripheralChanged(*p);
    }
    // No notice is sent when the session is closing or the adapter is going down; in the second
    // case the state report tells the central.
    if (!notifyCentral) return;
    std::weak_ptr<SimulatedRadio> weak = weak_from_this();
    // Posted and not called, because endLink() may run inside a request, from where a backend must
    // not report.
    RunLoop::main().post(RunLoop::kWorld, [weak, peripheral, session, error] {
        auto r = weak.lock();
        if (!r) return;
        if (auto events = r->eventsOf(session)) events->onDisconnected(peripheral, error, false);
    });
}

void SimulatedRadio::dropLink(const std::shared_ptr<SimulatedPeripheral>& peripheral, int code) {
    if (peripheral) endLink(peripheral->identifier(), makeCentralError(code), true);
}

// Starts a try for a waiting connection that has none under way. It is called from connect() and
// again whenever the peripheral changes, so an unreachable peripheral simply leaves its request
// waiting.
void SimulatedRadio::tryConnect(const std::string& id) {
    auto pit = pending_.find(id);
    auto p = peripheral(id);
    if (pit == pending_.end() || pit->second.attempt || !p) return;
    if (adapterState_ != ManagerState::PoweredOn || links_.count(id) || !p->isAdvertising() || !inRange(*p) ||
        !p->advertisement.connectable) {
        return;  // stays pending until the peripheral can be reached
    }
    // The number marks this try. Cancelling removes the entry and a newer request resets the
    // number, so the scheduled step can tell that it is out of date.
    const std::uint64_t attempt = nextGeneration_++;
    pit->second.attempt = attempt;
    std::weak_ptr<SimulatedRadio> weak = weak_from_this();
    RunLoop::main().postAfter(RunLoop::kWorld, p->advertisingInterval + timing.connectionInterval, [weak, id, attempt] {
        auto r = weak.lock();
        if (!r) return;
        auto pit = r->pending_.find(id);
        auto p = r->peripheral(id);
        if (pit == r->pending_.end() || pit->second.attempt != attempt) return;
        const int session = pit->second.session;
        // Tested again, since the peripheral may have moved, linked or stopped advertising during
        // the wait. No new try is scheduled here; the next one comes from peripheralChanged() or
        // another connect().
        if (!p || r->adapterState_ != ManagerState::PoweredOn || r->links_.count(id) || !p->isAdvertising() ||
            !r->inRange(*p)) {
            pit->second.attempt = 0;  // try again when it can be reached
            return;
        }
        // The request is used up whether or not the connection succeeds, so after a failure the
        // central has to ask again.
        r->pending_.erase(pit);
        auto events = r->eventsOf(session);
        // Runs before the faults are read, so it can still set them for this connection.
        if (p->beforeLink) p->beforeLink();
        if (p->faults.failNextConnects > 0) {
            --p->faults.failNextConnects;
            if (events) events->onConnectFailed(id, makeCentralError(ErrorConnectionFailed));
            return;
        }
        // Each fault counts the links it spoils.
        const auto spoils = [](int& links) {
            if (links <= 0) return false;
            --links;
            return true;
        };
        // The last event is set to now, which puts the first step on the link one connection
        // interval from here.
        Link link{session, r->nextGeneration_++, RunLoop::main().now(), {}};
        // These counts are used up only by links that are really made; a connection failed above
        // leaves them as they are.
        link.discoveryFails = spoils(p->faults.failDiscoveryOnNextLinks);
        link.endsAtFirstEvent = spoils(p->faults.endNextLinksAtFirstEvent);
        // Stored before didConnect() and onConnected(), so that both can already use the link, for
        // example to queue a discovery.
        r->links_[id] = link;
        ++r->stats_.connections;
        p->didConnect();
        if (events) events->onConnected(id);
    });
}

// Brings links, waiting connections and advertising in line after the peripheral was added, moved,
// switched its advertising or lost its link.
void SimulatedRadio::peripheralChanged(SimulatedPeripheral& p) {
    const std::string id = p.identifier();
    if (links_.count(id) && !inRange(p)) {
        // Out of range: the link is lost once the supervision time-out has passed.
        std::weak_ptr<SimulatedRadio> weak = weak_from_this();
        // After the wait the link ends only if it is still the same one and the peripheral is out
        // of range at that moment; one that has come back keeps its link.
        const auto generation = links_[id].generation;
        RunLoop::main().postAfter(RunLoop::kWorld, timing.supervisionTimeout, [weak, id, generation] {
            auto r = weak.lock();
            auto p = r ? r->peripheral(id) : nullptr;
            if (!p || !r->link(id, generation) || r->inRange(*p)) return;
            r->endLink(id, makeCentralError(ErrorConnectionTimeout), true);
        });
    }
    tryConnect(id);
    ensureAdvertising(id);
}

bool SimulatedRadio::anyScanning() const {
    return std::any_of(sessions_.begin(), sessions_.end(), [](const auto& s) { return s.second->scanning_; });
}

void SimulatedRadio::ensureAdvertising(const std::string& id) {
    // The set holds the peripherals whose loop is running, so each has at most one, however many
    // sessions scan.
    if (advertisingLoops_.count(id) || !anyScanning()) return;
    auto p = peripheral(id);
    if (!p) return;
    advertisingLoops_.insert(id);
    std::weak_ptr<SimulatedRadio> weak = weak_from_this();
    // The first turn comes after half an interval and later ones after a whole one: with an
    // interval of 100, at 50, 150 and 250.
    RunLoop::main().postAfter(RunLoop::kWorld, p->advertisingInterval / 2, [weak, id] {
        if (auto r = weak.lock()) r->advertise(id);
    });
}

void SimulatedRadio::advertise(const std::string& id) {
    auto p = peripheral(id);
    if (!p || !anyScanning()) {
        // The mark has to go with the loop; otherwise ensureAdvertising() would take it for
        // running and not start it for the next scan.
        advertisingLoops_.erase(id);
        return;
    }
    // Being off the air does not end the loop. It keeps turning silently while a session scans, so
    // reports resume once the peripheral is back.
    const bool onAir = adapterState_ == ManagerState::PoweredOn && p->isAdvertising() && inRange(*p) &&
                       (!links_.count(id) || p->advertisesWhileConnected);
    if (onAir) {
        // The data and the session numbers are copied, because a central may change the peripheral
        // or close sessions from its callback. Each session is therefore looked up again below.
        const AdvertisementData data = p->advertisement;
        const int rssi = rssiAt(p->distance());
        std::vector<int> ids;
        for (auto& [sid, s] : sessions_) ids.push_back(sid);
        for (int sid : ids) {
            auto* s = session(sid);
            if (!s || !s->scanning_) continue;
            const bool wanted =
                s->filter_.empty() ||
                std::any_of(data.serviceUUIDs.begin(), data.serviceUUIDs.end(), [&](const std::string& uuid) {
                    return std::find(s->filter_.begin(), s->filter_.end(), canonicalUUID(uuid)) !=
                           s->filter_.end();
                });
            // The insertion is part of the test: with duplicates off, the first one succeeds and
            // the advertisement is reported, and a second fails and it is skipped. An unwanted
            // advertisement does not mark the peripheral as seen.
            if (!wanted || (!s->duplicates_ && !s->seen_.insert(id).second)) continue;
            ++stats_.advertisements;
            if (auto events = s->events_.lock()) events->onAdvertisement(id, data, rssi);
        }
    }
    std::weak_ptr<SimulatedRadio> weak = weak_from_this();
    RunLoop::main().postAfter(RunLoop::kWorld, p->advertisingInterval, [weak, id] {
        if (auto r = weak.lock()) r->advertise(id);
    });
}

// The result points into the peripheral's own list, so it holds only until that list changes; the
// callers use it within one step.
const SimulatedPeripheral::ServiceSpec* SimulatedRadio::findService(const SimulatedPeripheral& p,
                                                                    const std::string& uuid) const {
    for (const auto& s : p.services) {
        if (sameUUID(s.uuid, uuid)) return &s;
    }
    return nullptr;
}

// A missing service and a missing characteristic both give null, which is why callers answer both
// with the same not-found error.
const SimulatedPeripheral::CharacteristicSpec* SimulatedRadio::findCharacteristic(
    const SimulatedPeripheral& p, const std::string& service, const std::string& uuid) const {
    const auto* s = findService(p, service);
    if (!s) return nullptr;
    for (const auto& c : s->characteristics) {
        if (sameUUID(c.uuid, uuid)) return &c;
    }
    return nullptr;
}

}  // namespace platform::bt
