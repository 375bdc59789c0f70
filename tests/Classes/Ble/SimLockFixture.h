#pragma once
// Lock operations against the simulated lock (the lock-side protocol engine) on the simulated radio:
// a peripheral that hands every written piece to a LockEngine and notifies its replies in 20-byte
// pieces, and helpers that find, connect and wait through BleService.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Classes/Ble/BleCmdHelper.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "tests/Classes/Ble/BleLinkFixture.h"
#include "tests/Classes/Ble/LostBluetooth.h"

namespace ble_test {

// The simulated lock with two test knobs: an advertisement without the type byte, and a reply that
// never comes to a chosen write.
class SimLock : public locksim::SimulatedLock {
  public:
    static std::shared_ptr<SimLock> make(locksim::LockState state, bool advertiseType) {
        auto lock = std::shared_ptr<SimLock>(new SimLock(std::move(state)));
        if (!advertiseType) lock->advertisement.manufacturerData->pop_back();
        return lock;
    }
    locksim::LockEngine& engine() { return SimulatedLock::engine(); }

    // The reply to the write with this index (0 the first piece written) is dropped.
    int dropReplyToWrite = -1;
    int writes = 0;

  protected:
    explicit SimLock(locksim::LockState state) : SimulatedLock(std::move(state), {}) {}
    ErrorPtr didWrite(const std::string& service, const std::string& characteristic,
                      const Bytes& value) override {
        if (writes++ == dropReplyToWrite) engine().faults().dropReplies = 1;
        return SimulatedLock::didWrite(service, characteristic, value);
    }
};

// The reply a sender got.
struct Reply {
    bool done = false;
    std::optional<BleBytes> bytes;
    ErrorPtr error;
    BleCmdHelper::Response handler() {
        return [this](const platform::Result<BleBytes>& r) {
            done = true;
            if (r) bytes = *r;
            error = r.error();
        };
    }
};

// The kinds of lock an operation is shown with: types 1, 16 and 32, and a lock that leaves its type out
// of its advertisement (one of type 16, which wants frames: the key exchange it gets as bare packets
// fails after the reply time-out).
struct LockKind {
    int type;
    bool advertised;
};
inline const std::vector<LockKind> kLockKinds = {{1, true}, {16, true}, {32, true}, {16, false}};
inline std::string lockKindName(const testing::TestParamInfo<LockKind>& info) {
    return info.param.advertised ? "Type" + std::to_string(info.param.type) : "Untyped";
}
inline std::string lockTypeName(const testing::TestParamInfo<int>& info) {
    return "Type" + std::to_string(info.param);
}
inline void PrintTo(const LockKind& kind, std::ostream* os) {
    *os << (kind.advertised ? "type " + std::to_string(kind.type) : std::string("untyped"));
}

// A run that polls the lock, as expectBluetoothLostWhilePolling takes it.
struct PollingRun {
    // Begins a run that reports its end, with its success, to `ended`.
    std::function<void(std::function<void(bool ok)> ended)> start;
    // The polls the lock has received so far.
    std::function<std::size_t()> polls;
    std::size_t pollsBeforeTheLoss = 1;  // of this run
    double pollInterval = 0;
    double pollLimit = 0;  // the run begins no poll later than this
    // The alert after the Bluetooth one.
    std::string ending;
    // The test's own checks once the run has ended, in each state of kLostBluetooth.
    std::function<void()> check = {};
    // Back to the start for the next state (called with Bluetooth on again and every alert pressed).
    std::function<void()> reset = {};
};

class SimLockTest : public BleLinkTest {
  protected:
    // A lock of the address 10.0.2.<n> and the type; `advertiseType` false leaves the type out.
    std::shared_ptr<SimLock> addSimLock(int type, bool advertiseType = true, std::uint32_t n = 1) {
        locksim::LockState state;
        state.address = 0x0A000200u + n;
        state.lockType = type;
        auto lock = SimLock::make(state, advertiseType);
        radio->add(lock);
        return lock;
    }
    static std::string ipOf(const std::shared_ptr<SimLock>& lock) { return lock->ipString(); }

    // Sends through a sender and waits for its reply; the parsed reply, or nothing.
    std::shared_ptr<BleCmdAck> await(Reply& reply, double timeout = 30) {
        runUntil([&] { return reply.done; }, timeout);
        return reply.bytes ? BleCmdHelper::parseReply(service, *reply.bytes) : nullptr;
    }

    // Runs the key exchange; its (ok, error).
    std::pair<bool, ErrorPtr> exchange() {
        std::optional<std::pair<bool, ErrorPtr>> result;
        BleCmdHelper::startSecretExchangeAndSendPublicKeyBeforeLockOperationForService(
            service, [&](platform::Status done) { result.emplace(done.ok(), done.error()); });
        runUntil([&] { return result.has_value(); }, 30);
        return result.value_or(std::pair<bool, ErrorPtr>{false, nullptr});
    }

    // Bluetooth lost, in each state of kLostBluetooth, while a run polls the lock: no poll can reach
    // it, so the next one ends the run as a failed connection does, after the link's one Bluetooth
    // alert and then the run's own; the lock is polled no more.
    void expectBluetoothLostWhilePolling(const PollingRun& run) {
        for (const auto& c : kLostBluetooth) {
            SCOPED_TRACE(c.name);
            const auto polls = run.polls();
            auto ended = std::make_shared<std::vector<bool>>();  // a late call finds it still there
            run.start([ended](bool ok) { ended->push_back(ok); });
            if (testing::Test::HasFatalFailure()) return;
            ASSERT_TRUE(runUntil([&] { return run.polls() == polls + run.pollsBeforeTheLoss; }, 30));
            radio->setAdapterState(c.state);
            const auto lost = platform::RunLoop::main().nowSeconds();
            ASSERT_TRUE(runUntil([&] { return !ended->empty(); }, 2 * run.pollLimit));
            EXPECT_LT(platform::RunLoop::main().nowSeconds() - lost, run.pollInterval + 1);
            runFor(run.pollLimit);
            EXPECT_EQ(*ended, std::vector<bool>{false});
            ASSERT_EQ(screens->alerts.size(), 2u);
            EXPECT_EQ(screens->alerts[0].message, c.alert);
            EXPECT_EQ(screens->alerts[1].message, run.ending);
            EXPECT_EQ(run.polls(), polls + run.pollsBeforeTheLoss);
            if (run.check) run.check();
            if (testing::Test::HasFatalFailure()) return;
            radio->setAdapterState(bt::ManagerState::PoweredOn);
            while (screens->pressAlert()) {
            }
            runFor(1);
            if (run.reset) run.reset();
        }
    }
};

}  // namespace ble_test
