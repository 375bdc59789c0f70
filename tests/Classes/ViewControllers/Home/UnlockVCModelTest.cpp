// UnlockVCModel end to end against the lock service emulator and the simulated locks.
#include "tests/Classes/ViewControllers/Home/UnlockFixture.h"

#include <algorithm>

#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Classes/Domain/BLTCUnlockCountTest.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Protocol/BleCmdCodec.h"
#include "Utils/Base64.h"

using namespace unlock_test;

namespace {

std::vector<std::shared_ptr<UnlockHistoryModel>> localRows(const std::string& lockId) {
    UnlockHistoryDB db;
    db.createDataBase();
    return db.getAllUnlockHistoryFor(lockId);
}

bool contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

}  // namespace

TEST_F(UnlockTest, FirstOpeningFetchesAndCachesTheCommandTheSecondUsesTheCache) {
    auto lock = addLock(16, 1);
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    Finished finished;
    EXPECT_EQ(open(front, finished), "开锁成功");
    ASSERT_EQ(finished.oks(), std::vector<bool>{true});
    auto first = cachedCommand("5");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->lock_no, "10.0.2.1");
    EXPECT_FALSE(model->isUnlocking());
    // A type-16 lock keeps its own record of the opening: no local row of the application's own.
    for (const auto& row : localRows("5")) EXPECT_NE(row->unlockerType, 0);

    runFor(10);  // past the repeat guard, well inside the two hours
    EXPECT_EQ(open(front, finished), "开锁成功");
    ASSERT_EQ(finished.oks(), (std::vector<bool>{true, true}));
    auto second = cachedCommand("5");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->cmd_create_time, first->cmd_create_time);  // not fetched again
    // Through the envelope and the link cipher, the lock took the server's packet unchanged.
    const auto opened = lock->engine().receivedPackets(0x6004);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened.back(), base64Decode(*second->command).value());
    // Every opening shows its busy indicator and its dialog on the screen again.
    EXPECT_EQ(std::count(screens->log.begin(), screens->log.end(), "dialog:开锁成功"), 2);
    EXPECT_GE(screens->busyShown, 2);
    EXPECT_EQ(eventCount("030301"), 2);
}

TEST_F(UnlockTest, TheLockReceivesExactlyTheBytesTheServerIssued) {
    auto lock = addLock(1, 2);
    auto back = record("6", "10.0.2.2", "1");
    makeCurrent(back);
    auto command = fetchCommand(back);
    ASSERT_TRUE(command && command->command);
    const auto issued = base64Decode(*command->command).value();
    Finished finished;
    EXPECT_EQ(open(back, finished), "开锁成功");
    EXPECT_TRUE(contains(lock->written, issued));
}

TEST_F(UnlockTest, AnExpiredCommandIsRefusedByTheLockAndLeavesTheCache) {
    auto lock = addLock(16, 1);
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    service_.setIssueExpiredCommands(true);
    Finished finished;
    EXPECT_EQ(open(front, finished), "开锁失败，指令过期");
    EXPECT_EQ(finished.oks(), std::vector<bool>{false});
    EXPECT_FALSE(cachedCommand("5"));
    EXPECT_FALSE(model->isUnlocking());

    service_.setIssueExpiredCommands(false);
    EXPECT_EQ(open(front, finished), "开锁成功");  // asks the server again
    EXPECT_EQ(finished.oks(), (std::vector<bool>{false, true}));
}

TEST_F(UnlockTest, ALockOutOfRangeIsNotFound) {
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    Finished finished;
    EXPECT_EQ(open(front, finished), "未发现门锁");
    EXPECT_EQ(finished.oks(), std::vector<bool>{false});
    EXPECT_EQ(eventCount("030200"), 1);
    EXPECT_TRUE(cachedCommand("5"));  // nothing was sent: the command stays good
    auto timing = BLTCUnlockTestDB();
    timing.createDataBase();
    auto rows = timing.getAllKeyCommands();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].status);
    EXPECT_EQ(rows[0].statusMessage, "未发现门锁,");
}

