// Steps of the opening and its chain shown one by one: failures before the command is sent, the
// battery's two hours, the record-cache clear, the lock read's endings, and the chain's server
// failures, which keep everything for the next opening.
#include "tests/Classes/ViewControllers/Home/UnlockFixture.h"

#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/Base64.h"
#include "tests/support/ScriptedTransport.h"
#include "tests/support/ServiceTestSupport.h"

using namespace unlock_test;

namespace {

namespace sc = server_commands;

std::shared_ptr<HFUnlockHisClearModel> clearRecord(const std::string& lockId) {
    HFUnlockHisClearModelDB db;
    db.createDataBase();
    return db.getHisClearModel(lockId);
}

void storeClearRecord(const std::string& lockId, const std::string& base64) {
    HFUnlockHisClearModel record;
    record.lock_id = lockId;
    record.base64DataString = base64;
    HFUnlockHisClearModelDB db;
    db.createDataBase();
    db.updateModelInfoWithEntity(record);
}

}  // namespace

// Failures before the command reaches the lock: the dialog, the usage event, the cache kept, and the
// completion called only once the dialog is dismissed.
TEST_F(UnlockTest, FailuresBeforeSendingKeepTheCommandAndEndOnDismissal) {
    struct Case {
        const char* name;
        int type;
        std::function<void(RecordingLock&)> arrange;
        const char* dialog;
        const char* eventId;  // none: no connect-failure event at all
    };
    const Case cases[] = {
        {"undecodable command", 16,
         [](RecordingLock&) {
             auto command = cachedCommand("5");
             command->command = "!!!!";
             MainModel::saveKeyCmd(command);
         },
         "开锁失败", nullptr},
        // Without the profile's service the link set-up is given up as "no service" (103).
        {"no service", 1, [](RecordingLock& lock) { lock.services.clear(); }, "连接门锁失败", "030202"},
        {"link lost in the exchange", 16,
         [](RecordingLock& lock) { lock.dropLinkAt = [](int w) { return w == 0; }; }, "连接门锁中断",
         nullptr},
    };
    std::uint32_t n = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lock = addLock(c.type, ++n);
        const std::string address = "10.0.2." + std::to_string(n);
        auto front = record("5", address, c.type == 1 ? "1" : "2");
        makeCurrent(front);
        KeyCmdDB().deleteTable();
        auto command = fetchCommand(front);
        ASSERT_TRUE(command);
        c.arrange(*lock);
        command = cachedCommand("5");
        const auto before = platform::StatisticsClient::shared().eventIds().size();
        Finished finished;
        ASSERT_TRUE(model->openLockWith(front, command, finished.handler()));
        runUntil([&] { return !screens->alerts.empty(); }, 120);
        EXPECT_EQ(screens->lastAlertMessage(), c.dialog);
        runFor(5);
        EXPECT_TRUE(finished.calls.empty());  // the dialog holds the end back
        EXPECT_TRUE(model->isUnlocking());
        screens->pressAlert();
        runUntil([&] { return !finished.calls.empty(); }, 10);
        EXPECT_EQ(finished.oks(), std::vector<bool>{false});
        EXPECT_TRUE(lock->engine().receivedPackets(0x6004).empty());
        EXPECT_TRUE(cachedCommand("5"));
        auto ids = platform::StatisticsClient::shared().eventIds();
        ids.erase(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(before));
        for (const char* id : {"030200", "030201", "030202", "030203", "030204"}) {
            const bool expected = c.eventId && std::string(c.eventId) == id;
            EXPECT_EQ(std::count(ids.begin(), ids.end(), id), expected ? 1 : 0) << id;
        }
        radio->remove(lock);
        model = UnlockVCModel::create(screen);
    }
}

