// The simulated lock's side of an opening: the window judged by its own clock, its unlock records read
// page by page, the records a clear list names dropped, relayed password deletions applied.
#include <gtest/gtest.h>

#include "Peers/LockSim/ServerCommands.h"
#include "Protocol/BleByteOrder.h"
#include "tests/Peers/LockSim/LockTestPhone.h"
#include "tests/support/LockAppTest.h"

namespace {

using namespace locksim_test;
namespace sc = server_commands;

constexpr std::uint32_t kT0 = 1760000000;

class UnlockRecordsTest : public PhoneLockTest {
  protected:
    void SetUp() override {
        PhoneLockTest::SetUp();
        startWith({});
    }
    void holdRecords(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            lock->state().records.push_back(
                {2, static_cast<std::uint16_t>(i), kT0 + static_cast<std::uint32_t>(i)});
    }
    std::shared_ptr<BleHistoryAck> read() {
        return phone->command<BleHistoryAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getHistory());
    }
    std::shared_ptr<BleCmdAck> query() {
        return phone->send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryHistory());
    }
    // The clear list the application builds: count, then per record 0x2080, its time, 0.
    static BleBytes named(const std::vector<std::uint32_t>& times) {
        BleBytes data = {static_cast<std::uint8_t>(times.size())};
        for (auto t : times) {
            ble_bytes::append16(data, 0x2080);
            ble_bytes::append32(data, t);
            ble_bytes::append32(data, 0);
        }
        return data;
    }
    std::shared_ptr<BleCmdAck> clear(const BleBytes& data, std::uint32_t status = 0) {
        return phone->send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getSetCmdSuc(
            status, static_cast<std::uint16_t>(data.size()), data));
    }
    std::vector<std::uint32_t> heldTimes() const {
        std::vector<std::uint32_t> out;
        for (const auto& r : lock->state().records) out.push_back(r.unlockTime);
        return out;
    }
};

TEST_P(UnlockRecordsTest, OpensInsideTheWindowByItsOwnClock) {
    struct Case {
        std::int64_t clockOffset;
        std::int64_t from, until;  // relative to the run loop's now
        std::uint32_t status;
    } cases[] = {
        {0, 0, 3600, kBleStatusOk},
        {0, -60, 0, kBleStatusOk},
        {0, 1, 3600, kBleStatusCommandExpired},      // not begun
        {0, -60, -1, kBleStatusCommandExpired},      // ended
        {3601, 0, 3600, kBleStatusCommandExpired},   // the lock's clock runs ahead of the service's
        {-61, -60, 3600, kBleStatusCommandExpired},  // and behind it
    };
    std::size_t opened = 0;
    for (const auto& c : cases) {
        lock->state().clockOffset = c.clockOffset;
        const auto t = static_cast<std::int64_t>(now());
        auto reply = phone->send(sc::openDoor(
            values, {static_cast<std::uint32_t>(t + c.from), static_cast<std::uint32_t>(t + c.until)}));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->cmdType(), 0x2004);
        EXPECT_EQ(static_cast<std::uint32_t>(reply->status()), c.status) << c.clockOffset << " " << c.from;
        if (c.status == kBleStatusOk) ++opened;
        ASSERT_EQ(lock->state().openings, opened);
    }
    // An application opening, at the lock's time, in the records of a lock that keeps them (the
    // phone keeps those of a lock of bare packets).
    if (GetParam() == 1) {
        EXPECT_TRUE(lock->state().records.empty());
        return;
    }
    EXPECT_EQ(lock->state().records.back().unlockerType, 0);
    EXPECT_EQ(lock->state().records.back().unlockTime, now());
}

TEST_P(UnlockRecordsTest, ReceivedPacketsAreTheBytesRelayed) {
    const auto command = sc::openDoor(values, {now(), now() + 60});
    ASSERT_TRUE(phone->send(command));
    ASSERT_TRUE(phone->send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower()));
    auto opens = lock->receivedPackets(kBleCmdUnlock);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0], command);
    EXPECT_EQ(lock->receivedPackets(kBleCmdGetPower).size(), 1u);
    EXPECT_EQ(lock->receivedPackets().back(), Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower());
}

TEST_P(UnlockRecordsTest, TypeOnePagesThroughTheQuery) {
    holdRecords(5);
    lock->state().historyPageSize = 2;
    std::vector<std::int32_t> seen;
    std::vector<std::int32_t> statuses;
    for (int page = 0; page < 4; ++page) {
        auto history = read();
        ASSERT_TRUE(history);
        EXPECT_EQ(history->status(), 0);
        for (const auto& item : history->historyItems())
            seen.push_back(item.unlockTime - static_cast<std::int32_t>(kT0));
        // Reading again without the query gives the same page.
        EXPECT_EQ(read()->historyCount(), history->historyCount());
        auto more = query();
        ASSERT_TRUE(more);
        EXPECT_EQ(more->cmdType(), 0x200B);
        statuses.push_back(more->status());
        if (more->status() == 0) break;
    }
    if (GetParam() == 1) {
        EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
        EXPECT_EQ(statuses, (std::vector<std::int32_t>{4, 4, 0}));
        EXPECT_TRUE(lock->state().records.empty());
    } else {
        // Other types keep their records for the clear list; the query says nothing waits.
        EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1}));
        EXPECT_EQ(statuses, (std::vector<std::int32_t>{0}));
        EXPECT_EQ(lock->state().records.size(), 5u);
    }
}

