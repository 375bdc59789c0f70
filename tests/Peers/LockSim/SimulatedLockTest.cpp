// The simulated lock on the simulated radio, driven through the application's lock link.
#include <gtest/gtest.h>

#include "Peers/LockSim/SimulatedLock.h"
#include "Protocol/BleCmd.h"
#include "tests/Classes/Ble/BleLinkFixture.h"

namespace {

using Cmd = CN_Quorvex_Locker_Ble_BleCmd;
using ble_test::Bytes;
using ble_test::ErrorPtr;

// The wrapper protocol the command front uses for a lock type.
int protocolFor(int type) {
    // The test asks whether the type has no bits outside the mask, so type 0 also gives 1. Types
    // 32 and 160 share no bit with either mask, fail both tests and come back as themselves.
    if ((type & 0x03) == type) return 1;
    if ((type & 0x10) == type) return 16;
    return type;
}

// The radio and the service come from the base fixture. The helpers turn the service's callbacks
// into return values by running the loop until the callback has come or a time limit has passed.
class SimulatedLockTest : public ble_test::BleLinkTest {
  protected:
    // The lock is returned still shared with the radio, so a test can change its engine's state
    // and faults after it has been added. The battery value of 87 is what the power command is
    // later checked against.
    std::shared_ptr<locksim::SimulatedLock> addSimulatedLock(int type,
                                                             std::uint32_t address = kBleDefaultLockId) {
        locksim::LockState state;
        state.lockType = type;
        state.address = address;
        state.battery = 87;
        auto lock = locksim::SimulatedLock::create(state);
        radio->add(lock);
        return lock;
    }

    // Gives the device and the error of the attempt. If no callback comes within 120 seconds both
    // are null, so it is the device that tells a made connection from a wait that ran out.
    std::pair<BleDevicePtr, ErrorPtr> connect(const BleDevicePtr& device) {
        std::optional<std::pair<BleDevicePtr, ErrorPtr>> result;
        service->connect(device, [&](platform::Result<BleDevicePtr> d) { result.emplace(d.valueOr(nullptr), d.error()); });
        runUntil([&] { return result.has_value(); }, 120);
        return result.value_or(std::pair<BleDevicePtr, ErrorPtr>{});
    }

    // Sends the bytes and parses the reply as the command models do.
    std::shared_ptr<BleCmdAck> exchange(const Bytes& bytes, int type, Bytes* raw = nullptr) {
        // Two levels of optional: the outer one says the callback has come, the inner one whether
        // it brought bytes.
        std::optional<std::pair<std::optional<Bytes>, ErrorPtr>> result;
        service->send(bytes, [&](platform::Result<Bytes> r) {
            result.emplace(r ? std::optional<Bytes>(*r) : std::nullopt, r.error());
        });
        runUntil([&] { return result.has_value(); }, 20);
        // A wait that ran out and a reported error both end as null here; a test that needs the
        // error code has to call the service itself.
        if (!result || !result->first) return nullptr;
        // The raw frame is copied out before parsing because the key exchange takes the bytes as
        // received, not the parsed reply.
        if (raw) *raw = *result->first;
        return BleCmdHelper::parseData(*result->first, type, link());
    }

    // The exchange state the service holds for its link. Accepting frames, wrapping packets and
    // parsing replies must all use this one object, or the keys agreed in one step would be absent
    // in the next.
    BleLinkExchange& link() { return service->bleCoreService()->peripheralDeviceManager()->linkExchange(); }
};

}  // namespace

TEST_F(SimulatedLockTest, AdvertisesItsAddressVersionsAndType) {
    locksim::LockState state;
    // One byte per part of the dotted form: 0x0A, 0x01, 0x02, 0x03 read as 10.1.2.3.
    state.address = 0x0A010203;
    state.lockType = 32;
    // 258 is 0x0102 and does not fit one byte, and the hardware version is negative, so the round
    // trip shows that both the high byte and the sign survive advertising.
    state.softwareVersion = 258;
    state.hardwareVersion = -2;
    auto lock = locksim::SimulatedLock::create(state);
    radio->add(lock);
    EXPECT_EQ(lock->ipString(), "10.1.2.3");
    EXPECT_EQ(lock->advertisement.serviceUUIDs.back(), "6958");
    auto device = find("10.1.2.3");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->softVersion, 258);
    EXPECT_EQ(device->hardwareVersion, -2);
    EXPECT_EQ(device->lockType, 32);
    EXPECT_EQ(device->peripheral()->name(), "LOCK");

    // Type 160 advertises a further service ahead of 6958 and another local name; the whole list
    // is compared, so its order counts too.
    auto gateway = addSimulatedLock(160, 0x0A000009);
    EXPECT_EQ(gateway->advertisement.serviceUUIDs, (std::vector<std::string>{"FFC2", "6958"}));
    EXPECT_EQ(gateway->advertisement.localName, "GATEWAY");
}

