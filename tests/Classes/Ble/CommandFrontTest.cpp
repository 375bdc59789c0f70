// The command front: wrapping by lock type, the senders that build their own packet, the relays of
// server bytes and the key exchange, against the simulated lock on the simulated radio.
#include "tests/Classes/Ble/SimLockFixture.h"

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Protocol/BleCmd.h"

using namespace ble_test;

namespace {

using H = BleCmdHelper;
namespace sc = server_commands;

}  // namespace

// Protocol number and wrapping are separate questions. Types 32 and 128 keep a protocol number of
// their own but send the packet unchanged, while 16 and 160 put it in a frame. A type without a
// protocol of its own, such as 0x44, falls back to 1 and is sent bare.
TEST(CommandFrontWrapping, ProtocolAndFrameByLockType) {
    // No key exchange has run on this link; the frame type is still chosen from the lock type.
    BleLinkExchange link;
    const BleBytes packet = H::getPower();
    struct Case {
        int type;
        int protocol;
        std::optional<std::uint8_t> frameType;  // none: the packet unchanged
    };
    for (const auto& c : std::vector<Case>{{0, 1, {}},
                                           {1, 1, {}},
                                           {3, 1, {}},
                                           {16, 16, kBleFrameEncrypted},
                                           {160, 160, kBleFramePlain},
                                           {32, 32, {}},
                                           {128, 128, {}},
                                           {0x44, 1, {}}}) {
        EXPECT_EQ(H::decoratorProtocolForLockType(c.type), c.protocol) << c.type;
        const BleBytes out = H::cmdDecorator(packet, c.type, link);
        if (!c.frameType) {
            EXPECT_EQ(out, packet) << c.type;
        } else {
            // Stops the test before byte 6, the frame type, is read from a result too short to
            // hold a frame head.
            ASSERT_GE(out.size(), kBleFrameHeadLength) << c.type;
            EXPECT_EQ(out[6], *c.frameType) << c.type;
        }
    }
}

// The size doubles from 128 with each step up to 3, which gives 1024. A value past the table does
// not go on to 2048 but falls back to 128.
TEST(CommandFrontWrapping, PackSizes) {
    EXPECT_EQ(H::getSendPackDataLengthForPack_type(0), 128u);
    EXPECT_EQ(H::getSendPackDataLengthForPack_type(1), 256u);
    EXPECT_EQ(H::getSendPackDataLengthForPack_type(2), 512u);
    EXPECT_EQ(H::getSendPackDataLengthForPack_type(3), 1024u);
    EXPECT_EQ(H::getSendPackDataLengthForPack_type(4), 128u);
}

TEST_F(SimLockTest, SendWithoutBytesOrServiceIsAParameterErrorAtOnce) {
    Reply noService, noBytes, empty;
    // Three ways to lack something: no service, no bytes at all, and bytes that are present but
    // empty. The loop is never run here, so each handler must be called inside `sendCmd`.
    H::sendCmd(H::getPower(), nullptr, noService.handler());
    H::sendCmd(std::nullopt, service, noBytes.handler());
    H::sendCmd(BleBytes{}, service, empty.handler());
    for (auto* r : {&noService, &noBytes, &empty}) {
        ASSERT_TRUE(r->done);
        EXPECT_FALSE(r->bytes);
        ASSERT_TRUE(r->error);
        EXPECT_EQ(r->error->code, -100);
        EXPECT_EQ(r->error->domain, "参数错误");
    }
}

