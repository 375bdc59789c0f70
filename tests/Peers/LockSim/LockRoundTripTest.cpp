// Every command and its typed reply, between the application's side and the simulated lock.
#include <gtest/gtest.h>

#include "Peers/LockSim/ServerCommands.h"
#include "Protocol/BleByteOrder.h"
#include "tests/Peers/LockSim/LockTestPhone.h"
#include "tests/support/LockAppTest.h"

namespace {

using namespace locksim_test;
namespace sc = server_commands;

class LockRoundTripTest : public PhoneLockTest {
  protected:
    void SetUp() override {
        PhoneLockTest::SetUp();
        locksim::LockState state;
        for (std::uint8_t i = 0; i < 16; ++i) state.key[i] = static_cast<std::uint8_t>(0xA0 + i);
        state.battery = 87;
        state.visibleNetworks = {{"office", "11:22", "WPA2", 40, "office-pw"},
                                 {"home", "33:44", "WPA2", 75, "pa55word"}};
        startWith(state);
    }
    static BleBytes setWifi(const std::string& text) {
        const BleBytes data(text.begin(), text.end());
        return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiPwd(data.size(), data);
    }
    // The lock's link status (2 when no reply came).
    std::uint64_t linkStatus() {
        auto link = phone->command<BleQuerySetWifiPWResultAck>(
            Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiLinkStatus());
        return link ? link->ble_status() : 2;
    }
};

TEST_P(LockRoundTripTest, KeyExchangeWhereItApplies) {
    EXPECT_EQ(lock->hasSharedValue(), GetParam() == 16);
    EXPECT_EQ(phone->link().sharedValue().has_value(), GetParam() == 16);
}

TEST_P(LockRoundTripTest, KeyClockAndPower) {
    auto key = phone->command<BleFetchKeyAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKey());
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->keyPassword());
    EXPECT_EQ((*key->keyPassword())[15], 0xAF);
    auto confirmed =
        phone->command<BleFetchKeySuccAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKeySucc(0));
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->status(), 0);
    EXPECT_TRUE(lock->state().keyConfirmed);

    lock->state().clockOffset = -5000;
    auto set = phone->command<BleSetTimeAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setTime());
    ASSERT_TRUE(set);
    EXPECT_EQ(set->cmdType(), 0x2002);
    EXPECT_EQ(lock->lockTime(), now());

    runFor(30);
    auto power = phone->command<BleGetLockPowerAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower());
    ASSERT_TRUE(power);
    EXPECT_EQ(power->power(), 87);
    EXPECT_EQ(power->time(), now());
}

TEST_P(LockRoundTripTest, TheClockCountsOnFromTheMomentItIsSet) {
    // The set carries whole seconds, taken when the application builds it; the lock's clock reads
    // that value on arrival and counts on from there, whatever fraction of a second it arrived in.
    struct Case {
        double builtAt;         // fraction of the second the set is built in
        double transit;         // seconds before the lock takes it
        double readAfter;       // seconds after that
        std::uint32_t counted;  // whole seconds the lock has counted on from the set value
    } cases[] = {
        {0.9, 0, 0.05, 0},     {0.9, 0, 0.6, 0},     {0.9, 0, 1, 1},   {0.99, 0.02, 0.5, 0},
        {0.99, 0.02, 0.99, 0}, {0.99, 0.02, 1.5, 1}, {0, 0, 0.999, 0}, {0.25, 0, 2.75, 2},
    };
    // On to the fraction of the next second.
    auto toFraction = [this](double fraction) {
        const auto micros = platform::RunLoop::main().now() % platform::kMicrosPerSecond;
        runFor(1 + fraction - platform::toSeconds(micros));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.builtAt << " " << c.transit << " " << c.readAfter);
        lock->state().clockOffset = -5000;
        toFraction(c.builtAt);
        const auto setTo = now();
        const auto setTime = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setTime();
        runFor(c.transit);
        auto set = phone->command<BleSetTimeAck>(setTime);
        ASSERT_TRUE(set);
        EXPECT_EQ(lock->lockTime(), setTo);
        runFor(c.readAfter);
        EXPECT_EQ(lock->lockTime(), setTo + c.counted);
    }
    // Set late in a second, the lock takes a command whose window starts in that second.
    toFraction(0.9);
    ASSERT_TRUE(phone->command<BleSetTimeAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setTime()));
    runFor(0.05);
    auto opened = phone->command<BleUnlockAck>(sc::openDoor(values, {now(), now() + 60}));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->status(), 0);
}

