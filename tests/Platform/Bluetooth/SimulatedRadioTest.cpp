/*
 * Drives the simulated Bluetooth radio through the central layer and checks which reports come
 * back, in what order and at what time on the run loop's clock. An echoing device sits at one end,
 * a recording delegate at the other, and the fixture joins them once the adapter reports that it
 * is powered on. Requests such as connecting, discovering or writing are completed as the loop
 * runs, so tests start them, run the loop and then read the recorder. Setting up a link goes in a
 * fixed order, connect, services, characteristics, subscribe, as each step works on what the one
 * before it produced. Faults are counters on the device, set before the operation they are to
 * spoil.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "Platform/Bluetooth/CentralManager.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "tests/support/LockAppTest.h"

using namespace platform;
using namespace platform::bt;

namespace {

// Answers every write to FFF2 with a notification of the same bytes on FFF1.
class EchoPeripheral : public SimulatedPeripheral {
  public:
    EchoPeripheral() {
        advertisement.localName = "echo";
        advertisement.serviceUUIDs = {"180A", "6958"};
        advertisement.manufacturerData = Bytes{7, 0, 0, 10};
        // The order matters: the fixture takes FFF1 as the first characteristic and FFF2 as the
        // second, by index.
        services = {{"FFF0", {{"FFF1", PropertyNotify | PropertyRead}, {"FFF2", PropertyWrite}}}};
    }
    // Writes that reached the device, in order and whichever characteristic they were for. A test
    // finding this empty knows that the write was lost on the way.
    std::vector<Bytes> written;
    // An empty optional means that the device leaves the read unanswered, which is different from
    // answering with no bytes.
    std::optional<Bytes> readAnswer = Bytes{0x01};
    int connects = 0, disconnects = 0;

  protected:
    void didConnect() override { ++connects; }
    void didDisconnect() override { ++disconnects; }
    // The value is recorded before the characteristic is looked at. The echo is requested while
    // the write is still being handled, so it joins the link's queue behind whatever is already
    // waiting; returning null accepts the write.
    ErrorPtr didWrite(const std::string&, const std::string& c, const Bytes& value) override {
        written.push_back(value);
        if (c == "FFF2") notify("FFF1", value);
        return nullptr;
    }
    std::optional<Bytes> valueForRead(const std::string&, const std::string&) override { return readAnswer; }
};

// Records what the central layer reports, with the time of each report.
struct Recorder : CentralManagerDelegate, PeripheralDelegate {
    // The events, times and errors grow together in note(), so one index reads all three. That
    // holds only while they are cleared together; after clearing the events alone, use just the
    // newest error and not timeOf().
    std::vector<std::string> events;
    std::vector<Micros> times;
    // Advertisements are kept apart from the events, so a scan does not disturb tests that compare
    // the whole event list.
    std::vector<std::pair<AdvertisementData, int>> adverts;
    std::vector<Bytes> values;
    std::vector<ErrorPtr> errors;
    // The device last discovered by a scan; null in tests that connect by identifier without
    // scanning.
    PeripheralPtr peripheral;
    void note(const std::string& e, ErrorPtr error = nullptr) {
        events.push_back(e);
        times.push_back(RunLoop::main().now());
        errors.push_back(error);
    }
    void centralManagerDidUpdateState(CentralManager& c) override {
        // States are recorded by number: "state:0" is unknown, "state:4" powered off and "state:5"
        // powered on.
        note("state:" + std::to_string(static_cast<int>(c.state())));
    }
    void centralManagerDidDiscover(CentralManager&, const PeripheralPtr& p, const AdvertisementData& d,
                                   int rssi) override {
        peripheral = p;
        adverts.emplace_back(d, rssi);
    }
    void centralManagerDidConnect(CentralManager&, const PeripheralPtr&) override { note("connected"); }
    void centralManagerDidFailToConnect(CentralManager&, const PeripheralPtr&, ErrorPtr e) override {
        note("failed", e);
    }
    void centralManagerDidDisconnect(CentralManager&, const PeripheralPtr&, ErrorPtr e) override {
        note("disconnected", e);
    }
    void peripheralDidDiscoverServices(const PeripheralPtr&, ErrorPtr e) override { note("services", e); }
    void peripheralDidDiscoverCharacteristics(const PeripheralPtr&, const ServicePtr&, ErrorPtr e) override {
        note("characteristics", e);
    }
    void peripheralDidUpdateNotificationState(const PeripheralPtr&, const CharacteristicPtr& c,
                                              ErrorPtr e) override {
        note(std::string("notify:") + (c->isNotifying() ? "on" : "off"), e);
    }
    void peripheralDidUpdateValue(const PeripheralPtr&, const CharacteristicPtr& c, ErrorPtr e) override {
        // Answers to reads and notifications arrive through this same callback, so both are
        // recorded as "value:" and the characteristic's UUID.
        note("value:" + c->uuid(), e);
        values.push_back(c->value().value_or(Bytes{}));
    }
    void peripheralDidWriteValue(const PeripheralPtr&, const CharacteristicPtr&, ErrorPtr e) override {
        note("written", e);
    }
    void peripheralDidReadRSSI(const PeripheralPtr&, int rssi, ErrorPtr e) override {
        note("rssi:" + std::to_string(rssi), e);
    }
    // Looks through everything since the events were last cleared. A wait on a name that is still
    // recorded from an earlier step ends at once, so clear the events before waiting for the same
    // one again.
    bool saw(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    // The time of the first event of that name, or -1 when there is none; later ones of the same
    // name are not seen.
    Micros timeOf(const std::string& e) const {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == e) return times[i];
        return -1;
    }
};

class SimulatedRadioTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        radio = SimulatedRadio::shared();
        lock = std::make_shared<EchoPeripheral>();
        radio->add(lock);
        recorder = std::make_shared<Recorder>();
        central = CentralManager::create(recorder);
        // Work on the adapter has to wait for this report: a scan asked for while it is off does
        // not start. The report also leaves "state:5" as the recorder's first event.
        ASSERT_TRUE(runUntil([&] { return central->state() == ManagerState::PoweredOn; }, 1));
    }

    // Connects and sets the FFF0 profile up; returns the notify and the write characteristic.
    std::pair<CharacteristicPtr, CharacteristicPtr> connectAndSubscribe() {
        // The device is looked up by identifier, so no scan is needed. The delegate is set before
        // connecting so that the discovery reports have somewhere to go.
        auto p = Peripheral::forIdentifier(lock->identifier());
        p->setDelegate(recorder);
        central->connect(p);
        // These are EXPECT checks because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(runUntil([&] { return recorder->saw("connected"); }, 5));
        p->discoverServices({"FFF0"});
        EXPECT_TRUE(runUntil([&] { return recorder->saw("services"); }, 5));
        // The empty list sets no filter, so both characteristics of the service are found.
        p->discoverCharacteristics({}, p->services().at(0));
        EXPECT_TRUE(runUntil([&] { return recorder->saw("characteristics"); }, 5));
        auto& chars = p->services().at(0)->characteristics();
        auto notifyC = chars.at(0), writeC = chars.at(1);
        p->setNotifyValue(true, notifyC);
        EXPECT_TRUE(runUntil([&] { return recorder->saw("notify:on"); }, 5));
        return {notifyC, writeC};
    }

    std::shared_ptr<SimulatedRadio> radio;
    std::shared_ptr<EchoPeripheral> lock;
    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<CentralManager> central;
};

}  // namespace

// A UUID built on the Bluetooth base keeps only its leading part: four digits when the upper half
// is zero, otherwise all eight, as in 12345678. Any other UUID stays whole and is just put in
// upper case.
TEST(CanonicalUUID, ShortensBaseUUIDsAndUppercases) {
    EXPECT_EQ(canonicalUUID("fff0"), "FFF0");
    EXPECT_EQ(canonicalUUID("0000fff0-0000-1000-8000-00805f9b34fb"), "FFF0");
    EXPECT_EQ(canonicalUUID("12345678-0000-1000-8000-00805F9B34FB"), "12345678");
    EXPECT_EQ(canonicalUUID("6e400001-b5a3-f393-e0a9-e50e24dcca9e"), "6E400001-B5A3-F393-E0A9-E50E24DCCA9E");
}

TEST_F(SimulatedRadioTest, ScanWithDuplicatesDeliversEveryAdvertisementWithItsData) {
    central->scanForPeripherals({"6958"}, true);
    runFor(1.0);
    // Every 100 ms from 50 ms on.
    ASSERT_EQ(recorder->adverts.size(), 10u);
    // The device lists 180A before 6958, so the scan filter matches a service anywhere in the
    // advertised list, and the data arrives with the full list.
    const auto& [data, rssi] = recorder->adverts.front();
    EXPECT_EQ(data.serviceUUIDs, (std::vector<std::string>{"180A", "6958"}));
    EXPECT_EQ(*data.manufacturerData, (Bytes{7, 0, 0, 10}));
    // The strength at a distance of 1, where the logarithm in the distance formula is zero.
    EXPECT_EQ(rssi, -49);
    EXPECT_EQ(recorder->peripheral->identifier(), lock->identifier());
    EXPECT_EQ(recorder->peripheral->name(), "echo");
    EXPECT_TRUE(central->isScanning());
    central->stopScan();
    runFor(1.0);
    EXPECT_EQ(recorder->adverts.size(), 10u);
}

TEST_F(SimulatedRadioTest, ScanWithoutDuplicatesOrForAnotherService) {
    central->scanForPeripherals({"6958"}, false);
    runFor(1.0);
    // Ten advertisements went out in this second, as in the test with duplicates; without them the
    // device is reported once.
    EXPECT_EQ(recorder->adverts.size(), 1u);
    central->scanForPeripherals({"FFE0"}, true);
    runFor(1.0);
    // The new scan takes the place of the old one and its filter does not match, so the count
    // stays at 1.
    EXPECT_EQ(recorder->adverts.size(), 1u);
}

TEST_F(SimulatedRadioTest, SignalStrengthFallsWithDistanceAndRangeEndsIt) {
    central->scanForPeripherals({}, true);
    for (double d : {1.0, 3.16, 10.0, 25.0}) {
        lock->setDistance(d);
        // Cleared after the move, so that what is collected was received at the new distance. The
        // 0.3 s that follow hold about three advertising intervals.
        recorder->adverts.clear();
        runFor(0.3);
        if (d > radio->timing.range) {
            EXPECT_TRUE(recorder->adverts.empty());
        } else {
            ASSERT_FALSE(recorder->adverts.empty());
            // The strength drops by 40 for each tenfold distance: -49 at 1, -69 at 3.16 (40 x
            // 0.4997 is just under 20) and -89 at 10.
            EXPECT_EQ(recorder->adverts.back().second,
                      static_cast<int>(std::lround(-49 - 40 * std::log10(d))));
        }
    }
}

TEST_F(SimulatedRadioTest, AdapterStatesReachEveryCentralAndPowerOffEndsLinksWithoutNotice) {
    connectAndSubscribe();
    auto p = recorder->peripheral ? recorder->peripheral : Peripheral::forIdentifier(lock->identifier());
    radio->setAdapterState(ManagerState::PoweredOff);
    runFor(0.1);
    EXPECT_EQ(central->state(), ManagerState::PoweredOff);
    EXPECT_EQ(Peripheral::forIdentifier(lock->identifier())->state(), PeripheralState::Disconnected);
    // The central's side gets no disconnect report when the adapter goes off, so the peripheral's
    // state has to be read; the device's own side does learn of the end, once.
    EXPECT_FALSE(recorder->saw("disconnected"));
    EXPECT_EQ(lock->disconnects, 1);
    central->scanForPeripherals({"6958"}, true);
    // A scan asked for while the adapter is off is not kept as running.
    EXPECT_FALSE(central->isScanning());

    auto second = std::make_shared<Recorder>();
    auto other = CentralManager::create(second);
    // A new central knows nothing until its first report has been delivered by the loop, even
    // though the adapter's state is already set.
    EXPECT_EQ(other->state(), ManagerState::Unknown);
    runFor(0.01);
    EXPECT_EQ(second->events, std::vector<std::string>{"state:4"});
    radio->setAdapterState(ManagerState::PoweredOn);
    runFor(0.01);
    EXPECT_EQ(second->events.back(), "state:5");
    // The one change of state reached both centrals, the older one included.
    EXPECT_EQ(recorder->events.back(), "state:5");

    // A first report of "unknown" is a report too, told apart from none by hasReportedState.
    radio->setAdapterState(ManagerState::Unknown);
    auto third = std::make_shared<Recorder>();
    auto unknown = CentralManager::create(third);
    EXPECT_FALSE(unknown->hasReportedState());
    runFor(0.01);
    EXPECT_EQ(third->events, std::vector<std::string>{"state:0"});
    EXPECT_TRUE(unknown->hasReportedState());
    EXPECT_EQ(unknown->state(), ManagerState::Unknown);
}

// An adapter that withholds its first report: a central made then hears none, however long it waits,
// while one that heard its state before keeps it; the state set again (even to the one it holds) ends
// the silence and reaches both. A slow report comes after timing.stateReport.
TEST_F(SimulatedRadioTest, AWithheldFirstReportComesOnlyOnceTheStateIsSetAgain) {
    // This affects centrals made from here on; the fixture's own central had its report during
    // SetUp.
    radio->withholdFirstStateReports();
    EXPECT_TRUE(radio->withholdsFirstStateReports());
    auto silent = std::make_shared<Recorder>();
    auto waiting = CentralManager::create(silent);
    runFor(60);
    EXPECT_TRUE(silent->events.empty());
    EXPECT_FALSE(waiting->hasReportedState());
    EXPECT_TRUE(central->hasReportedState());
    // The number of events is compared rather than the last event, since a repeated "state:5"
    // would look the same.
    const auto heard = recorder->events.size();
    radio->setAdapterState(ManagerState::PoweredOn);
    EXPECT_FALSE(radio->withholdsFirstStateReports());
    runFor(0.01);
    EXPECT_EQ(silent->events, std::vector<std::string>{"state:5"});
    EXPECT_EQ(recorder->events.size(), heard) << "a central that heard the state hears nothing new";

    // Set before the central is made, so that its first report is the slow one. Running 1.9 s and
    // then 0.2 s puts the expected 2 s between the two checks.
    radio->timing.stateReport = 2;
    auto slow = std::make_shared<Recorder>();
    auto late = CentralManager::create(slow);
    runFor(1.9);
    EXPECT_TRUE(slow->events.empty());
    runFor(0.2);
    EXPECT_EQ(slow->events, std::vector<std::string>{"state:5"});
}

TEST_F(SimulatedRadioTest, ConnectAndGattExchangeFollowTheConnectionInterval) {
    const Micros start = loop().now();
    auto [notifyC, writeC] = connectAndSubscribe();
    // Connection after one advertising interval and one connection interval.
    EXPECT_EQ(recorder->timeOf("connected") - start, toMicros(0.13));
    // 0.03 s is one connection interval; the 0.13 s above is the 0.1 s between advertisements plus
    // one such interval.
    EXPECT_EQ(recorder->timeOf("services") - recorder->timeOf("connected"), toMicros(0.03));
    auto p = Peripheral::forIdentifier(lock->identifier());
    EXPECT_EQ(p->state(), PeripheralState::Connected);
    EXPECT_TRUE(notifyC->isNotifying());
    // The device listed "FFF1"; asking in lower case shows that UUIDs are compared in their
    // canonical form.
    EXPECT_TRUE(lock->isSubscribed("fff1"));

    p->readValue(notifyC);
    ASSERT_TRUE(runUntil([&] { return recorder->saw("value:FFF1"); }, 1));
    EXPECT_EQ(recorder->values.back(), Bytes{0x01});

    const Micros w0 = loop().now();
    p->writeValue(Bytes{1, 2, 3}, writeC, WriteType::WithResponse);
    p->writeValue(Bytes{4}, writeC, WriteType::WithResponse);
    runFor(1);
    // Two writes, each confirmed one event later; the echoes follow on the next events.
    std::vector<Micros> writtenAt, valueAt;
    for (size_t i = 0; i < recorder->events.size(); ++i) {
        // Drops what came before the writes, above all the value from the read just made, which
        // has the same event name as the echoes.
        if (recorder->times[i] <= w0) continue;
        if (recorder->events[i] == "written") writtenAt.push_back(recorder->times[i] - w0);
        if (recorder->events[i] == "value:FFF1") valueAt.push_back(recorder->times[i] - w0);
    }
    // One queued operation goes out every 30,000 microseconds. Both writes were queued together
    // and take 30 and 60 ms; the first echo was queued behind the second write, so the echoes come
    // at 90 and 120 ms.
    EXPECT_EQ(writtenAt, (std::vector<Micros>{30000, 60000}));
    EXPECT_EQ(valueAt, (std::vector<Micros>{90000, 120000}));
    EXPECT_EQ(lock->written, (std::vector<Bytes>{{1, 2, 3}, {4}}));
    EXPECT_EQ(recorder->values.back(), Bytes{4});

    p->readRSSI();
    EXPECT_TRUE(runUntil([&] { return recorder->saw("rssi:-49"); }, 1));
}

TEST_F(SimulatedRadioTest, CancelEndsALinkWithANoticeAndAPendingOneWithout) {
    connectAndSubscribe();
    auto p = Peripheral::forIdentifier(lock->identifier());
    central->cancelPeripheralConnection(p);
    // The state changes at once, while the disconnect report comes later from the loop.
    EXPECT_EQ(p->state(), PeripheralState::Disconnecting);
    ASSERT_TRUE(runUntil([&] { return recorder->saw("disconnected"); }, 1));
    // A disconnect the central asked for carries no error; that is how it is told from a lost
    // link.
    EXPECT_EQ(recorder->errors.back(), nullptr);
    EXPECT_EQ(p->state(), PeripheralState::Disconnected);
    // The services go with the link, so a later connection has to discover them again.
    EXPECT_TRUE(p->services().empty());

    // Out of range, so the next attempt stays pending and can be cancelled before a link exists.
    lock->setDistance(50);
    recorder->events.clear();
    central->connect(p);
    EXPECT_EQ(p->state(), PeripheralState::Connecting);
    runFor(2);
    central->cancelPeripheralConnection(p);
    EXPECT_EQ(p->state(), PeripheralState::Disconnected);
    // Back in range the device could be reached, so the empty event list shows that the cancelled
    // attempt is really gone and not just waiting.
    lock->setDistance(1);
    runFor(2);
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(SimulatedRadioTest, OutOfRangeConnectWaitsAndALinkIsLostAfterTheSupervisionTimeout) {
    lock->setDistance(40);
    auto p = Peripheral::forIdentifier(lock->identifier());
    p->setDelegate(recorder);
    central->connect(p);
    // An attempt does not time out by itself: after 10 s there is still no connection, yet the
    // same attempt succeeds once the device comes near.
    runFor(10);
    EXPECT_FALSE(recorder->saw("connected"));
    lock->setDistance(2);
    ASSERT_TRUE(runUntil([&] { return recorder->saw("connected"); }, 1));

    const Micros gone = loop().now();
    lock->setDistance(40);
    ASSERT_TRUE(runUntil([&] { return recorder->saw("disconnected"); }, 5));
    // The loss is noticed only after the full supervision timeout, counted from the moment the
    // device left the range.
    EXPECT_EQ(recorder->timeOf("disconnected") - gone, toMicros(radio->timing.supervisionTimeout));
    EXPECT_EQ(recorder->errors.back()->code, ErrorConnectionTimeout);
}

TEST_F(SimulatedRadioTest, LinkFaults) {
    auto [notifyC, writeC] = connectAndSubscribe();
    auto p = Peripheral::forIdentifier(lock->identifier());

    // A write that fails never reaches the device.
    lock->faults.failNextWrites = 1;
    p->writeValue(Bytes{9}, writeC, WriteType::WithResponse);
    ASSERT_TRUE(runUntil([&] { return recorder->saw("written"); }, 1));
    EXPECT_EQ(recorder->errors.back()->code, ATTErrorUnlikelyError);
    // Read together with the error above: the central is told of the failure and the device saw
    // nothing.
    EXPECT_TRUE(lock->written.empty());

    // A write that reaches the device but is never confirmed.
    lock->faults.withholdNextWriteResponses = 1;
    recorder->events.clear();
    p->writeValue(Bytes{5}, writeC, WriteType::WithResponse);
    runFor(1);
    EXPECT_EQ(lock->written.size(), 1u);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"value:FFF1"});  // only the echo
    lock->written.clear();
    recorder->events.clear();

    // A notification that never comes.
    lock->faults.dropNextNotifications = 1;
    p->writeValue(Bytes{8}, writeC, WriteType::WithResponse);
    runFor(1);
    EXPECT_FALSE(recorder->saw("value:FFF1"));
    // The write itself went through; what was lost is the echo.
    EXPECT_EQ(lock->written.size(), 1u);

    // A read the device leaves unanswered.
    lock->readAnswer.reset();
    p->readValue(notifyC);
    runFor(1);
    EXPECT_FALSE(recorder->saw("value:FFF1"));

    // The link lost after two more events: the write is confirmed, its echo never arrives.
    lock->faults.dropLinkAfterEvents = 1;
    // Both lists are cleared so that the comparisons below see just this write and the end of its
    // link.
    recorder->events.clear();
    recorder->errors.clear();
    p->writeValue(Bytes{7}, writeC, WriteType::WithResponse);
    runFor(1);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"written", "disconnected"}));
    EXPECT_EQ(recorder->errors.back()->code, ErrorConnectionTimeout);
    // The state is settled before the next write is tried, which needs a link that is known to be
    // gone.
    EXPECT_EQ(p->state(), PeripheralState::Disconnected);
    p->writeValue(Bytes{6}, writeC, WriteType::WithResponse);  // not connected: nothing happens
    runFor(1);
    EXPECT_EQ(recorder->events.size(), 2u);

    // A disconnection that never happens: the link stays up until it is lost.
    connectAndSubscribe();
    // Set after the new link is up, so that the cancel below is the one it applies to.
    lock->faults.ignoreNextCancels = 1;
    recorder->events.clear();
    central->cancelPeripheralConnection(p);
    runFor(5);
    // The central has asked and waits, while the device still counts itself connected.
    EXPECT_EQ(p->state(), PeripheralState::Disconnecting);
    EXPECT_TRUE(lock->isConnected());
    EXPECT_TRUE(recorder->events.empty());
    // The radio breaks the link itself, which ends the wait of the ignored cancel.
    radio->dropLink(lock);
    ASSERT_TRUE(runUntil([&] { return recorder->saw("disconnected"); }, 1));
    EXPECT_EQ(p->state(), PeripheralState::Disconnected);
    // The fault was used up by the one cancel, so a later one would work normally.
    EXPECT_EQ(lock->faults.ignoreNextCancels, 0);
}

TEST_F(SimulatedRadioTest, DeviceEndsTheLinkAndConnectionAttemptsFail) {
    connectAndSubscribe();
    lock->disconnect();
    ASSERT_TRUE(runUntil([&] { return recorder->saw("disconnected"); }, 1));
    // The error names who ended the link: this code for the device itself, ErrorConnectionTimeout
    // for a link that was lost.
    EXPECT_EQ(recorder->errors.back()->code, ErrorPeripheralDisconnected);

    lock->faults.failNextConnects = 1;
    central->connect(Peripheral::forIdentifier(lock->identifier()));
    // A refused attempt is reported as a failure to connect and not as a disconnect, since there
    // was no link to end.
    ASSERT_TRUE(runUntil([&] { return recorder->saw("failed"); }, 1));
    EXPECT_EQ(recorder->errors.back()->code, ErrorConnectionFailed);
}

// A link made while a fault counts links down is spoiled for its whole life; the link after it is not.
TEST_F(SimulatedRadioTest, FaultsSpoilTheNextLinksMade) {
    auto p = Peripheral::forIdentifier(lock->identifier());
    p->setDelegate(recorder);
    // Both lists are cleared first, so what a test sees afterwards belongs to the link being made
    // and not to the one before it.
    const auto linkUp = [&] {
        recorder->events.clear();
        recorder->errors.clear();
        central->connect(p);
        return runUntil([&] { return recorder->saw("connected"); }, 5);
    };
    // Waits for the peripheral's state rather than the event, so it does not depend on what the
    // recorder holds.
    const auto endLink = [&] {
        central->cancelPeripheralConnection(p);
        return runUntil([&] { return p->state() == PeripheralState::Disconnected; }, 5);
    };

    lock->faults.failDiscoveryOnNextLinks = 1;
    ASSERT_TRUE(linkUp());
    // The second discovery fails like the first, which shows that the fault belongs to the link
    // and is not used up by one request.
    for (int twice = 0; twice < 2; ++twice) {
        // Without this the second pass would find the "services" event of the first and not wait
        // for its own.
        recorder->events.clear();
        p->discoverServices({});
        ASSERT_TRUE(runUntil([&] { return recorder->saw("services"); }, 1));
        ASSERT_TRUE(recorder->errors.back());
        EXPECT_EQ(recorder->errors.back()->code, ATTErrorUnlikelyError);
        EXPECT_TRUE(p->services().empty());
    }
    ASSERT_TRUE(endLink());
    ASSERT_TRUE(linkUp());
    p->discoverServices({});
    ASSERT_TRUE(runUntil([&] { return recorder->saw("services"); }, 1));
    EXPECT_FALSE(recorder->errors.back());
    // The count of 1 was used up by the first link, so this one finds the device's single service,
    // FFF0.
    EXPECT_EQ(p->services().size(), 1u);
    ASSERT_TRUE(endLink());

    lock->faults.endNextLinksAtFirstEvent = 1;
    ASSERT_TRUE(linkUp());
    // Discovery is the first event on this link, so the link ends in its place and no services
    // report comes.
    p->discoverServices({});
    ASSERT_TRUE(runUntil([&] { return recorder->saw("disconnected"); }, 1));
    EXPECT_FALSE(recorder->saw("services"));
    EXPECT_EQ(recorder->errors.back()->code, ErrorPeripheralDisconnected);
    ASSERT_TRUE(linkUp());
    p->discoverServices({});
    ASSERT_TRUE(runUntil([&] { return recorder->saw("services"); }, 1));
    // linkUp() cleared the events, so a disconnect found here could only be this link's.
    EXPECT_FALSE(recorder->saw("disconnected"));
}

TEST_F(SimulatedRadioTest, RetrieveKnowsHostedPeripheralsOnlyAndDroppedCentralEndsItsLinks) {
    // The identifier the radio does not host is left out of the result rather than returned as an
    // empty entry.
    auto found = central->retrievePeripherals({"00000000-0000-0000-0000-000000000000", lock->identifier()});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], Peripheral::forIdentifier(lock->identifier()));
    connectAndSubscribe();
    // This gives up the fixture's central while its link is up. The checks follow without running
    // the loop, so the link must end during the destruction itself.
    central.reset();
    EXPECT_FALSE(lock->isConnected());
    EXPECT_EQ(found[0]->state(), PeripheralState::Disconnected);
}

// What the backend reports stays behind the central's interface.
static_assert(!std::is_convertible_v<CentralManager*, BackendEvents*>);

// The backend's handle on a central lives exactly as long as the central: a report under way keeps
// it alive, and once it is gone the handle is expired rather than dangling.
TEST_F(SimulatedRadioTest, TheBackendsHandleOnACentralSharesTheCentralsLifetime) {
    // A backend that passes everything on to the simulated radio and keeps a copy of the weak
    // handle the central gave it, so the test can report to the central as a backend would.
    struct Tap : Backend {
        std::shared_ptr<Backend> radio = SimulatedRadio::shared();
        std::weak_ptr<BackendEvents> events;
        std::unique_ptr<BackendSession> open(std::weak_ptr<BackendEvents> e) override {
            events = e;
            return radio->open(std::move(e));
        }
    };
    auto tap = std::make_shared<Tap>();
    auto second = std::make_shared<Recorder>();
    auto other = CentralManager::create(second, tap);
    ASSERT_TRUE(runUntil([&] { return other->state() == ManagerState::PoweredOn; }, 1));
    std::weak_ptr<CentralManager> watched = other;
    // Taking a strong reference from the handle is what a backend does while it delivers a report.
    auto report = tap->events.lock();
    ASSERT_TRUE(report);
    // This was the test's own reference; the one held by the report is now what keeps the central
    // alive.
    other.reset();
    EXPECT_FALSE(watched.expired());
    report->onStateChanged(ManagerState::PoweredOff);
    // The report still reaches the delegate, at once and without the loop, although its owner has
    // let the central go.
    EXPECT_EQ(second->events.back(), "state:4");
    report.reset();
    EXPECT_TRUE(watched.expired());
    // The central and the handle expire together because they share one lifetime; a backend that
    // tries to lock the handle now gets null.
    EXPECT_TRUE(tap->events.expired());
}
