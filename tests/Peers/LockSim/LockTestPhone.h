#pragma once
// The application's side of the lock protocol for tests against the simulated lock: wraps packets
// for the lock's type as the command front does, writes them in 20-byte pieces and gathers the
// reply pieces until they parse, as the transport does.

#include <algorithm>
#include <memory>

#include "Peers/LockSim/LockEngine.h"
#include "Platform/Foundation/RunLoop.h"
#include "Protocol/BleCmd.h"
#include "tests/support/LockAppTest.h"

namespace locksim_test {

using Cmd = CN_Quorvex_Locker_Ble_BleCmd;

class Phone {
  public:
    Phone(locksim::LockEngine& lock, int lockType) : lock_(lock), type_(lockType) {
        lock_.setReplyHandler([this](const BleBytes& piece) {
            gathered_.insert(gathered_.end(), piece.begin(), piece.end());
            if (auto ack = ble_reply_parse(gathered_, ble_reply_protocol(type_), link_)) {
                reply_ = ack;
                raw_ = gathered_;
                gathered_.clear();
            }
        });
    }

    // Writes the bytes as they are; the parsed reply, or nothing when none came whole.
    std::shared_ptr<BleCmdAck> write(const BleBytes& bytes) {
        reply_.reset();
        raw_.clear();
        gathered_.clear();
        for (std::size_t at = 0; at < bytes.size(); at += 20)
            lock_.receive(std::span(bytes).subspan(at, std::min<std::size_t>(20, bytes.size() - at)));
        return reply_;
    }

    int protocol() const {
        const unsigned t = static_cast<unsigned>(type_);
        if ((t & 0x03) == t) return 1;
        if ((t & 0x10) == t) return 16;
        if ((t & 0xA0) == t) return static_cast<int>(t & 0xFF);
        return 1;
    }

    std::shared_ptr<BleCmdAck> send(const BleBytes& packet) {
        return write(
            Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(protocol(), packet, link_));
    }

    // The typed reply to a packet.
    template <class T = BleCmdAck>
    std::shared_ptr<T> command(const BleBytes& packet) {
        auto ack = send(packet);
        return ack ? std::dynamic_pointer_cast<T>(ack->handleResponseCMD()) : nullptr;
    }

    // The key exchange as its driver runs it: true when both steps succeed.
    bool exchange() {
        auto prime = write(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_startSecretExchange());
        if (!prime || prime->cmdType() != 0xBE11 || prime->status() != 0) return false;
        if (!link_.acceptExchangeFrame(raw_.data(), raw_.size())) return false;
        const BleBytes publicKey = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_sendPublicKey(link_);
        if (publicKey.empty()) return false;
        auto peer = write(publicKey);
        if (!peer || peer->cmdType() != 0xBE12 || peer->status() != 0) return false;
        return link_.acceptExchangeFrame(raw_.data(), raw_.size());
    }

    BleLinkExchange& link() { return link_; }
    // The last reply that came whole (also one that came after write() returned).
    std::shared_ptr<BleCmdAck> reply() const { return reply_; }
    const BleBytes& gathered() const { return gathered_; }

  private:
    locksim::LockEngine& lock_;
    int type_;
    BleLinkExchange link_;
    BleBytes gathered_;
    BleBytes raw_;
    std::shared_ptr<BleCmdAck> reply_;
};

// A simulated lock of the state with the application's side attached, the key exchange done for the
// type that uses one; false when that exchange fails.
[[nodiscard]] inline bool startLock(const locksim::LockState& state,
                                    std::unique_ptr<locksim::LockEngine>& lock,
                                    std::unique_ptr<Phone>& phone) {
    lock = std::make_unique<locksim::LockEngine>(state);
    phone = std::make_unique<Phone>(*lock, state.lockType);
    return state.lockType != 16 || phone->exchange();
}

// One simulated lock per lock type (the test parameter) at a fixed address, with the command
// parameters set for it as the application sets them before talking to a lock.
class PhoneLockTest : public testing_support::LockAppTest, public testing::WithParamInterface<int> {
  protected:
    static constexpr std::uint32_t kAddress = 0xC0A80117;  // 192.168.1.23

    // Called from SetUp with the state beyond the address and type.
    void startWith(locksim::LockState state) {
        state.address = kAddress;
        state.lockType = GetParam();
        const std::uint8_t pre[8] = {};
        Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_initParams(kAddress, 0, 0, pre, 0);
        values.lock_id = kAddress;
        ASSERT_TRUE(startLock(state, lock, phone));
    }
    std::uint32_t now() const { return static_cast<std::uint32_t>(platform::RunLoop::main().nowSeconds()); }

    std::unique_ptr<locksim::LockEngine> lock;
    std::unique_ptr<Phone> phone;
    CMD_VALUES values;
};

}  // namespace locksim_test
