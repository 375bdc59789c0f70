#pragma once
// Lock operations against the simulated lock (the lock-side protocol engine) on the simulated radio:
// a peripheral that hands every written piece to a LockEngine and notifies its replies in 20-byte
// pieces, and helpers that find, connect and wait through BleService.

#include <functional>
#include <optional>

#include "Classes/Ble/BleCmdHelper.h"
#include "Peers/LockSim/LockEngine.h"
#include "tests/Classes/Ble/BleLinkFixture.h"

namespace ble_test {

class SimLock : public bt::SimulatedPeripheral {
  public:
    // `advertisedType` absent: the advertisement carries no type byte.
    SimLock(locksim::LockState state, std::optional<int> advertisedType) : engine(std::move(state)) {
        const auto& s = engine.state();
        advertisement.serviceUUIDs = {"180A", "6958"};
        advertisement.manufacturerData = manufacturerData(s.address, s.softwareVersion, s.hardwareVersion, 0);
        if (advertisedType)
            advertisement.manufacturerData->back() = static_cast<std::uint8_t>(*advertisedType);
        else
            advertisement.manufacturerData->pop_back();
        const int t = advertisedType.value_or(0);
        const bool gateway = (t & 0x10) != t && (t & 0x03) != t && (t & 0xA0) == 0xA0;
        if (gateway) {
            services = {{"FFC2", {{"2FA3", bt::PropertyNotify | bt::PropertyRead | bt::PropertyWrite}}}};
        } else {
            services = {{"FFF0",
                         {{"FFF1", bt::PropertyNotify | bt::PropertyRead},
                          {"FFF2", bt::PropertyWrite},
                          {"FFF3", bt::PropertyRead}}}};
        }
        notifyUUID = gateway ? "2FA3" : "FFF1";
        engine.setReplyHandler([this](const BleBytes& reply) {
            const int index = replies++;
            if (index == swallowReply) return;
            for (std::size_t i = 0; i < reply.size(); i += 20)
                notify(notifyUUID,
                       Bytes(reply.begin() + static_cast<std::ptrdiff_t>(i),
                             reply.begin() + static_cast<std::ptrdiff_t>(std::min(i + 20, reply.size()))));
        });
    }

    locksim::LockEngine engine;
    std::string notifyUUID;
    int replies = 0;
    // The reply with this index (0 the first) is never notified.
    int swallowReply = -1;
    std::size_t piecesWritten = 0;

  protected:
    void didConnect() override { engine.linkClosed(); }
    void didDisconnect() override { engine.linkClosed(); }
    ErrorPtr didWrite(const std::string&, const std::string&, const Bytes& value) override {
        ++piecesWritten;
        engine.receive(value);
        return nullptr;
    }
    std::optional<Bytes> valueForRead(const std::string&, const std::string&) override { return Bytes{0x01}; }
};

// The reply a sender got.
struct Reply {
    bool done = false;
    std::optional<BleBytes> bytes;
    ErrorPtr error;
    BleCmdHelper::Response handler() {
        return [this](const std::optional<BleBytes>& r, ErrorPtr e) {
            done = true;
            bytes = r;
            error = e;
        };
    }
};

class SimLockTest : public BleLinkTest {
  protected:
    // A lock of the address 10.0.2.<n> that speaks as `engineType` and advertises `advertisedType`.
    std::shared_ptr<SimLock> addSimLock(int engineType, std::optional<int> advertisedType,
                                        std::uint32_t n = 1) {
        locksim::LockState state;
        state.address = 0x0A000200u + n;
        state.lockType = engineType;
        auto lock = std::make_shared<SimLock>(state, advertisedType);
        radio->add(lock);
        return lock;
    }
    static std::string ipOf(const std::shared_ptr<SimLock>& lock) {
        const auto a = lock->engine.state().address;
        return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
               std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
    }

    // Sends through a sender and waits for its reply; the parsed reply, or nothing.
    std::shared_ptr<BleCmdAck> await(Reply& reply, double timeout = 30) {
        runUntil([&] { return reply.done; }, timeout);
        return BleCmdHelper::parseReply(service, reply.bytes);
    }

    // Runs the key exchange; its (ok, error).
    std::pair<bool, ErrorPtr> exchange() {
        std::optional<std::pair<bool, ErrorPtr>> result;
        BleCmdHelper::startSecretExchangeAndSendPublicKeyBeforeLockOperationForService(
            service, [&](bool ok, ErrorPtr error) { result.emplace(ok, error); });
        runUntil([&] { return result.has_value(); }, 30);
        return result.value_or(std::pair<bool, ErrorPtr>{false, nullptr});
    }
};

}  // namespace ble_test
