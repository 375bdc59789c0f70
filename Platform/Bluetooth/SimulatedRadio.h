#pragma once
// The simulated radio: the backend we ship. Simulated peripherals are hosted by it; they advertise,
// accept one connection at a time and serve a GATT table through the hooks of SimulatedPeripheral.
//
// Timing, all in the main run loop's clock:
// - a peripheral advertises every `advertisingInterval` seconds while a central scans (the first
//   advertisement half an interval after the scan starts);
// - a connection is set up one advertising interval plus one connection interval after it was asked
//   for, once the peripheral is advertising and in range;
// - on a link, every exchange (discovery, subscription, read, write, notification, signal strength)
//   takes one connection event; the events of a link follow each other one connection interval
//   (default 30 ms) apart, so a write is confirmed one interval after it was made;
// - signal strength falls with distance: -49 dBm at 1 m, 40 dB less per decade; beyond `range`
//   metres a peripheral is out of range (not seen, not connected; a link is lost after the
//   supervision time-out).
// Faults a test can inject: the adapter's state, distance and range, a link lost at once or after a
// number of link events, connection attempts that fail, links whose service discovery fails or that
// the device ends at once, writes that fail or are never confirmed, notifications that are lost and
// disconnections that never happen (SimulatedPeripheral::Faults).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Bluetooth/Backend.h"
#include "Platform/Foundation/Clock.h"

namespace platform::bt {

class SimulatedRadio;

class SimulatedPeripheral : public std::enable_shared_from_this<SimulatedPeripheral> {
  public:
    struct CharacteristicSpec {
        std::string uuid;
        std::uint32_t properties = 0;
    };
    struct ServiceSpec {
        std::string uuid;
        std::vector<CharacteristicSpec> characteristics;
    };
    struct Faults {
        int failNextConnects = 0;  // connection attempts answered with a failure
        int failNextWrites = 0;    // writes confirmed with `writeErrorCode` (attribute protocol domain)
        int writeErrorCode = ATTErrorUnlikelyError;
        int withholdNextWriteResponses = 0;  // writes that reach the device but are never confirmed
        int dropNextNotifications = 0;       // notifications lost on the air
        int dropLinkAfterEvents = -1;  // the link is lost (connection time-out) after that many more events
        // Disconnections asked for that the link never carries out: it stays up, and the central
        // waits for its end until the link is lost.
        int ignoreNextCancels = 0;
        // The next N links made: every service discovery answers with an error (the device's
        // attribute table cannot be read).
        int failDiscoveryOnNextLinks = 0;
        // The next N links made: the device ends the link at its first exchange, which is never
        // carried out (the central sees "disconnected by the peripheral").
        int endNextLinksAtFirstEvent = 0;
    };

    // A random identifier when none is given.
    explicit SimulatedPeripheral(std::string identifier = {});
    virtual ~SimulatedPeripheral() = default;

    const std::string& identifier() const { return identifier_; }

    AdvertisementData advertisement;
    std::vector<ServiceSpec> services;
    TimeInterval advertisingInterval = 0.1;
    bool advertisesWhileConnected = false;
    Faults faults;
    // Called as each link to the device is made, before its faults are read: a test can arm them
    // for that link.
    std::function<void()> beforeLink;

    double distance() const { return distance_; }
    void setDistance(double metres);
    bool isAdvertising() const { return advertising_; }
    void setAdvertising(bool on);

    // The device's side of its link.
    bool isConnected() const;
    bool isSubscribed(const std::string& characteristic) const;
    // Sends a notification on the next connection event; false when no central listens.
    bool notify(const std::string& characteristic, const Bytes& value);
    // Ends the link from the device (the central sees "disconnected by the peripheral").
    void disconnect();

    std::shared_ptr<SimulatedRadio> radio() const { return radio_.lock(); }

  protected:
    friend class SimulatedRadio;
    virtual void didConnect() {}
    virtual void didDisconnect() {}
    virtual void didSubscribe(const std::string& /*service*/, const std::string& /*characteristic*/,
                              bool /*on*/) {}
    // A write reached the device; an error refuses it.
    virtual ErrorPtr didWrite(const std::string& /*service*/, const std::string& /*characteristic*/,
                              const Bytes& /*value*/) {
        return nullptr;
    }
    // A read: the value, or nothing to leave the read unanswered.
    virtual std::optional<Bytes> valueForRead(const std::string& /*service*/,
                                              const std::string& /*characteristic*/) {
        return Bytes{};
    }