// The relays never build an open-door or reset packet of their own.
TEST_F(SimLockTest, RelaysWithoutServerBytesSendNothing) {
    auto lock = addSimLock(1);
    // With a live connection the refusal can only come from the missing bytes, and a packet sent
    // by mistake would be counted as a write.
    ASSERT_TRUE(connectLock(ipOf(lock)));
    const auto writes = radio->stats().writes;
    using Relay = void (*)(const H::Bytes&, const H::Service&, H::Response);
    for (Relay relay : {Relay(&H::sendResetCmd), Relay(&H::sendUnlockCmd)}) {
        // An absent value and a present but empty one must be refused alike; a check for presence
        // alone would let the second through.
        for (const H::Bytes& bytes : {H::Bytes{}, H::Bytes{BleBytes{}}}) {
            Reply r;
            relay(bytes, service, r.handler());
            ASSERT_TRUE(r.done);
            ASSERT_TRUE(r.error);
            EXPECT_EQ(r.error->code, -100);
            EXPECT_EQ(r.error->domain, "参数错误");
        }
    }
    // Undecodable server text gives no bytes either.
    auto model = std::make_shared<KeyCMDModel>();
    model->command = "***";
    EXPECT_FALSE(BaseCMDVCModel::getActionCommandDataFor(model));
    // Lets a write that was merely queued go out before the count is compared.
    runFor(1);
    EXPECT_EQ(radio->stats().writes, writes);
}

class CommandFrontByType : public SimLockTest, public testing::WithParamInterface<int> {
  protected:
    // A lock of the type, connected, with the key exchange done where the type asks for it.
    std::shared_ptr<SimLock> readyLock(int type) {
        auto lock = addSimLock(type);
        if (!connectLock(ipOf(lock))) return nullptr;
        // Type 16 encrypts its frames, so commands need the agreed key first. A null return on
        // failure makes the caller's ASSERT_TRUE stop the test before any sender runs.
        if (type == 16 && !exchange().first) return nullptr;
        return lock;
    }
};

// Each sender that builds its own packet gets the reply of its command, for locks of type 1, 16 and 32.
TEST_P(CommandFrontByType, SendersBuildTheirOwnCommand) {
    auto lock = readyLock(GetParam());
    ASSERT_TRUE(lock);
    const std::string ip = ipOf(lock);
    // The senders below are given the Bluetooth service but no lock, so the helper is set up for
    // this lock's address before they build anything.
    BaseCMDVCModel::initializeBleCmdHelperForLockIp(ip);
    const BleBytes wifi = {'n', 'e', 't', '\n', 'p', 'w'};
    // Eight bytes, to match the length of 8 handed over beside them in "getSetCmdSuc".
    const BleBytes times(8, 0);
    using Send = std::function<void(H::Response)>;
    struct Case {
        const char* name;
        // The command type of the reply, which differs from that of the request: the card result
        // goes out as 0x6016 and is answered as 0x2016.
        std::uint16_t reply;
        Send send;
    };
    // The empty first argument stands for "no server bytes". These senders then build their own
    // packet, whereas `sendResetCmd` and `sendUnlockCmd` answer the same argument with a parameter
    // error.
    const std::vector<Case> cases = {
        {"fetchKey", 0x2001, [&](auto r) { H::sendFetchKeyCmd({}, service, r); }},
        {"fetchKeySucc", 0x2000, [&](auto r) { H::sendFetchKeySuccCmd({}, service, 0, r); }},
        {"setTime", 0x2002, [&](auto r) { H::sendSetTimeCmd({}, service, r); }},
        {"getPower", 0x2007, [&](auto r) { H::sendGetPowerCmd({}, service, r); }},
        {"getHistory", 0x2006, [&](auto r) { H::sendGetHistoryCmd({}, service, r); }},
        {"queryHistory", 0x200B, [&](auto r) { H::sendQueryHistoryCmd({}, service, r); }},
        {"queryLockStatus", 0x200F, [&](auto r) { H::sendQueryLockStatusCmd({}, service, r); }},
        {"queryWifiSSIDNow", 0x201B, [&](auto r) { H::sendQueryWifiSSIDNowCmd({}, service, r); }},
        {"queryWifiSSID", 0x2010, [&](auto r) { H::sendQueryWifiSSIDCmd({}, service, r); }},
        {"setWifiPwd", 0x2011,
         [&](auto r) {
             H::sendSetWifiPwdCmd({}, static_cast<std::uint16_t>(wifi.size()), wifi, service, r);
         }},
        {"queryWifiLinkStatus", 0x2012, [&](auto r) { H::sendQueryWifiLinkStatusCmd({}, service, r); }},
        {"setWifiResult", 0x2013, [&](auto r) { H::sendSetWifiResultCmd({}, 0, service, r); }},
        {"queryOpLockCard", 0x2015, [&](auto r) { H::sendQueryOpLockCardCmd({}, service, r); }},
        {"setOpCardResult", 0x2016, [&](auto r) { H::sendSetOpCardResultCmd({}, 0, service, r); }},
        {"setLockAudioMode", 0x2019, [&](auto r) { H::sendSetLockAudioModeCmd({}, 1, service, r); }},
        {"queryLockAudioMode", 0x201A, [&](auto r) { H::sendQueryLockAudioModeCmd({}, service, r); }},
        {"getSetCmdSuc", 0x208F, [&](auto r) { H::sendGetSetCmdSuc({}, 0, 8, times, service, r); }},
        {"beginUpdate", 0x200C, [&](auto r) { H::sendBeginUpdateCmd({}, service, 2, 1, r); }},
    };
    // All the commands go over one connection, each awaited before the next is sent, so a reply
    // cannot be taken for that of a neighbour.
    for (const auto& c : cases) {
        Reply r;
        c.send(r.handler());
        auto ack = await(r);
        ASSERT_TRUE(r.done) << c.name;
        EXPECT_FALSE(r.error) << c.name << " " << (r.error ? r.error->code : 0);
        ASSERT_TRUE(ack) << c.name;
        EXPECT_EQ(ack->cmdType(), c.reply) << c.name;
    }
    // The reply types say nothing about the arguments. These two values show that they arrived: 1
    // from "setLockAudioMode" and 2 from "beginUpdate".
    EXPECT_EQ(lock->engine().state().audioMode, 1u);
    EXPECT_EQ(lock->engine().state().updateTarget, 2);
    // A refusal can carry the expected reply type as well, so the loop above would not notice one.
    EXPECT_EQ(lock->engine().refusedCount(), 0u);
}