// A second opening on the same model finds the lock still connected and does not connect again.
TEST_F(UnlockTest, ASecondOpeningKeepsTheLink) {
    addLock(16, 1);
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    Finished finished;
    EXPECT_EQ(open(front, finished), "开锁成功");
    const auto connections = radio->stats().connections;
    runFor(6);
    EXPECT_EQ(open(front, finished), "开锁成功");
    EXPECT_EQ(radio->stats().connections, connections);
}

// The battery is read again once two hours have passed since its last upload, not a second earlier.
TEST_F(UnlockTest, TheBatteryIsReadOnceItsUploadIsTwoHoursOld) {
    auto lock = addLock(16, 1);
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    Finished finished;
    EXPECT_EQ(open(front, finished), "开锁成功");  // connected: the check follows the tap within 0.2 s
    runFor(6);
    auto power = MorvaneUploadPowerHelper::sharedInstance();
    for (const auto& [age, read] : std::vector<std::pair<double, bool>>{{7199, false}, {7200, true}}) {
        SCOPED_TRACE(age);
        const auto before = lock->engine().receivedPackets(0x6007).size();
        power->currentUploadPowerDate(platform::RunLoop::main().nowSeconds() - age, "10.0.2.1");
        EXPECT_EQ(open(front, finished), "开锁成功");
        EXPECT_EQ(lock->engine().receivedPackets(0x6007).size() - before, read ? 1u : 0u);
        runFor(6);
    }
}

// The clear step: sent only with a lock record on the model; the stored record goes only when the lock
// confirms it.
TEST_F(UnlockTest, TheStoredClearRecordGoesOnlyWhenTheLockConfirmsIt) {
    auto lock = addLock(16, 1);
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    struct Case {
        const char* name;
        bool withRecord;  // the screen handed the lock record over
        std::uint32_t clearStatus;
        bool clearSent;
        bool recordKept;
    };
    const Case cases[] = {
        {"confirmed", true, kBleStatusOk, true, false},
        {"refused", true, kBleStatusFailed, true, true},
        {"no lock record", false, kBleStatusOk, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lock->engine().faults() = {};
        lock->engine().faults().statusFor[0x608F] = c.clearStatus;
        storeClearRecord("5", "AYAgAQAAAAAAAAA=");  // one record, time 1
        const auto before = lock->engine().receivedPackets(0x608F).size();
        auto command = fetchCommand(front);
        ASSERT_TRUE(command);
        model->dataModel = c.withRecord ? front : nullptr;
        Finished finished;
        ASSERT_TRUE(model->openLockWith(front, command, finished.handler()));
        runUntil([&] { return !screens->alerts.empty(); }, 120);
        EXPECT_EQ(screens->lastAlertMessage(), "开锁成功");
        screens->pressAlert();
        runUntil([&] { return !finished.calls.empty(); }, 120);
        EXPECT_EQ(finished.oks(), std::vector<bool>{true});
        EXPECT_EQ(lock->engine().receivedPackets(0x608F).size() > before, c.clearSent);
        EXPECT_EQ(clearRecord("5") != nullptr, c.recordKept);
        runFor(6);
    }
}

// The lock read on its own, with a screen: each ending and its message.
TEST_F(UnlockTest, TheLockReadEndsWithItsMessage) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<RecordingLock>(std::uint32_t)>
            arrange;  // the lock at 10.0.2.<n>, or none
        const char* message;
        bool ok;
        bool batteryReset;
    };
    const Case cases[] = {
        {"no lock", [](std::uint32_t) { return nullptr; }, "未发现设备", false, false},
        {"no service",
         [&](std::uint32_t n) {
             auto lock = addLock(1, n);
             lock->services.clear();
             return lock;
         },
         "连接设备无服务", false, false},
        {"exchange fails", [&](std::uint32_t n) { return addLock(16, n, /*advertiseType=*/false); },
         "连接设备失败", false, false},
        {"read refused",
         [&](std::uint32_t n) {
             auto lock = addLock(16, n);
             lock->engine().faults().statusFor[0x6006] = kBleStatusFailed;
             return lock;
         },
         "获取开门记录失败", false, false},
        {"no records", [&](std::uint32_t n) { return addLock(16, n); }, "暂无更多开门记录", true, false},
        {"three pages, battery changed",
         [&](std::uint32_t n) {
             auto lock = addLock(1, n);
             for (std::uint32_t i = 0; i < 5; ++i) lock->engine().state().records.push_back({2, 7, 1000 + i});
             lock->engine().state().historyPageSize = 2;
             lock->engine().state().powerChanged = true;
             return lock;
         },
         "获取记录5条", true, true},
    };
    auto power = MorvaneUploadPowerHelper::sharedInstance();
    std::uint32_t n = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string address = "10.0.2." + std::to_string(++n);
        auto lock = c.arrange(n);
        power->currentUploadPowerDate(platform::RunLoop::main().nowSeconds(), address);
        auto history = GetUnlockHistoryModel::create();
        history->dataModel = record("6", address, "1");
        history->setCurrentViewController(screen);
        std::vector<bool> ended;
        history->findLockAndReadHistoryForIpString(address, [&](bool ok, ErrorPtr) { ended.push_back(ok); });
        runUntil([&] { return !screens->alerts.empty(); }, 120);
        EXPECT_EQ(screens->lastAlertMessage(), c.message);
        EXPECT_TRUE(ended.empty());
        screens->pressAlert();
        EXPECT_EQ(ended, std::vector<bool>{c.ok});
        EXPECT_EQ(power->canUploadDateForIpString(address), c.batteryReset);
        history.reset();
        if (lock) radio->remove(lock);
        runFor(2);
    }
}

