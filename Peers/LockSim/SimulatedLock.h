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