TEST_P(LockRoundTripTest, OpeningAndRecords) {
    auto expired = phone->command<BleUnlockAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_unlock());
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->status(),
              static_cast<std::int32_t>(kBleStatusCommandExpired));  // its window ended in 2016

    auto opened = phone->command<BleUnlockAck>(sc::openDoor(values, {now() - 60, now() + 3600}));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->status(), 0);
    auto early = phone->command<BleUnlockAck>(sc::openDoor(values, {now() + 60, now() + 3600}));
    EXPECT_EQ(early->status(), static_cast<std::int32_t>(kBleStatusCommandExpired));

    EXPECT_EQ(lock->state().openings, 1u);
    // A lock of bare packets keeps no record of the application's openings.
    const bool keepsOpenings = GetParam() != 1;
    lock->state().records.push_back({3, 2, 1700000000});
    auto history = phone->command<BleHistoryAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getHistory());
    ASSERT_TRUE(history);
    ASSERT_EQ(history->historyCount(), keepsOpenings ? 2 : 1);
    if (keepsOpenings) {
        EXPECT_EQ(history->historyItems()[0].unlockTime, static_cast<std::int32_t>(now()));
    }
    EXPECT_EQ(history->historyItems().back().unlockerType, 3);
    EXPECT_EQ(history->historyItems().back().lockerPos, 2);

    auto query = phone->command<BleQueryHistoryAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryHistory());
    ASSERT_TRUE(query);
    EXPECT_EQ(query->status(), 0);
    // A type-1 lock is done with the page once asked; the others keep it until a list names it.
    EXPECT_EQ(lock->state().records.size(), GetParam() == 1 ? 0u : 2u);
    BleBytes named = {2, 0x80, 0x20};
    ble_bytes::append32(named, now());
    ble_bytes::append32(named, 0);
    named.insert(named.end(), {0x80, 0x20, 0x00, 0xF1, 0x53, 0x65, 0, 0, 0, 0});  // 1700000000
    // The acknowledgement has no typed form; its parsed reply is enough.
    auto ack = phone->send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getSetCmdSuc(0, named.size(), named));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->cmdType(), 0x208F);
    EXPECT_EQ(ack->status(), 0);
    EXPECT_TRUE(lock->state().records.empty());
}

TEST_P(LockRoundTripTest, WifiSetUp) {
    auto list =
        phone->command<BleQueryWifiSSIDAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiSSID());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->SSID_NUM(), "2");
    ASSERT_EQ(list->wifiListArray().size(), 2u);
    EXPECT_EQ(list->wifiListArray()[0].SSID, "home");

    auto none =
        phone->command<BleQueryWifiSSIDAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiSSIDNow());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->wifiListArray().empty());

    // The pair waits: the link comes up after the lock's delay, and the lock is on it only once told so.
    lock->state().wifiLinkDelay = 5;
    auto set = phone->send(setWifi("home,pa55word\r\n"));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->cmdType(), 0x2011);
    EXPECT_EQ(linkStatus(), 2u);
    runFor(5);
    EXPECT_EQ(linkStatus(), 1u);
    EXPECT_TRUE(lock->state().wifiSsid.empty());
    EXPECT_TRUE(phone->send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiResult(0)));
    auto connected =
        phone->command<BleQueryWifiSSIDAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiSSIDNow());
    ASSERT_EQ(connected->wifiListArray().size(), 1u);
    EXPECT_EQ(connected->wifiListArray()[0].SSID, "home");
    EXPECT_EQ(connected->wifiListArray()[0].pw, "pa55word");

    // A wrong password never links; 0x6013 with 1 drops the pair and the lock stays where it was.
    ASSERT_TRUE(phone->send(setWifi("office,wrong\r\n")));
    runFor(60);
    EXPECT_EQ(linkStatus(), 2u);
    EXPECT_TRUE(phone->send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiResult(1)));
    EXPECT_FALSE(lock->state().pendingWifi);
    EXPECT_EQ(lock->state().wifiSsid, "home");
    EXPECT_EQ(linkStatus(), 2u);
}

