#pragma once
// The radio front of a simulated lock or gateway: it advertises the lock service "6958" with its
// manufacturer data (address, software and hardware version, type), offers the GATT profile of its
// type, answers a read of its notify characteristic with a non-empty value, hands every piece
// written to its write characteristic to the protocol engine and notifies the engine's replies in
// 20-byte pieces.

#include <memory>
#include <string>

#include "Peers/LockSim/LockEngine.h"
#include "Platform/Bluetooth/SimulatedRadio.h"

namespace locksim {

class SimulatedLock : public platform::bt::SimulatedPeripheral {
  public:
    static constexpr std::size_t kNotificationLength = 20;

    // A random peripheral identifier when none is given.
    static std::shared_ptr<SimulatedLock> create(LockState state = {}, std::string identifier = {});

    LockEngine& engine() { return engine_; }
    // The address as the application shows it ("10.0.0.7").
    std::string ipString();
    // Advertisement and profile again from the engine's state (after changing address, type or versions).
    void refresh();

    // The GATT profile of a lock type.
    static std::string serviceUUID(int lockType);
    static std::string writeUUID(int lockType);
    static std::string notifyUUID(int lockType);

    // What a person or a test does to the lock's answers, by request code:
    // - drop: the lock carries out the next command of that code, then ends the link instead of
    //   answering it (once);
    // - mute: it carries out every command of that code and never answers;
    // - answer: it answers every command of that code with the status and leaves itself unchanged
    //   (`LockFaults::statusFor`).
    void drop(std::uint16_t code) { engine_.faults().cutLinkOn.insert(code); }
    void mute(std::uint16_t code) { engine_.faults().muted.insert(code); }
    void answer(std::uint16_t code, std::uint32_t status) { engine_.faults().statusFor[code] = status; }

    // Knob: a read of the notify characteristic goes unanswered, so the link never becomes ready.
    bool withholdReadValue = false;
    // A lock with a `restartTime` stops advertising after the last firmware packet, drops its link this
    // many seconds later (its reply has gone out by then), stays silent for the restart time and then
    // advertises its version again, unless its faults say it never comes back.
    static constexpr double kRestartDropDelay = 1;
    bool isRestarting() const { return restarting_; }

  protected:
    explicit SimulatedLock(LockState state, std::string identifier);
    void didConnect() override;
    void didDisconnect() override;
    platform::ErrorPtr didWrite(const std::string& service, const std::string& characteristic,
                                const platform::Bytes& value) override;
    std::optional<platform::Bytes> valueForRead(const std::string& service,
                                                const std::string& characteristic) override;

  private:
    void restart();
    LockEngine engine_;
    bool restarting_ = false;
};

}  // namespace locksim