TEST_F(UnlockTest, ALinkLostWhileSendingFailsOnceAndDropsTheCommand) {
    auto lock = addLock(1, 2);
    auto back = record("6", "10.0.2.2", "1");
    makeCurrent(back);
    lock->dropLinkAt = [](int write) { return write == 0; };  // the first piece of the command
    Finished finished;
    EXPECT_EQ(open(back, finished), "开锁失败");
    EXPECT_EQ(finished.oks(), std::vector<bool>{false});
    EXPECT_FALSE(cachedCommand("6"));
    runFor(30);
    EXPECT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(screens->alerts.empty());
    EXPECT_FALSE(model->isUnlocking());
}

TEST_F(UnlockTest, ALockWithoutATypeFailsTheExchangeCleanly) {
    addLock(1, 3, /*advertiseType=*/false);
    auto third = record("8", "10.0.2.3", "");
    Finished finished;
    EXPECT_EQ(open(third, finished), "连接门锁失败");
    EXPECT_EQ(finished.oks(), std::vector<bool>{false});
    EXPECT_EQ(eventCount("030201"), 1);
    EXPECT_TRUE(cachedCommand("8"));
    EXPECT_TRUE(localRows("8").empty());
}

TEST_F(UnlockTest, KindOneStoresALocalRowPagesItsRecordsAndGetsNoClearCommand) {
    auto lock = addLock(1, 2);
    for (std::uint32_t i = 0; i < 3; ++i) lock->engine().state().records.push_back({2, 7, 1000 + i});
    lock->engine().state().historyPageSize = 2;  // two pages, asked for with 0x600B
    auto back = record("6", "10.0.2.2", "1");
    makeCurrent(back);
    Finished finished;
    EXPECT_EQ(open(back, finished), "开锁成功");
    EXPECT_EQ(lock->engine().receivedPackets(0x6006).size(), 2u);
    EXPECT_TRUE(lock->engine().state().records.empty());
    ASSERT_EQ(finished.oks(), std::vector<bool>{true});
    // The application's own row and the lock's three records went up; nothing waits locally.
    runUntil([&] { return count("SELECT count(*) FROM unlock_records WHERE lock_id = 6") >= 4; }, 30);
    EXPECT_EQ(count("SELECT count(*) FROM unlock_records WHERE lock_id = 6 AND op_way = 0"), 1);
    EXPECT_EQ(
        count("SELECT count(*) FROM unlock_records WHERE lock_id = 6 AND op_way = 0 AND pwd_no IS NULL"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM unlock_records WHERE lock_id = 6 AND op_way = 2"), 3);
    EXPECT_TRUE(localRows("6").empty());
    HFUnlockHisClearModelDB clear;
    clear.createDataBase();
    EXPECT_FALSE(clear.getHisClearModel("6"));
    EXPECT_FALSE(contains(lock->written, {0x8F, 0x60}));  // never a 0x608F command code
}

// The front door (lock 5, type 16) opened by the signed-in owner, user 7.
class UnlockCreditTest : public UnlockTest {
  protected:
    std::shared_ptr<RecordingLock> frontDoor(std::vector<locksim::UnlockRecord> records) {
        auto lock = addLock(16, 1);
        lock->engine().state().records = std::move(records);
        return lock;
    }
    // Opens it and lets the chain's upload end.
    void openFrontDoor() {
        auto front = record("5", "10.0.2.1", "2");
        makeCurrent(front);
        Finished finished;
        EXPECT_EQ(open(front, finished), "开锁成功");
        runUntil([&] { return count("SELECT count(*) FROM unlock_records WHERE lock_id = 5") > 0; }, 30);
        runFor(5);
    }
};

// The lock's records carry the way, the slot and the lock's time, never who opened: the phone credits
// the user with the opening it has just made on the link (the lock's last record), and no other.
TEST_F(UnlockCreditTest, OnlyTheOpeningJustMadeOnTheLinkIsCreditedToTheUser) {
    // An opening made from another phone, never uploaded, and a keypad opening after it.
    frontDoor({{0, 0, 1000}, {1, 5, 1001}});
    openFrontDoor();
    EXPECT_EQ(count("SELECT count(*) FROM unlock_records WHERE lock_id = 5"), 3);
    EXPECT_EQ(
        count("SELECT count(*) FROM unlock_records WHERE lock_id = 5 AND open_user_id = 7 AND op_time > "
              "1001000"),
        1);
    EXPECT_EQ(count("SELECT count(*) FROM unlock_records WHERE lock_id = 5 AND op_time = 1000000 AND "
                    "open_user_id IS NULL"),
              1);
}

// A reply as full as one can be may have left the newest records on the lock: its last record may be
// an older opening, so nothing read is credited.
TEST_F(UnlockCreditTest, AFullReplyCreditsNobody) {
    std::vector<locksim::UnlockRecord> records;
    for (std::uint32_t i = 0; i + 1 < kBleMaxHistoryEntries; ++i) records.push_back({1, 5, 2000 + i});
    records.push_back({0, 0, 3000});
    frontDoor(std::move(records));
    openFrontDoor();
    EXPECT_EQ(count("SELECT count(*) FROM unlock_records WHERE lock_id = 5 AND open_user_id IS NOT NULL"), 0);
    const auto rows = localRows("5");
    const auto older =
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row->unlockTime == 3000; });
    ASSERT_NE(older, rows.end());
    EXPECT_EQ((*older)->userId.value_or(BaseModel::kNullText), BaseModel::kNullText);
}