// The link-status table: the network, its password, the knobs.
TEST_P(LockRoundTripTest, LinkStatusRules) {
    struct Case {
        const char* text;
        bool joinFails;
        std::uint32_t linked;
        std::uint64_t expected;
    } cases[] = {
        {"home,pa55word\r\n", false, 1, 1}, {"home,pa55word\r\n", false, 0, 0},
        {"home,pa55word\r\n", true, 1, 2},  {"home,pa55wor\r\n", false, 1, 2},
        {"gone,pa55word\r\n", false, 1, 2},
    };
    for (const auto& c : cases) {
        lock->state().wifiJoinFails = c.joinFails;
        lock->state().wifiLinkedStatus = c.linked;
        ASSERT_TRUE(phone->send(setWifi(c.text)));
        EXPECT_EQ(linkStatus(), c.expected) << c.text;
    }
}

// Whoever stands for the service is told when the lock joins a network: on 0x6013 with 0 after a pair
// that names a network in range with its password, once, with that network; never for a pair the
// lock cannot join, a pair given up (0x6013 with 1) or no pair at all.
TEST_P(LockRoundTripTest, JoiningANetworkIsTold) {
    std::vector<std::string> told;
    lock->setNetworkJoinedHandler([&](const locksim::WifiNetwork& network) {
        told.push_back(network.ssid + " " + std::to_string(network.strength));
    });
    struct Case {
        const char* pair;  // none: no 0x6011 before the 0x6013
        bool joinFails;
        std::uint32_t result;
        std::vector<std::string> told;
    } cases[] = {
        {"home,pa55word\r\n", false, 0, {"home 75"}}, {"office,office-pw\r\n", false, 0, {"office 40"}},
        {"home,pa55word\r\n", false, 1, {}},          {"home,pa55wor\r\n", false, 0, {}},
        {"gone,pa55word\r\n", false, 0, {}},          {"home,pa55word\r\n", true, 0, {}},
        {nullptr, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pair ? c.pair : "no pair");
        told.clear();
        lock->state().wifiJoinFails = c.joinFails;
        if (c.pair) {
            ASSERT_TRUE(phone->send(setWifi(c.pair)));
        }
        ASSERT_TRUE(phone->send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiResult(c.result)));
        EXPECT_EQ(told, c.told);
    }
}

TEST_P(LockRoundTripTest, SoundModeAndStatus) {
    EXPECT_TRUE(phone->send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setLockAudioMode(2)));
    auto mode = phone->command<BleQueryLockerAudioModeAck>(
        Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryLockAudioMode());
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->audio_mode(), 2u);
    auto status = phone->send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryLockStatus());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->cmdType(), 0x200F);
}

TEST_P(LockRoundTripTest, PasswordsAndSecretReset) {
    auto set = phone->command<BleSetFuncPWAck>(
        *sc::setPassword(values, {sc::kCustomPassword, 3, now(), now() + 86400, "246810"}));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status(), 0);
    EXPECT_TRUE(
        phone->command<BleSetFuncPWAck>(*sc::setPassword(values, {sc::kFunctionPassword, 0, 0, 0, "1357"})));
    EXPECT_EQ(lock->state().passwords.size(), 2u);

    auto deleted = phone->send(sc::deletePassword(values, {sc::kCustomPassword, 3}));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->cmdType(), 0x200E);
    EXPECT_EQ(deleted->status(), 0);
    EXPECT_EQ(lock->state().passwords.size(), 1u);

    // The reset drops the keypad passwords made under the old key and keeps the function password and
    // the cards.
    ASSERT_TRUE(phone->command<BleSetFuncPWAck>(
        *sc::setPassword(values, {sc::kCustomPassword, 4, now(), now() + 86400, "135790"})));
    lock->state().cards[77] = {77, 1, 0, 0};
    const auto oldKey = lock->state().key;
    auto reset = phone->command<BleCmdAck>(sc::resetSecret(values));
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->cmdType(), 0x2008);
    ASSERT_EQ(lock->state().passwords.size(), 1u);
    EXPECT_EQ(lock->state().passwords.begin()->second.digits, "1357");
    EXPECT_EQ(lock->state().cards.count(77), 1u);
    EXPECT_NE(lock->state().key, oldKey);
    EXPECT_FALSE(lock->state().keyConfirmed);
    auto key = phone->command<BleFetchKeyAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKey());
    ASSERT_TRUE(key && key->keyPassword());
    EXPECT_TRUE(std::equal(lock->state().key.begin(), lock->state().key.end(), key->keyPassword()->begin()));
}