// Given bytes go out as they are (wrapped for the type), nothing is built in their place.
TEST_P(CommandFrontByType, RelaysAServerCommand) {
    auto lock = readyLock(GetParam());
    ASSERT_TRUE(lock);
    const std::string ip = ipOf(lock);
    CMD_VALUES values;
    // The command is made out to the address this lock holds, as a server command for it would be.
    values.lock_id = lock->engine().state().address;
    sc::Password password;
    password.kind = sc::kFunctionPassword;
    password.digits = "135790";
    auto bytes = sc::setPassword(values, password);
    ASSERT_TRUE(bytes);
    Reply r;
    // A password command goes through the reset sender on purpose. The reply 0x2005 and the stored
    // digits show that the relay passes on what it is given and does not look at what kind of
    // command it is.
    H::sendResetCmd(*bytes, service, r.handler());
    auto ack = await(r);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->cmdType(), 0x2005);
    EXPECT_EQ(ack->status(), 0);
    ASSERT_EQ(lock->engine().state().passwords.size(), 1u);
    EXPECT_EQ(lock->engine().state().passwords.begin()->second.digits, "135790");

    // A sender given another command's bytes relays them instead of building its own.
    BaseCMDVCModel::initializeBleCmdHelperForLockIp(ip);
    Reply history;
    // `sendGetPowerCmd` would be answered with 0x2007 for a packet of its own; 0x2006 is the reply
    // to the history bytes it was handed.
    H::sendGetPowerCmd(H::getHistory(), service, history.handler());
    ack = await(history);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->cmdType(), 0x2006);
}

// Type 1 takes bare packets, 16 encrypted frames after a key exchange, and 32 bare packets under a
// protocol number of its own.
INSTANTIATE_TEST_SUITE_P(LockTypes, CommandFrontByType, testing::Values(1, 16, 32));