// Another account's opening, waiting on the phone, is read from the lock again: it stays his, neither
// uploaded nor cleared from the lock in this user's session.
TEST_F(UnlockCreditTest, AnOpeningWaitingForAnotherAccountStaysHis) {
    auto lock = frontDoor({{0, 0, 1000}});
    UnlockHistoryModel waiting;
    waiting.lockerId = "5";
    waiting.unlockerType = 0;
    waiting.unlockTime = 1000;
    waiting.userId = "9";
    UnlockHistoryDB table;
    table.createDataBase();
    table.insertUnlockHistoryModel(waiting);
    openFrontDoor();
    EXPECT_EQ(count("SELECT count(*) FROM unlock_records WHERE lock_id = 5"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM unlock_records WHERE lock_id = 5 AND open_user_id = 7"), 1);
    const auto rows = localRows("5");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->unlockTime, 1000);
    EXPECT_EQ(rows[0]->userId, "9");
    ASSERT_EQ(lock->engine().state().records.size(), 1u);
    EXPECT_EQ(lock->engine().state().records[0].unlockTime, 1000u);
}

// A lock of type 32 keeps a record of the application's opening and the phone keeps its own row of it
// too: the row (slot unset, 255) stands for the lock's record (slot 0), so nothing of the opening
// waits twice when the upload is refused.
TEST_F(UnlockTest, TheLocksRecordOfTheOwnRowIsNotStoredAgain) {
    auto lock = addLock(32, 2);
    auto back = record("6", "10.0.2.2", "");  // no kind: the link speaks as the lock advertises
    makeCurrent(back);
    service_.setNextReply("lock/open_lock_his_upload.do", "KX9999", "服务繁忙");
    Finished finished;
    EXPECT_EQ(open(back, finished), "开锁成功");
    runFor(5);
    ASSERT_EQ(lock->engine().receivedPackets(0x6006).size(), 1u);
    ASSERT_EQ(lock->engine().state().records.size(), 1u);
    EXPECT_EQ(lock->engine().state().records[0].unlockerType, 0);
    const auto rows = localRows("6");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->unlockerType, 0);
    EXPECT_EQ(rows[0]->userId, kUser);
}

TEST_F(UnlockTest, ASecondOpeningIsRefusedWhileTheChainRunsThenTheRepeatGuardHolds) {
    addLock(16, 1);
    auto front = record("5", "10.0.2.1", "2");
    Finished finished;
    auto command = startOpening(front, finished);
    ASSERT_TRUE(command);
    ASSERT_EQ(screens->lastAlertMessage(), "开锁成功");
    EXPECT_TRUE(model->isUnlocking());  // the chain still runs
    Finished refused;
    EXPECT_FALSE(model->openLockWith(front, command, refused.handler()));
    screens->pressAlert();
    runUntil([&] { return !finished.calls.empty(); }, 60);
    EXPECT_EQ(finished.oks(), std::vector<bool>{true});
    EXPECT_TRUE(refused.calls.empty());
    EXPECT_FALSE(MorvaneUnlockHelper::sharedInstance()->canUnlockForLock_no("10.0.2.1"));
    runFor(5.5);
    EXPECT_TRUE(MorvaneUnlockHelper::sharedInstance()->canUnlockForLock_no("10.0.2.1"));
    // One ending: one success event, one timing row.
    EXPECT_EQ(eventCount("030301"), 1);
    BLTCUnlockTestDB timing;
    timing.createDataBase();
    EXPECT_EQ(timing.getAllKeyCommands().size(), 1u);
}

