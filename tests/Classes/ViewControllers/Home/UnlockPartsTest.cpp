// The parts of opening a lock on their own: the upload text and the clear record, the command request's
// missing lock id, the history read's endings, and the timing recorder.
#include "tests/Classes/ViewControllers/Home/UnlockFixture.h"

#include "Classes/Ble/MainModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Classes/Domain/BLTCUnlockCountTest.h"

using namespace unlock_test;

namespace {

// Checks the pieces around an opening by calling them directly: text and bytes built from history
// rows, a request refused for its missing lock id, and the recorder's stored timings. Those tests
// need no lock. The last one does, and reads a history from a simulated lock that stops answering
// partway, then reads it again to see that the table holds no row twice. The rows built here share
// position 3, which is the number expected wherever the upload text carries one.
std::shared_ptr<UnlockHistoryModel> row(const std::string& lockId, int type, std::int64_t time,
                                        std::optional<std::string> userId = std::nullopt) {
    auto r = std::make_shared<UnlockHistoryModel>();
    r->lockerId = lockId;
    r->unlockerType = type;
    r->lockerPos = 3;
    r->unlockTime = time;
    r->userId = userId;
    return r;
}

// Only the type is set, because it changes the upload text: the same kind of row gains a pwd_no on
// a type 16 lock and has none on a type 1 lock.
std::shared_ptr<BleDevice> deviceOfType(int type) {
    auto device = std::make_shared<BleDevice>();
    device->lockType = type;
    return device;
}

class UnlockPartsTest : public testing_support::LockAppTest {};

}  // namespace

TEST_F(UnlockPartsTest, TheUploadTextIsTheWritersCompactJson) {
    auto history = GetUnlockHistoryModel::create();
    history->locker = deviceOfType(1);
    // Text values keep their blanks: nothing is stripped from what the writer made.
    EXPECT_EQ(history->getOpen_his_listInfoStringForModels({row("12", 0, 1700000000, "7"), row("1 2", 2, 5)}),
              R"([{"lock_id":"12","op_time":1700000000000,"op_way":0,"open_user_id":"7"},)"
              R"({"lock_id":"1 2","op_time":5000,"op_way":2,"pwd_no":3}])");
    history->locker = deviceOfType(16);
    EXPECT_EQ(history->getOpen_his_listInfoStringForModels({row("12", 0, 1, "7")}),
              R"([{"lock_id":"12","op_time":1000,"op_way":0,"open_user_id":"7","pwd_no":3}])");
}

TEST_F(UnlockPartsTest, TheClearRecordNamesEachRowAndFitsOneCommand) {
    auto bytes = GetUnlockHistoryModel::createClearUnlockHisCMDDataWithOpenHisList(
        {row("5", 1, 0x01020304), row("5", 1, 2), row("5", 1, 3)});
    ASSERT_TRUE(bytes);
    // One count byte is followed by ten bytes for each row, so three rows give 1 + 3 * 10 = 31.
    ASSERT_EQ(bytes->size(), 31u);
    EXPECT_EQ((*bytes)[0], 3);
    // The row's time follows the first two bytes with its lowest byte first: 0x01020304 becomes 04
    // 03 02 01. Four zero bytes fill the record up to ten.
    EXPECT_EQ(BleBytes(bytes->begin() + 1, bytes->begin() + 11),
              (BleBytes{0x80, 0x20, 0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0}));
    EXPECT_FALSE(GetUnlockHistoryModel::createClearUnlockHisCMDDataWithOpenHisList({}));
    std::vector<std::shared_ptr<UnlockHistoryModel>> many;
    // 103 rows would need 1 + 103 * 10 = 1031 bytes and are refused as a whole, not cut short.
    // With one row less the result is 1021 bytes, which fits.
    for (int i = 0; i < 103; ++i) many.push_back(row("5", 1, i));
    EXPECT_FALSE(GetUnlockHistoryModel::createClearUnlockHisCMDDataWithOpenHisList(many));
    many.pop_back();
    auto full = GetUnlockHistoryModel::createClearUnlockHisCMDDataWithOpenHisList(many);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), 1021u);  // the most a 0x608F command carries after its status
}