// The chain's server requests fail: nothing is lost. The notification still comes, the battery is
// read again next time, the stored deletions stay, the records stay in the table with no clear record;
// the next opening delivers them all.
TEST_F(UnlockTest, AChainWhoseRequestsFailKeepsEverythingForTheNextOpening) {
    auto lock = addLock(16, 1);
    auto& state = lock->engine().state();
    state.battery = 55;
    for (std::uint8_t slot : {1, 2}) state.passwords[{1, slot}] = {1, slot, 0, 0xFFFFFFFF, "123456"};
    for (std::uint32_t i = 0; i < 4; ++i) state.records.push_back({2, 9, 5000 + i});
    int notified = 0;
    auto observer = std::make_shared<int>(0);
    platform::NotificationCenter::defaultCenter().addObserver(
        observer, UnlockVCModel::kPowerUploadedNotification,
        [&](const platform::Notification&) { ++notified; });
    auto transport = std::make_shared<testing_support::ScriptedTransport>();
    transport->failing = {"lock/power_his_upload.do", "pwd/fk_del_success.do",
                          "lock/open_lock_his_upload.do"};
    platform::URLSession::shared().setTransport(transport);

    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    Finished finished;
    EXPECT_EQ(open(front, finished), "开锁成功");
    EXPECT_EQ(finished.oks(), std::vector<bool>{true});
    runFor(5);
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(MorvaneUploadPowerHelper::sharedInstance()->canUploadDateForIpString("10.0.2.1"));
    EXPECT_EQ(MorvaneDeleteUnlockKeyHelper().getAllDeleteKeyCommandsForLockId(std::string("5")).size(), 2u);
    UnlockHistoryDB table;
    table.createDataBase();
    EXPECT_EQ(table.getAllUnlockHistoryFor("5").size(), 5u);  // four records and the opening
    EXPECT_FALSE(clearRecord("5"));
    EXPECT_EQ(state.records.size(), 5u);
    EXPECT_EQ(count("SELECT count(*) FROM unlock_records WHERE lock_id = 5"), 0);

    transport->failing.clear();
    runFor(2);
    EXPECT_EQ(open(front, finished), "开锁成功");
    EXPECT_EQ(finished.oks(), (std::vector<bool>{true, true}));
    runUntil(
        [&] { return notified > 1 && count("SELECT count(*) FROM unlock_records WHERE lock_id = 5") > 0; },
        30);
    EXPECT_EQ(count("SELECT count(*) FROM lock_power_history WHERE lock_id = 5 AND power = 55"), 1);
    EXPECT_TRUE(MorvaneDeleteUnlockKeyHelper().getAllDeleteKeyCommandsForLockId(std::string("5")).empty());
    EXPECT_EQ(count("SELECT count(*) FROM unlock_records WHERE lock_id = 5"), 6);
    EXPECT_TRUE(table.getAllUnlockHistoryFor("5").empty());
    EXPECT_TRUE(state.records.empty());
}