TEST_F(UnlockTest, TheChainRelaysDeletionsUploadsTheBatteryAndAtMost102RecordsAtATime) {
    auto lock = addLock(16, 1);
    auto& state = lock->engine().state();
    state.battery = 64;
    for (std::uint8_t slot : {1, 2, 3}) state.passwords[{1, slot}] = {1, slot, 0, 0xFFFFFFFF, "123456"};
    for (std::uint32_t i = 0; i < 130; ++i) state.records.push_back({2, 9, 5000 + i});
    // A row of another lock waits in the table and stays.
    UnlockHistoryModel other;
    other.lockerId = "6";
    other.unlockerType = 2;
    other.unlockTime = 77;
    UnlockHistoryDB table;
    table.createDataBase();
    table.insertUnlockHistoryModel(other);
    // A request of the screen's own goes on while the battery is uploaded.
    screen->addRequestUrl(std::string("http://elsewhere.invalid/x"));
    int notified = 0;
    auto observer = std::make_shared<int>(0);
    platform::NotificationCenter::defaultCenter().addObserver(
        observer, UnlockVCModel::kPowerUploadedNotification,
        [&](const platform::Notification&) { ++notified; });

    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    Finished finished;
    EXPECT_EQ(open(front, finished), "开锁成功");
    ASSERT_EQ(finished.oks(), std::vector<bool>{true});
    runUntil(
        [&] { return notified > 0 && count("SELECT count(*) FROM unlock_records WHERE lock_id = 5") > 0; },
        30);

    // Deletions: slots 1 and 2 were relayed, reported and forgotten; slot 3 stays.
    EXPECT_EQ(state.passwords.count({1, 1}) + state.passwords.count({1, 2}), 0u);
    EXPECT_EQ(state.passwords.count({1, 3}), 1u);
    EXPECT_TRUE(MorvaneDeleteUnlockKeyHelper().getAllDeleteKeyCommandsForLockId(std::string("5")).empty());
    auto pending =
        service_.call("pwd/del_list.do", {{"lock_id", "5"}, {"access_token", token}, {"phone_sn", "SN"}});
    EXPECT_TRUE(pending["data"].empty()) << pending.dump();
    // Battery.
    EXPECT_EQ(count("SELECT count(*) FROM lock_power_history WHERE lock_id = 5 AND power = 64"), 1);
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(MorvaneUploadPowerHelper::sharedInstance()->canUploadDateForIpString("10.0.2.1"));
    const auto& urls = screen->requestUrls();
    EXPECT_NE(std::find(urls.begin(), urls.end(), "http://elsewhere.invalid/x"), urls.end());
    EXPECT_EQ(std::find(urls.begin(), urls.end(), serviceURL(UnlockVCModel::kPowerUploadURL)), urls.end());
    // Records: the 102 oldest went up; only their rows left the table; the rest wait.
    EXPECT_EQ(count("SELECT count(*) FROM unlock_records WHERE lock_id = 5"), 102);
    EXPECT_EQ(count("SELECT min(op_time) FROM unlock_records WHERE lock_id = 5"), 5000 * 1000);
    auto left = localRows("5");
    EXPECT_EQ(left.size(), 131u - 102u);
    for (const auto& row : left) EXPECT_GE(row->unlockTime, 5102);
    EXPECT_EQ(localRows("6").size(), 1u);
    // The second clear named exactly the uploaded records: the lock keeps the newest 29.
    const auto& kept = state.records;
    ASSERT_EQ(kept.size(), 29u);
    for (const auto& r : kept) EXPECT_GE(r.unlockTime, 5102u);
    HFUnlockHisClearModelDB clear;
    clear.createDataBase();
    EXPECT_FALSE(clear.getHisClearModel("5"));  // confirmed by the lock, so gone
}