TEST_F(UnlockPartsTest, ACommandRequestWithoutALockIdIsAnsweredWithTheParameterError) {
    std::vector<platform::ErrorPtr> answers;
    MainModel::create()->gainKeyCmdForLockId(
        "", MainModel::kOpenDoor, [&](platform::Result<nlohmann::json> reply) {
            EXPECT_FALSE(reply);
            answers.push_back(reply.error());
        });
    // The loop is not run before this check, so the block is called once and within the request
    // call itself.
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0]->localizedDescription(), "参数不全");
}

TEST_F(UnlockPartsTest, TheTimingRecorderStoresOneRowPerClosedRecord) {
    auto recorder = BLTCUnlockCountTest::sharedInstance();
    BLTCUnlockTestDB table;
    table.createDataBase();
    // Ending without an open record must write no row; otherwise the count of one further down
    // would be wrong.
    recorder->endUnlocCountForStatus(true, "x");  // no record open
    EXPECT_TRUE(table.getAllKeyCommands().empty());

    const auto first = recorder->startUnlockCount();
    runFor(3);
    // Starting again closes the first record's id. The three seconds before it must not show up in
    // the stored total.
    const auto second = recorder->startUnlockCount();  // the first is dropped unstored
    EXPECT_FALSE(recorder->isOpen(first));
    EXPECT_TRUE(recorder->isOpen(second));
    recorder->beginConnect();
    runFor(1);
    recorder->finishConnectForStatus(false);
    runFor(1);
    recorder->endUnlocCountForStatus(false, "连接门锁失败,连接门锁无服务");
    auto rows = table.getAllKeyCommands();
    ASSERT_EQ(rows.size(), 1u);
    // One second of connecting and one second after it make 2000 milliseconds. Had the dropped
    // record's time been counted, the total would be 5000.
    EXPECT_DOUBLE_EQ(rows[0].totalTimeInterval, 2000);
    EXPECT_LT(rows[0].connectTimeInterval, 0);  // -1 minus the connect start
    EXPECT_EQ(rows[0].statusMessage, "连接门锁失败,连接门锁无服务");
    // Ending closes the record as well as storing it, so neither a current model nor the second id
    // stays open.
    EXPECT_FALSE(recorder->currentTestModel());
    EXPECT_FALSE(recorder->isOpen(second));
}

TEST_F(UnlockTest, AMissingQueryReplyReportsTheRecordsReadSoFar) {
    auto lock = addLock(1, 2);
    // The three records differ only in their times, 1000 to 1002, which keeps them apart as
    // separate rows.
    for (std::uint32_t i = 0; i < 3; ++i) lock->engine().state().records.push_back({2, 7, 1000 + i});
    makeCurrent(record("6", "10.0.2.2", "1"));
    // 0x6006 goes out in pieces 0 and 1; the answer to 0x600B (pieces 2 and 3) never comes.
    lock->dropReplyToWrite = 3;
    auto history = GetUnlockHistoryModel::create();
    history->dataModel = record("6", "10.0.2.2", "1");
    history->setCurrentViewController(screen);
    std::vector<bool> ended;
    history->findLockAndReadHistoryForIpString("10.0.2.2", [&](bool ok, ErrorPtr) { ended.push_back(ok); });
    runUntil([&] { return !screens->alerts.empty(); }, 120);
    EXPECT_EQ(screens->lastAlertMessage(), "获取记录3条");
    screens->pressAlert();
    // The read counts as a success although a reply was missing, because the three records that
    // arrived before it were kept.
    EXPECT_EQ(ended, std::vector<bool>{true});
    UnlockHistoryDB table;
    table.createDataBase();
    EXPECT_EQ(table.getAllUnlockHistoryFor("6").size(), 3u);

    // A second read stores nothing twice: the lock gives what it still holds again.
    history->findLockAndReadHistoryForIpString("10.0.2.2", [&](bool ok, ErrorPtr) { ended.push_back(ok); });
    // The first dialog has been pressed away by now, so this waits for the second read's own
    // dialog.
    runUntil([&] { return !screens->alerts.empty(); }, 120);
    screens->pressAlert();
    // Storing the same records again without a check would give six rows.
    EXPECT_EQ(table.getAllUnlockHistoryFor("6").size(), 3u);
}