// After the last firmware packet: silent, the link dropped, then the new version advertised after
// the restart time; a lock that never comes back stays silent.
TEST_F(SimulatedLockTest, RestartsWithTheNewFirmware) {
    for (bool comesBack : {true, false}) {
        SCOPED_TRACE(comesBack);
        // Each pass uses its own address, since the lock of the first pass is still on the radio
        // during the second.
        auto lock = addSimulatedLock(1, comesBack ? 0x0A000031 : 0x0A000032);
        lock->engine().state().restartTime = 5;
        lock->engine().faults().neverComesBack = !comesBack;
        auto device = find(lock->ipString());
        ASSERT_TRUE(device);
        ASSERT_FALSE(connect(device).second);
        // The command builders take the lock's address from these parameters, so they are set
        // before the first packet is built.
        Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_initParams(lock->engine().state().address, 0, 0,
                                                             std::array<std::uint8_t, 8>{}.data(), 0);
        ASSERT_TRUE(
            exchange(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_beginUpdateForSoftVersion(0x112, 1), 1));
        const BleBytes image(10, 0x42);
        auto last = exchange(
            Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(1, 1, 1, 10, image), 1);
        ASSERT_TRUE(last);
        // The last packet is still answered with success; the restart shows in the lock's state as
        // soon as that reply is in.
        EXPECT_EQ(last->status(), 0);
        EXPECT_TRUE(lock->isRestarting());
        EXPECT_FALSE(lock->isAdvertising());
        runFor(locksim::SimulatedLock::kRestartDropDelay + 0.5);
        EXPECT_FALSE(lock->isConnected());
        // This brings the time to 4.5 s past the drop delay, short of the 5 s restart time; the
        // next second takes it to 5.5 s, so the return is bracketed from both sides.
        runFor(4);
        EXPECT_FALSE(lock->isAdvertising());
        runFor(1);
        EXPECT_EQ(lock->isAdvertising(), comesBack);
        // A lock that stays away keeps counting as restarting, which tells it from one that is
        // merely not advertising.
        EXPECT_EQ(lock->isRestarting(), !comesBack);
        if (comesBack) {
            // The update was begun for version 0x112, whose low byte is 0x12.
            EXPECT_EQ(lock->advertisement.manufacturerData->at(4), 0x12);
        }
    }
}

TEST_F(SimulatedLockTest, AnswersCommandsOfEveryWireFormatThroughTheLink) {
    std::uint32_t address = 0x0A000100;
    for (int type : {1, 16, 32, 160}) {
        auto lock = addSimulatedLock(type, ++address);
        auto device = find(lock->ipString());
        ASSERT_TRUE(device) << type;
        auto [connected, error] = connect(device);
        ASSERT_TRUE(connected) << type;
        ASSERT_FALSE(error) << type;
        EXPECT_EQ(connected->mainCharacteristic->uuid(), locksim::SimulatedLock::notifyUUID(type));
        Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_initParams(lock->engine().state().address, 0, 0,
                                                             std::array<std::uint8_t, 8>{}.data(), 0);
        // This has to come before the power command, which for this type is wrapped with the keys
        // held in link(). The two exchange packets themselves go out without the wrapper.
        if (type == 16) {
            // The key exchange, as its driver runs it over the link.
            Bytes raw;
            auto prime =
                exchange(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_startSecretExchange(), type, &raw);
            ASSERT_TRUE(prime);
            EXPECT_EQ(prime->cmdType(), 0xBE11);
            ASSERT_TRUE(link().acceptExchangeFrame(raw.data(), raw.size()));
            // The public key packet is built from the link's state, so the lock's first frame must
            // have been accepted before this call.
            auto peer = exchange(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_sendPublicKey(link()), type, &raw);
            ASSERT_TRUE(peer);
            EXPECT_EQ(peer->cmdType(), 0xBE12);
            ASSERT_TRUE(link().acceptExchangeFrame(raw.data(), raw.size()));
        }
        const auto packet = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower();
        auto ack = exchange(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(
                                protocolFor(type), packet, link()),
                            type);
        ASSERT_TRUE(ack) << type;
        auto power = std::dynamic_pointer_cast<BleGetLockPowerAck>(ack->handleResponseCMD());
        ASSERT_TRUE(power) << type;
        EXPECT_EQ(power->power(), 87);

        // A successful disconnect reports a null error, so the optional is what shows that the
        // callback came at all.
        std::optional<ErrorPtr> done;
        service->cancleconnect(connected, [&](platform::Result<BleDevicePtr> d) { done = d.error(); });
        ASSERT_TRUE(runUntil([&] { return done.has_value(); }, 5));
        // Taken off the radio so that the next type meets no lock left over from this pass.
        platform::bt::SimulatedRadio::shared()->remove(lock);
    }
}