// Deletions the lock refuses are not reported: the server still lists them, they stay stored, and the
// opening still ends as a success, once.
TEST_F(UnlockTest, RefusedDeletionsAreNotReported) {
    auto lock = addLock(16, 1);
    auto& state = lock->engine().state();
    for (std::uint8_t slot : {1, 2}) state.passwords[{1, slot}] = {1, slot, 0, 0xFFFFFFFF, "123456"};
    lock->engine().faults().statusFor[0x600E] = kBleStatusFailed;
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    Finished finished;
    EXPECT_EQ(open(front, finished), "开锁成功");
    runFor(5);
    EXPECT_EQ(finished.oks(), std::vector<bool>{true});
    EXPECT_EQ(lock->engine().receivedPackets(0x600E).size(), 2u);
    EXPECT_EQ(state.passwords.size(), 2u);
    EXPECT_EQ(MorvaneDeleteUnlockKeyHelper().getAllDeleteKeyCommandsForLockId(std::string("5")).size(), 2u);
    auto pending =
        service_.call("pwd/del_list.do", {{"lock_id", "5"}, {"access_token", token}, {"phone_sn", "SN"}});
    EXPECT_EQ(pending["data"].size(), 2u) << pending.dump();
    EXPECT_EQ(eventCount("030301"), 1);
}

// A lock read without a screen (as the chain makes it) shows and hides no busy indicator: the one
// another screen shows meanwhile stays.
TEST_F(UnlockTest, AReadWithoutAScreenLeavesOtherBusyIndicatorsAlone) {
    auto lock = addLock(16, 1);
    lock->engine().state().records.push_back({2, 7, 1000});
    auto other = platform::ui::ViewController::create<BaseViewController>();
    ScreenServices::shared().showBusy(other);
    const auto mark = screens->log.size();
    auto history = GetUnlockHistoryModel::create();
    history->dataModel = record("5", "10.0.2.1", "2");
    std::vector<bool> ended;
    history->findLockAndReadHistoryForIpString("10.0.2.1", [&](bool ok, ErrorPtr) { ended.push_back(ok); });
    runUntil([&] { return !ended.empty(); }, 120);
    EXPECT_EQ(ended, std::vector<bool>{true});
    EXPECT_EQ(
        std::count(screens->log.begin() + static_cast<std::ptrdiff_t>(mark), screens->log.end(), "hide-busy"),
        0);
    EXPECT_EQ(screens->busyVisible, 1);
}