  private:
    std::string identifier_;
    double distance_ = 1.0;
    bool advertising_ = true;
    std::weak_ptr<SimulatedRadio> radio_;
};

class SimulatedRadio : public Backend, public std::enable_shared_from_this<SimulatedRadio> {
  public:
    // The phone's adapter and the air around it outlive the application; a central that goes takes
    // its links with it.
    static constexpr bool kOutlivesApplication = true;
    struct Timing {
        TimeInterval connectionInterval = 0.030;
        TimeInterval supervisionTimeout = 1.0;
        double range = 20.0;  // metres
        std::size_t maxWriteLength = 20;
        // How long a new central waits for the adapter's first state report (0: the next turn).
        TimeInterval stateReport = 0;
    };
    struct Stats {
        std::uint64_t advertisements = 0;
        std::uint64_t writes = 0;
        std::uint64_t notifications = 0;
        std::uint64_t connections = 0;
    };

    // The process's radio (the registry's single instance).
    static std::shared_ptr<SimulatedRadio> shared();
    static std::shared_ptr<SimulatedRadio> create();
    ~SimulatedRadio() override;

    Timing timing;
    const Stats& stats() const { return stats_; }

    void add(const std::shared_ptr<SimulatedPeripheral>& peripheral);
    void remove(const std::shared_ptr<SimulatedPeripheral>& peripheral);
    std::shared_ptr<SimulatedPeripheral> peripheral(const std::string& identifier) const;
    // Every peripheral added, by identifier.
    std::vector<std::shared_ptr<SimulatedPeripheral>> peripherals() const;

    ManagerState adapterState() const { return adapterState_; }
    // Every central hears the new state; leaving "powered on" ends every scan and link at once.
    void setAdapterState(ManagerState state);
    // Tests and the demo: an adapter that hangs as a central starts: a central made from now on never
    // hears the first report of the adapter's state (a slow one instead: timing.stateReport), until
    // setAdapterState, even to the state the adapter holds, ends this and reports the state to every
    // central.
    void withholdFirstStateReports() { withholdFirstReports_ = true; }
    bool withholdsFirstStateReports() const { return withholdFirstReports_; }

    // Loses the link of the peripheral now (the central sees the error code).
    void dropLink(const std::shared_ptr<SimulatedPeripheral>& peripheral, int code = ErrorConnectionTimeout);

    int rssiAt(double metres) const;
    bool inRange(const SimulatedPeripheral& peripheral) const {
        return peripheral.distance() <= timing.range;
    }

    std::unique_ptr<BackendSession> open(std::weak_ptr<BackendEvents> events) override;

  private:
    friend class SimulatedPeripheral;
    class Session;
    struct Link {
        int session = 0;
        std::uint64_t generation = 0;
        Micros lastEvent = 0;
        std::set<std::string> subscribed;  // characteristic UUIDs
        // The faults it was made with (Faults::failDiscoveryOnNextLinks, endNextLinksAtFirstEvent).
        bool discoveryFails = false;
        bool endsAtFirstEvent = false;
    };
    struct Pending {
        int session = 0;
        std::uint64_t attempt = 0;  // non-zero while a set-up is under way
    };
    SimulatedRadio() = default;

    Session* session(int id) const;
    std::shared_ptr<BackendEvents> eventsOf(int session) const;
    Link* link(const std::string& peripheral, std::uint64_t generation = 0);
    // Runs `step` on the link's next connection event, unless the link is gone by then.
    void onLinkEvent(const std::string& peripheral,
                     std::function<void(SimulatedPeripheral&, int session)> step);
    void endLink(const std::string& peripheral, ErrorPtr error, bool notifyCentral);
    void tryConnect(const std::string& peripheral);
    void peripheralChanged(SimulatedPeripheral& peripheral);
    void ensureAdvertising(const std::string& peripheral);
    void advertise(const std::string& peripheral);
    bool anyScanning() const;
    const SimulatedPeripheral::ServiceSpec* findService(const SimulatedPeripheral& p,
                                                        const std::string& uuid) const;
    const SimulatedPeripheral::CharacteristicSpec* findCharacteristic(const SimulatedPeripheral& p,
                                                                      const std::string& service,
                                                                      const std::string& uuid) const;

    ManagerState adapterState_ = ManagerState::PoweredOn;
    bool withholdFirstReports_ = false;
    std::map<std::string, std::shared_ptr<SimulatedPeripheral>> peripherals_;
    std::map<int, Session*> sessions_;
    std::map<std::string, Link> links_;
    std::map<std::string, Pending> pending_;
    std::set<std::string> advertisingLoops_;
    int nextSession_ = 1;
    std::uint64_t nextGeneration_ = 1;
    Stats stats_;
};

}  // namespace platform::bt