TEST_F(SimulatedLockTest, RepliesSplitByTheLockAreGatheredIntoOne) {
    auto lock = addSimulatedLock(1);
    lock->engine().faults().splitReplyAt = 7;
    lock->engine().faults().replyDelay = 0.5;
    // The address is that of the default lock id, which addSimulatedLock used here.
    auto [device, error] = connect(find("10.0.0.7"));
    ASSERT_TRUE(device);
    auto ack = exchange(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower(), 1);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->cmdType(), 0x2007);
}

TEST_F(SimulatedLockTest, AWithheldReadKeepsTheLinkFromBecomingReady) {
    auto lock = addSimulatedLock(1);
    lock->withholdReadValue = true;
    auto device = find("10.0.0.7");
    ASSERT_TRUE(device);
    auto [connected, error] = connect(device);
    // The connection attempt ends in an error instead of waiting on for the value; the second run
    // afterwards gives the link time to come down.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 104);
    runFor(1);
    EXPECT_FALSE(lock->isConnected());
}

// The three knobs by request code, through the link: a dropped command is carried out and its link
// ends instead of its reply (once), a muted one is carried out and never answered, an answered one
// gets the status and changes nothing.
TEST_F(SimulatedLockTest, DropMuteAndAnswerByRequestCode) {
    auto lock = addSimulatedLock(1);
    auto device = find("10.0.0.7");
    ASSERT_TRUE(device);
    Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_initParams(lock->engine().state().address, 0, 0,
                                                         std::array<std::uint8_t, 8>{}.data(), 0);
    // Unlike exchange(), this keeps the error, because the test tells a lost link (106) from a
    // reply that timed out (108).
    const auto sendAndWait = [&](const Bytes& bytes) {
        std::optional<std::pair<std::optional<Bytes>, ErrorPtr>> result;
        service->send(bytes, [&](platform::Result<Bytes> r) {
            result.emplace(r ? std::optional<Bytes>(*r) : std::nullopt, r.error());
        });
        runUntil([&] { return result.has_value(); }, 30);
        return result;
    };
    // The 5 seconds let the lost link settle, and a connection is made only if the service has
    // none by then. A failed assertion in here leaves the lambda, not the test.
    const auto reconnect = [&] {
        runFor(5);
        if (!service->connectedDevice()) {
            ASSERT_FALSE(connect(device).second);
        }
    };
    // A reference into the live engine state. Setting the time brings the offset to 0, so putting
    // 5000 there first makes a later 0 proof that the command was carried out.
    auto& clock = lock->engine().state().clockOffset;

    ASSERT_FALSE(connect(device).second);
    clock = 5000;
    lock->drop(kBleCmdSetTime);
    auto dropped = sendAndWait(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setTime());
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(dropped->first);
    ASSERT_TRUE(dropped->second);
    EXPECT_EQ(dropped->second->code, 106);
    EXPECT_FALSE(lock->isConnected());
    EXPECT_EQ(clock, 0) << "carried out before the link ended";
    // Once only.
    reconnect();
    // The drop was used up by the previous command, so the same request is now answered.
    ASSERT_TRUE(exchange(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setTime(), 1));

    clock = 5000;
    lock->mute(kBleCmdSetTime);
    // Shortened to 3 s so that the service's own timeout comes well within the 30 s sendAndWait
    // allows.
    service->setReceiveDataTimeOutInterval(3);
    auto muted = sendAndWait(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setTime());
    ASSERT_TRUE(muted);
    EXPECT_FALSE(muted->first);
    ASSERT_TRUE(muted->second);
    EXPECT_EQ(muted->second->code, 108);
    EXPECT_TRUE(lock->isConnected());
    EXPECT_EQ(clock, 0) << "carried out";

    // The link outlived the muted command, so this goes over the same one. The mute is still set,
    // but for another request code.
    lock->answer(kBleCmdSetLockAudioMode, 1);
    auto refused = exchange(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setLockAudioMode(3), 1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->cmdType(), 0x2019);
    EXPECT_EQ(refused->status(), 1);
    // Mode 3 was asked for; the 0 shows that the canned status took the place of carrying it out.
    EXPECT_EQ(lock->engine().state().audioMode, 0u);
}