// An opening cancelled while its deletions are relayed sends no further deletion: the next opening
// finds the link free, and its own relay sends what is left.
TEST_F(UnlockTest, ACancelledRelaySendsNoMore) {
    auto lock = addLock(16, 1);
    auto& state = lock->engine().state();
    for (std::uint8_t slot : {1, 2}) state.passwords[{1, slot}] = {1, slot, 0, 0xFFFFFFFF, "123456"};
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    model->dataModel = front;
    bool fetched = false;
    model->requestAndSaveDeletePWDCmdListForLockId("5", [&](platform::Status) { fetched = true; });
    runUntil([&] { return fetched; }, 30);
    auto command = fetchCommand(front);
    ASSERT_TRUE(command);
    lock->engine().faults().replyDelay = 0.5;
    Finished finished;
    ASSERT_TRUE(model->openLockWith(front, command, finished.handler()));
    ASSERT_TRUE(runUntil([&] { return !lock->engine().receivedPackets(0x600E).empty(); }, 60));
    model->cancelUnlock();
    EXPECT_EQ(finished.oks(), std::vector<bool>{false});
    runFor(1);  // the reply to the deletion in flight
    EXPECT_EQ(lock->engine().receivedPackets(0x600E).size(), 1u);
    screens->alerts.clear();
    ASSERT_TRUE(model->openLockWith(front, command, finished.handler()));
    runUntil([&] { return !screens->alerts.empty(); }, 60);
    ASSERT_FALSE(screens->alerts.empty());
    EXPECT_EQ(screens->alerts.front().message, "开锁成功");
    screens->pressAlert();
    runUntil([&] { return finished.calls.size() > 1; }, 120);
    EXPECT_EQ(finished.oks(), (std::vector<bool>{false, true}));
    EXPECT_EQ(lock->engine().receivedPackets(0x600E).size(), 3u);  // one before the cancel, two after
    EXPECT_TRUE(state.passwords.empty());
    runFor(5);
    EXPECT_TRUE(MorvaneDeleteUnlockKeyHelper().getAllDeleteKeyCommandsForLockId(std::string("5")).empty());
    EXPECT_EQ(eventCount("030301"), 1);
}

// What counts as a done deletion: a reply 0x200E or 0x2005 with status 0. Another reply, a refusal or
// a text that does not decode leaves the id out of the report, and the relay goes on.
TEST_F(UnlockTest, OnlyDeletionAndPasswordRepliesWithStatusZeroCountAsDone) {
    auto lock = addLock(16, 1);
    lock->engine().state().passwords[{1, 1}] = {1, 1, 0, 0xFFFFFFFF, "123456"};
    lock->engine().faults().statusFor[kBleCmdDeleteCard] = kBleStatusOk;
    CMD_VALUES values;
    values.lock_id = 0x0A000201u;
    const std::vector<std::pair<std::string, std::string>> stored = {
        {"deleted", base64Encode(sc::deletePassword(values, {sc::kCustomPassword, 1}))},
        {"set", base64Encode(*sc::setPassword(values, {sc::kCustomPassword, 4, 0, 0xFFFFFFFF, "654321"}))},
        {"card", base64Encode(sc::deleteCard(values, {77}))},
        {"undecodable", "!!!!"},
    };
    for (const auto& [id, text] : stored) {
        auto item = std::make_shared<DeleteKeyCMDModel>();
        item->lock_id = "5";
        item->Id = id;
        item->command_val = text;
        MorvaneDeleteUnlockKeyHelper().saveDeleteUnlockKeyModel(item);
    }
    // The report is caught on its way out.
    auto transport = std::make_shared<testing_support::ScriptedTransport>();
    transport->failing = {"pwd/fk_del_success.do"};
    platform::URLSession::shared().setTransport(transport);
    auto front = record("5", "10.0.2.1", "2");
    Finished finished;
    ASSERT_TRUE(startOpening(front, finished));
    screens->pressAlert();
    runUntil([&] { return !finished.calls.empty(); }, 120);
    EXPECT_EQ(finished.oks(), std::vector<bool>{true});
    EXPECT_EQ(lock->engine().receivedPackets(0x600E).size() + lock->engine().receivedPackets(0x6005).size() +
                  lock->engine().receivedPackets(0x6018).size(),
              3u);
    ASSERT_EQ(transport->failed.size(), 1u);
    auto ids = testing_support::decodeForm(transport->failed[0].body).at("pwd_ids");
    EXPECT_TRUE(ids == "deleted,set" || ids == "set,deleted") << ids;
    EXPECT_EQ(MorvaneDeleteUnlockKeyHelper().getAllDeleteKeyCommandsForLockId(std::string("5")).size(), 4u);
}
