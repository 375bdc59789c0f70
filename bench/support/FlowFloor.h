// The floor of a lock flow on the simulated radio: the least simulated time the flow can take, counted
// from what it must do, not from what it did. Each step a flow needs adds what the radio charges for it:
//
// - a scan sees the lock's first advertisement half an advertising interval after it starts;
// - a connection comes one advertising interval and one connection interval after it is asked for;
//   the link layers then pause 0.3 s before service discovery and take five link events (services,
//   characteristics, notifications on, the signal-strength read, the readiness read), and report the
//   link ready 0.1 s after the last;
// - on a link every event takes one connection interval, one after another: each 20-byte piece of a
//   frame written (one piece in flight, the next once the last is confirmed), each piece of a reply
//   notified, and the disconnection, which for a lock notifying on "FFF1" first switches those
//   notifications off;
// - a frame is a packet (a 15-byte header, then the prefix and the command code, 12 bytes, and the
//   parameters; a reply's parameters are a 32-bit status and its data), inside an 8-byte envelope
//   going to a lock of type 16 or 160 and coming from any lock of a type above 3; the key exchange of
//   a lock of type 16 is an 8-byte hello answered by 16 bytes, then a 12-byte public key answered by
//   12 bytes;
// - fixed waits and the cadence of polls add their seconds; the service's replies take none.
//
// A flow at its floor reads 1.00 against it; a wait it need not keep, or an exchange it need not make,
// shows as a ratio above that.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Protocol/BleCmdCodec.h"
#include "Protocol/BleSecureFrame.h"

class FlowFloor {
  public:
    static constexpr double kDiscoveryPause = 0.3;
    static constexpr double kReadyPause = 0.1;
    static constexpr int kSetUpEvents = 5;
    static constexpr std::size_t kPiece = 20;
    static constexpr std::size_t kNoParams = 4;  // "none": four zero bytes after the code
    static constexpr std::size_t kStatus = 4;
    static constexpr std::size_t kHello = kBleFrameHeadLength, kPrimeReply = kBleFrameHeadLength + 8;
    static constexpr std::size_t kPublicKey = kBleFrameHeadLength + 4,
                                 kPeerKeyReply = kBleFrameHeadLength + 4;

    // The radio's timing and the lock's advertising interval as they stand; the lock's type decides the
    // envelope and the key exchange.
    FlowFloor(const platform::bt::SimulatedRadio& radio, const platform::bt::SimulatedPeripheral& lock,
              int lockType)
        : interval_(radio.timing.connectionInterval),
          advertising_(lock.advertisingInterval),
          lockType_(lockType) {}

    static std::size_t pieces(std::size_t bytes) { return (bytes + kPiece - 1) / kPiece; }
    // A packet whose command code is followed by `params` bytes.
    static std::size_t packet(std::size_t params) { return kBleCmdMinPacketLength + params; }

    // The frame of a packet the phone writes, and of a packet the lock sends back.
    std::size_t outgoing(std::size_t packetBytes) const {
        return packetBytes + (lockType_ == 16 || lockType_ == 160 ? kBleFrameHeadLength : 0);
    }
    std::size_t incoming(std::size_t packetBytes) const {
        return packetBytes + ((lockType_ & 0x03) == lockType_ ? 0 : kBleFrameHeadLength);
    }

    // The first advertisement of a scan.
    FlowFloor& scan() { return wait(advertising_ / 2); }
    // From asking for the connection to the link reported ready.
    FlowFloor& connect() {
        wait(advertising_ + interval_ + kDiscoveryPause);
        events(kSetUpEvents);
        return wait(kReadyPause);
    }
    // What connecting takes for the lock's type: the link, then the key exchange of type 16.
    FlowFloor& connectForCommands() {
        connect();
        if (lockType_ == 16) {
            frame(kHello, kPrimeReply);
            frame(kPublicKey, kPeerKeyReply);
        }
        return *this;
    }
    // A command the application builds, with `params` bytes after its code, and a reply carrying
    // `replyData` bytes after its status.
    FlowFloor& command(std::size_t params = kNoParams, std::size_t replyData = 0) {
        return frame(outgoing(packet(params)), incoming(packet(kStatus + replyData)));
    }
    // A packet made elsewhere (the service's command, `packetBytes` long) relayed as it is.
    FlowFloor& relay(std::size_t packetBytes, std::size_t replyData = 0) {
        return frame(outgoing(packetBytes), incoming(packet(kStatus + replyData)));
    }
    // `out` bytes written, then `in` bytes notified; the lock takes the request at its last piece.
    FlowFloor& frame(std::size_t out, std::size_t in) {
        events(static_cast<int>(pieces(out)));
        taken_ = seconds_;
        return events(static_cast<int>(pieces(in)));
    }
    // The same command, `every` seconds after each reply, until the first that reaches the lock at
    // least `readyAfter` seconds after it took the last request counted before the polls; the replies
    // carry `waitingData` bytes before that one, `readyData` in it.
    FlowFloor& pollUntil(double readyAfter, double every, std::size_t params, std::size_t waitingData,
                         std::size_t readyData) {
        const double ready = taken_ + readyAfter;
        const double reaches = static_cast<double>(pieces(outgoing(packet(params)))) * interval_;
        while (seconds_ + reaches < ready - 1e-9) {
            command(params, waitingData);
            wait(every);
        }
        return command(params, readyData);
    }
    FlowFloor& disconnect() {
        return events(locksim::SimulatedLock::notifyUUID(lockType_) == "FFF1" ? 2 : 1);
    }
    FlowFloor& events(int count) {
        events_ += count;
        seconds_ += count * interval_;
        return *this;
    }
    FlowFloor& wait(double seconds) {
        seconds_ += seconds;
        return *this;
    }

    double seconds() const { return seconds_; }
    int linkEvents() const { return events_; }
    double interval() const { return interval_; }

  private:
    double interval_;
    double advertising_;
    int lockType_;
    double seconds_ = 0;
    double taken_ = 0;
    int events_ = 0;
};

// A flow's simulated time beside its floor, as the counters and the label (the flow's name) that
// scripts/bench.sh gathers into its table. A failed run (negative time) is reported as an error.
inline void reportFloor(benchmark::State& state, const std::string& flow, double simulated,
                        const FlowFloor& floor) {
    state.SetLabel(flow);
    if (simulated < 0) {
        state.SkipWithError((flow + " failed").c_str());
        return;
    }
    state.counters["simulated_s"] = simulated;
    state.counters["floor_s"] = floor.seconds();
    state.counters["floor_events"] = floor.linkEvents();
    state.counters["ratio"] = simulated / floor.seconds();
}