TEST_P(UnlockRecordsTest, ChangedBatteryShowsInTheQueryOnce) {
    holdRecords(3);
    lock->state().historyPageSize = 2;
    lock->state().powerChanged = true;
    // Only the locks that page answer the query with more than "done".
    const bool pages = GetParam() == 1;
    read();
    EXPECT_EQ(query()->status(), pages ? 6 : 0);
    read();
    EXPECT_EQ(query()->status(), 0);
    lock->state().powerChanged = true;
    read();
    EXPECT_EQ(query()->status(), pages ? 2 : 0);
}

TEST_P(UnlockRecordsTest, ClearListDropsExactlyTheRecordsItNames) {
    holdRecords(150);
    auto history = read();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->historyCount(), 146);  // one reply's worth
    // The application uploads at most 102 and names exactly those: 1 + 10 x 102 bytes.
    std::vector<std::uint32_t> uploaded;
    for (std::uint32_t i = 0; i < 102; ++i) uploaded.push_back(kT0 + i);
    auto ack = clear(named(uploaded));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->cmdType(), 0x208F);
    EXPECT_EQ(ack->status(), 0);
    const auto held = heldTimes();
    ASSERT_EQ(held.size(), 48u);
    EXPECT_EQ(held.front(), kT0 + 102);
    EXPECT_EQ(held.back(), kT0 + 149);

    // The same list again names nothing held any more: nothing changes, and it is no fault.
    ack = clear(named(uploaded));
    EXPECT_EQ(ack->status(), 0);
    EXPECT_EQ(heldTimes().size(), 48u);
    // Out of order and with gaps.
    EXPECT_EQ(clear(named({kT0 + 149, kT0 + 120, kT0 + 999}))->status(), 0);
    EXPECT_EQ(heldTimes().size(), 46u);
    EXPECT_EQ(heldTimes().back(), kT0 + 148);
}

TEST_P(UnlockRecordsTest, RecordsOfTheSameSecondGoOneByOne) {
    lock->state().records = {{0, 0, kT0}, {2, 3, kT0}, {0, 0, kT0 + 1}};
    EXPECT_EQ(clear(named({kT0}))->status(), 0);
    ASSERT_EQ(lock->state().records.size(), 2u);
    EXPECT_EQ(lock->state().records[0].lockerPos, 3);
}

TEST_P(UnlockRecordsTest, MalformedClearListIsRefusedWhole) {
    holdRecords(3);
    BleBytes good = named({kT0, kT0 + 1});
    BleBytes shortCount = good;
    shortCount[0] = 3;
    BleBytes longCount = good;
    longCount[0] = 1;
    BleBytes marker = good;
    marker[11] = 0x81;
    BleBytes tail = good;
    tail[20] = 1;
    BleBytes extra = good;
    extra.push_back(0);
    struct Case {
        const char* name;
        BleBytes data;
        std::uint32_t status;
    } cases[] = {
        {"no count", {}, 0},
        {"count beyond the entries", shortCount, 0},
        {"entries beyond the count", longCount, 0},
        {"wrong marker", marker, 0},
        {"non-zero tail", tail, 0},
        {"a byte too many", extra, 0},
        {"non-zero status word", good, 1},
    };
    for (const auto& c : cases) {
        auto ack = clear(c.data, c.status);
        ASSERT_TRUE(ack) << c.name;
        EXPECT_EQ(ack->cmdType(), 0x208F) << c.name;
        EXPECT_NE(ack->status(), 0) << c.name;
        EXPECT_EQ(lock->state().records.size(), 3u) << c.name;
    }
    EXPECT_EQ(clear(good)->status(), 0);
    EXPECT_EQ(heldTimes(), (std::vector<std::uint32_t>{kT0 + 2}));
    // An empty list is well formed and drops nothing.
    EXPECT_EQ(clear(named({}))->status(), 0);
    EXPECT_EQ(lock->state().records.size(), 1u);
}

TEST_P(UnlockRecordsTest, RelayedPasswordDeletionsApply) {
    lock->state().passwords[{sc::kCustomPassword, 3}] = {sc::kCustomPassword, 3, 0, 0, "1234"};
    lock->state().passwords[{sc::kCustomPassword, 4}] = {sc::kCustomPassword, 4, 0, 0, "5678"};
    auto reply = phone->send(sc::deletePassword(values, {sc::kCustomPassword, 3}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->cmdType(), 0x200E);
    EXPECT_EQ(reply->status(), 0);
    EXPECT_EQ(lock->state().passwords.count({sc::kCustomPassword, 3}), 0u);
    EXPECT_EQ(lock->state().passwords.count({sc::kCustomPassword, 4}), 1u);
    // A deletion of another lock is not answered.
    CMD_VALUES other;
    other.lock_id = kAddress + 1;
    EXPECT_FALSE(phone->send(sc::deletePassword(other, {sc::kCustomPassword, 4})));
    EXPECT_EQ(lock->state().passwords.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(LockTypes, UnlockRecordsTest, testing::Values(1, 16));

}  // namespace
