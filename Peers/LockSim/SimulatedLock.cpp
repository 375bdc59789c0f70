/*
 * Connects the lock's protocol engine to a simulated Bluetooth peripheral. Writes from the phone
 * go straight into the engine, and its replies return through a handler installed at each
 * connection, which cuts them into notifications. Advertisement and services are derived from the
 * engine's state by refresh(), so a state change shows only after another call to it. The engine
 * also calls back to end the link or begin a restart, which runs as two timed steps on the run
 * loop.
 */
#include "Peers/LockSim/SimulatedLock.h"

#include <algorithm>

#include "Platform/Foundation/RunLoop.h"

namespace locksim {

namespace bt = platform::bt;
using platform::Bytes;

namespace {

// Gateways (both bits 0x80 and 0x20) speak through one characteristic of service "FFC2"; every
// other type, and the types within 0x10 or 0x03, through "FFF0".
bool gatewayProfile(int t) {
    // 160 (0xA0) passes; 128 (0x80) does not, because it has only one of the two bits.
    return (t & ~0x10) != 0 && (t & ~0x03) != 0 && (t & 0xA0) == 0xA0;
}

}  // namespace

std::shared_ptr<SimulatedLock> SimulatedLock::create(LockState state, std::string identifier) {
    // The constructor is protected, which rules out make_shared. Shared ownership is required,
    // since restart() and didConnect() take weak pointers to the object.
    return std::shared_ptr<SimulatedLock>(new SimulatedLock(std::move(state), std::move(identifier)));
}

SimulatedLock::SimulatedLock(LockState state, std::string identifier)
    : bt::SimulatedPeripheral(std::move(identifier)), engine_(std::move(state)) {
    // Reads the engine's state, so it has to follow the engine's construction.
    refresh();
    engine_.setFirmwareInstalledHandler([this] { restart(); });
    engine_.setLinkCutHandler([this] {
        if (isConnected()) disconnect();
    });
}

void SimulatedLock::restart() {
    if (!engine_.state().restartTime) return;
    restarting_ = true;
    setAdvertising(false);
    // The timers hold weak pointers, so a pending restart neither keeps a discarded lock alive nor
    // touches it afterwards.
    std::weak_ptr<bt::SimulatedPeripheral> weak = weak_from_this();
    auto& loop = platform::RunLoop::main();
    loop.postAfter(platform::RunLoop::kWorld, kRestartDropDelay, [weak] {
        auto self = std::static_pointer_cast<SimulatedLock>(weak.lock());
        if (!self) return;
        if (self->isConnected()) self->disconnect();
        platform::RunLoop::main().postAfter(
            platform::RunLoop::kWorld, self->engine_.state().restartTime.value_or(0), [weak] {
                auto self = std::static_pointer_cast<SimulatedLock>(weak.lock());
                // Checked only when the silence ends, so the fault can still be set during the
                // restart. The lock then stays unadvertised and isRestarting() remains true.
                if (!self || self->engine_.faults().neverComesBack) return;
                self->restarting_ = false;
                // Must precede advertising, so that the first advertisement already carries the
                // version now in the state.
                self->refresh();
                self->setAdvertising(true);
            });
    });
}

std::string SimulatedLock::serviceUUID(int t) {
    return gatewayProfile(t) ? "FFC2" : "FFF0";
}
std::string SimulatedLock::writeUUID(int t) {
    return gatewayProfile(t) ? "2FA3" : "FFF2";
}
std::string SimulatedLock::notifyUUID(int t) {
    return gatewayProfile(t) ? "2FA3" : "FFF1";
}

std::string SimulatedLock::ipString() {
    const auto a = engine_.state().address;
    // The top byte needs no mask: shifting an unsigned 32-bit value right by 24 leaves just eight
    // bits.
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
           std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
}

void SimulatedLock::refresh() {
    const auto& s = engine_.state();
    const int type = s.lockType;
    const auto soft = static_cast<std::uint16_t>(s.softwareVersion);
    const auto hard = static_cast<std::uint16_t>(s.hardwareVersion);
    advertisement.localName = gatewayProfile(type) ? "GATEWAY" : "LOCK";
    advertisement.serviceUUIDs = {serviceUUID(type), "6958"};  // the lock service comes last
    // Nine bytes, each number low byte first: a software version of 258 (0x0102) goes out as 02
    // 01. The type keeps only its low eight bits.
    advertisement.manufacturerData = Bytes{static_cast<std::uint8_t>(s.address),
                                           static_cast<std::uint8_t>(s.address >> 8),
                                           static_cast<std::uint8_t>(s.address >> 16),
                                           static_cast<std::uint8_t>(s.address >> 24),
                                           static_cast<std::uint8_t>(soft),
                                           static_cast<std::uint8_t>(soft >> 8),
                                           static_cast<std::uint8_t>(hard),
                                           static_cast<std::uint8_t>(hard >> 8),
                                           static_cast<std::uint8_t>(type)};
    if (gatewayProfile(type)) {
        // One characteristic carries both directions here, which is why writeUUID and notifyUUID
        // agree for gateways.
        services = {{"FFC2", {{"2FA3", bt::PropertyRead | bt::PropertyWrite | bt::PropertyNotify}}}};
    } else {
        services = {{"FFF0",
                     {{"FFF1", bt::PropertyRead | bt::PropertyNotify},
                      {"FFF2", bt::PropertyWrite},
                      {"FFF3", bt::PropertyRead | bt::PropertyWrite}}}};
    }
}

void SimulatedLock::didConnect() {
    engine_.linkClosed();  // a new link starts with no partial request and no exchange
    std::weak_ptr<bt::SimulatedPeripheral> weak = weak_from_this();
    // Copied when the link opens, so replies keep to this characteristic until the next
    // connection, even if the lock type changes meanwhile.
    const std::string characteristic = notifyUUID(engine_.state().lockType);
    // The engine stores this handler and the lock owns the engine, so a strong pointer here would
    // form a cycle and the lock would never be freed.
    engine_.setReplyHandler([weak, characteristic](const BleBytes& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A 45-byte reply leaves as pieces of 20, 20 and 5 bytes, in order; an empty one sends
        // nothing.
        for (std::size_t at = 0; at < reply.size(); at += kNotificationLength) {
            const auto end = std::min(at + kNotificationLength, reply.size());
            self->notify(characteristic, Bytes(reply.begin() + static_cast<std::ptrdiff_t>(at),
                                               reply.begin() + static_cast<std::ptrdiff_t>(end)));
        }
    });
}

void SimulatedLock::didDisconnect() {
    engine_.linkClosed();
}

platform::ErrorPtr SimulatedLock::didWrite(const std::string&, const std::string& characteristic,
                                           const Bytes& value) {
    if (!bt::sameUUID(characteristic, writeUUID(engine_.state().lockType))) {
        return bt::makeATTError(bt::ATTErrorWriteNotPermitted);
    }
    // The write succeeds whatever the engine makes of the bytes: a request may still be
    // incomplete, and a refused one shows only as a missing reply.
    engine_.receive(value);
    return nullptr;
}

std::optional<Bytes> SimulatedLock::valueForRead(const std::string&, const std::string& characteristic) {
    if (bt::sameUUID(characteristic, notifyUUID(engine_.state().lockType))) {
        // Only the notify characteristic is withheld; reads of others still get an empty value.
        if (withholdReadValue) return std::nullopt;
        return Bytes{0x01};
    }
    return Bytes{};
}

}  // namespace locksim