TEST_F(SimLockTest, KeyExchangeAgreesOnTheLinkKey) {
    auto lock = addSimLock(16);
    ASSERT_TRUE(connectLock(ipOf(lock)));
    auto [ok, error] = exchange();
    EXPECT_TRUE(ok);
    // The streamed value is evaluated only when the check fails, that is, when there is an error
    // to dereference.
    EXPECT_FALSE(error) << *error;
    // Both ends are checked, since one side could hold a value while the other never finished the
    // exchange.
    EXPECT_TRUE(H::linkOf(service).sharedValue());
    EXPECT_TRUE(lock->engine().hasSharedValue());
    // The agreed key deciphers the lock's enciphered reply.
    BaseCMDVCModel::initializeBleCmdHelperForLockIp(ipOf(lock));
    Reply r;
    H::sendGetPowerCmd({}, service, r.handler());
    auto ack = await(r);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->cmdType(), 0x2007);
}

TEST_F(SimLockTest, KeyExchangeFailures) {
    struct Case {
        const char* name;
        std::function<void(SimLock&)> fault;
        const char* error;
    };
    // The first three faults spoil the first half of the exchange and share one error; the last
    // lets the hello be answered and fails at the key. `dropReplyToWrite` counts from 0, so 0 is
    // the hello and 1 the public key.
    const std::vector<Case> cases = {
        {"prime too small", [](SimLock& l) { l.engine().faults().prime = 2; }, "SecretExchangeFail"},
        {"short prime payload", [](SimLock& l) { l.engine().faults().shortExchangePayload = true; },
         "SecretExchangeFail"},
        {"no answer to hello", [](SimLock& l) { l.dropReplyToWrite = 0; }, "SecretExchangeFail"},
        {"no answer to the key", [](SimLock& l) { l.dropReplyToWrite = 1; }, "sendPublicKeyFail"},
    };
    // A number of its own for each lock, 10 to 13 over the four cases, keeps one round's lock
    // distinct from the last.
    std::uint32_t n = 10;
    for (const auto& c : cases) {
        auto lock = addSimLock(16, true, n++);
        // Set before the connection is made, so the fault is in place when the hello arrives.
        c.fault(*lock);
        auto device = connectLock(ipOf(lock));
        ASSERT_TRUE(device) << c.name;
        auto [ok, error] = exchange();
        EXPECT_FALSE(ok) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code, -100) << c.name;
        EXPECT_EQ(error->domain, c.error) << c.name;
        // The connection is closed and the lock taken off the radio before the next round, which
        // then starts from a new connection. The `Reply` serves here as a done flag.
        Reply closed;
        service->cancleconnect(device, [&](platform::Result<BleDevicePtr>) { closed.done = true; });
        runUntil([&] { return closed.done; }, 10);
        radio->remove(lock);
    }
}

// A lock that advertises no type: the exchange runs, its replies are read as bare packets and never
// parse, so it fails once the reply time-out has passed. A known limitation kept as it is.
TEST_F(SimLockTest, LockWithoutATypeFailsTheExchangeAfterTheReplyTimeOut) {
    auto lock = addSimLock(16, false);
    auto device = connectLock(ipOf(lock));
    ASSERT_TRUE(device);
    // The premise of the test: without an advertised type, the connected device has none to choose
    // the wrapping or the reading of replies by.
    EXPECT_FALSE(device->lockType);
    const auto start = loop().now();
    auto [ok, error] = exchange();
    EXPECT_FALSE(ok);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "SecretExchangeFail");
    // Measured on the test loop's clock, at least 6 seconds: the failure comes from waiting for a
    // reply and not from an early refusal.
    EXPECT_GE(loop().now() - start, 6 * platform::kMicrosPerSecond);
    EXPECT_EQ(lock->writes, 1);  // the hello went out, and nothing else
}