TEST_P(LockRoundTripTest, CardEnrolmentAndDeletion) {
    auto add = phone->command<BleCardOpertaionAck>(sc::addCard(values, {now(), now() + 86400}));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->status(), 0);
    auto waiting =
        phone->command<BleQueryCardOpertaionAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryOpLockCard());
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->step_status(), 1u);
    lock->presentCard(0xCAFE01);
    auto read =
        phone->command<BleQueryCardOpertaionAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryOpLockCard());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->step_status(), 0u);
    EXPECT_EQ(read->card_num(), 0xCAFE01u);
    EXPECT_EQ(read->pwd_no(), 1u);
    EXPECT_EQ(read->start_time(), std::int64_t{now()} * 1000);
    auto result = phone->command<BleCmdAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setOpCardResult(0));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status(), 0);
    EXPECT_EQ(lock->state().cards.count(0xCAFE01), 1u);

    auto removed = phone->command<BleCardOpertaionAck>(sc::deleteCard(values, {0xCAFE01}));
    EXPECT_EQ(removed->cmdType(), 0x2018);
    EXPECT_EQ(removed->status(), 0);
    auto again = phone->command<BleCardOpertaionAck>(sc::deleteCard(values, {0xCAFE01}));
    EXPECT_EQ(again->status(), static_cast<std::int32_t>(kBleStatusNoSuchCard));
}

TEST_P(LockRoundTripTest, FirmwareUpdate) {
    auto begin =
        phone->command<BleCmdAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_beginUpdateForSoftVersion(7, 1));
    ASSERT_TRUE(begin);
    EXPECT_EQ(begin->cmdType(), 0x200C);
    const BleBytes image(1000, 0x3C);
    for (std::uint16_t k = 1; k <= 4; ++k) {
        const bool last = k == 4;
        const std::uint16_t length = last ? 1000 - 3 * 256 : 0;
        const BleBytes packet = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(
            1, k, last, length, std::span(image).subspan((k - 1) * 256));
        auto reply = phone->command<BleCmdAck>(packet);
        ASSERT_TRUE(reply) << k;
        EXPECT_EQ(reply->cmdType(), 0x200D);
        EXPECT_EQ(reply->status(), 0);
    }
    EXPECT_EQ(lock->state().softwareVersion, 7);
    EXPECT_EQ(lock->state().updateBytes, 1000u);
}

// The assembled bytes, a packet refused for a number of times, and a lock that keeps its old version.
TEST_P(LockRoundTripTest, FirmwareKnobs) {
    lock->faults().refusePacket = 2;
    lock->faults().refusePacketTimes = 2;
    lock->faults().keepsOldVersion = true;
    const auto before = lock->state().softwareVersion;
    ASSERT_TRUE(
        phone->command<BleCmdAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_beginUpdateForSoftVersion(9, 1)));
    BleBytes image(300);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i);
    std::vector<std::int32_t> statuses;
    for (std::uint16_t k = 1; k <= 2;) {
        const bool last = k == 2;
        const BleBytes packet = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(
            1, k, last, last ? 300 - 256 : 0, std::span(image).subspan((k - 1) * 256u, last ? 44u : 256u));
        auto reply = phone->command<BleCmdAck>(packet);
        ASSERT_TRUE(reply) << k;
        statuses.push_back(reply->status());
        if (reply->status() == 0) ++k;
    }
    EXPECT_EQ(statuses, (std::vector<std::int32_t>{0, 1, 1, 0}));
    EXPECT_EQ(lock->state().firmwareImage, image);
    EXPECT_EQ(lock->state().softwareVersion, before);
    EXPECT_FALSE(lock->state().updateTarget);
}

TEST_P(LockRoundTripTest, PacketForAnotherLockIsRefused) {
    CMD_VALUES other;
    other.lock_id = kAddress + 1;
    EXPECT_FALSE(phone->send(ble_cmd_get_power(other).serialize()));
    EXPECT_EQ(lock->refusedCount(), 1u);
    // The lock still answers its own packets afterwards.
    EXPECT_TRUE(phone->send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower()));
}

TEST_P(LockRoundTripTest, DamagedPacketIsRefused) {
    BleBytes packet = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower();
    packet[20] ^= 1;
    EXPECT_FALSE(phone->send(packet));
    EXPECT_GE(lock->refusedCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(LockTypes, LockRoundTripTest, testing::Values(1, 16, 32, 160),
                         [](const testing::TestParamInfo<int>& info) {
                             return "type" + std::to_string(info.param);
                         });

}  // namespace
