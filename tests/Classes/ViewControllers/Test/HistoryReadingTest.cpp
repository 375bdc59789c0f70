// The history reading test through the driver against the service and the simulated lock: the
// server's list asked for at load, and a reading that ends with the lock's local rows listed, whether
// the lock was out of reach, had records or had none.
#include "Classes/Core/Store/RecordTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Test/GetUnlockHistoryViewCtr.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Foundation/Date.h"
#include "tests/Classes/ViewControllers/Test/TestToolsFixture.h"

using namespace test_tools_test;

namespace {

constexpr const char* kHistoryListPath = "lock/open_lock_his_list.do";
constexpr const char* kHistoryUploadPath = "lock/open_lock_his_upload.do";

// Seconds since 1970 of a Shanghai time.
std::uint32_t historyTestTime(const char* text) {
    return static_cast<std::uint32_t>(
        *platform::date::parse(text, "yyyy-MM-dd HH:mm:ss", platform::date::kShanghai) /
        platform::kMicrosPerSecond);
}

class HistoryReadingTest : public TestToolsTest {
  protected:
    void SetUp() override {
        TestToolsTest::SetUp();
        bluetoothOn();
        SaveUserDataHelp::saveUserMessage("5", "lock_id");
    }
    // The service's lock 5 (type 16, 10.0.2.1) with these records.
    void lockInRange(std::vector<locksim::UnlockRecord> records) {
        locksim::LockState state;
        state.address = 0x0A000201u;
        state.lockType = 16;
        state.records = std::move(records);
        putInRange(locksim::SimulatedLock::create(state));
    }
    // A row of lock 5 in the local table.
    static void storeRow(int type, int slot, const char* time) {
        UnlockHistoryDB db;
        db.createDataBase();
        UnlockHistoryModel row;
        row.lockerId = "5";
        row.unlockerType = type;
        row.lockerPos = static_cast<std::int16_t>(slot);
        row.unlockTime = historyTestTime(time);
        db.insertUnlockHistoryModel(row);
    }
    std::shared_ptr<GetUnlockHistoryViewCtr> openTest() {
        auto screen = open<GetUnlockHistoryViewCtr>("GetUnlockHistoryViewCtr",
                                                    {{"dataModel", {{"Id", "5"}, {"lock_no", "10.0.2.1"}}}});
        ui.waitUntil([&] { return count(kHistoryListPath) == 1; });
        ui.settle();
        return screen;
    }
    // Taps the button, answers the model's message and waits for the list; the message.
    std::string read(const std::shared_ptr<GetUnlockHistoryViewCtr>& screen) {
        const int uploads = count(kHistoryUploadPath);
        EXPECT_TRUE(ui.tap("获取开门记录")) << ui.error();
        EXPECT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 120)) << ui.dump();
        const auto message = ui.alertText();
        EXPECT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        if (!screen->dataArray.empty()) {
            EXPECT_TRUE(ui.waitUntil([&] { return count(kHistoryUploadPath) == uploads + 1; }));
        }
        ui.settle();
        return message;
    }
    std::vector<std::string> shownRows(const GetUnlockHistoryViewCtr& screen) {
        std::vector<std::string> rows;
        for (int row = 0; row < screen.tableView->numberOfRows(0); ++row)
            rows.push_back(screen.tableView->cellForRow({0, row})->textLabel()->text());
        return rows;
    }
};

}  // namespace

TEST_F(HistoryReadingTest, AtLoadItAsksTheServerForThreeDaysAndShowsNothing) {
    const std::int64_t now = platform::RunLoop::main().nowMillis();
    auto screen = openTest();
    const auto& form = lastForms[kHistoryListPath];
    EXPECT_EQ(form.at("lock_id"), "5");
    EXPECT_EQ(form.at("search_time_end"), std::to_string(now));
    EXPECT_EQ(form.at("search_time_start"), std::to_string(now - 259200000));
    EXPECT_EQ(form.at("current_page"), "1");
    EXPECT_EQ(form.at("page_size"), "20");
    // The reply is not shown: the table waits for the first reading.
    storeRow(1, 3, "2026-03-01 08:00:00");
    ui.settle();
    EXPECT_TRUE(screen->dataArray.empty());
    EXPECT_EQ(screen->tableView->numberOfRows(0), 0);
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_EQ(screen->vcModel()->currentViewController(), screen);
}

TEST_F(HistoryReadingTest, OutOfReachTheLocalRowsStillShowAfterTheMessage) {
    storeRow(1, 3, "2026-03-01 08:00:00");
    storeRow(2, 12, "2026-03-01 09:30:05");
    auto screen = openTest();
    EXPECT_EQ(read(screen), "<alert>\n  \"未发现设备\"\n  [确定]\n");
    EXPECT_EQ(shownRows(*screen),
              (std::vector<std::string>{"按键密码开门    0x0003     2026-03-01 08:00:00",
                                        "一次性密码开门    0x000c     2026-03-01 09:30:05"}));
    // The model went on to upload them, and the screen stayed.
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(HistoryReadingTest, TheLockRecordsReadJoinTheLocalRows) {
    storeRow(4, 7, "2026-03-01 07:00:00");
    lockInRange(
        {{0, 0, historyTestTime("2026-03-02 10:00:00")}, {1, 5, historyTestTime("2026-03-02 11:00:00")}});
    auto screen = openTest();
    EXPECT_EQ(read(screen), "<alert>\n  \"获取记录2条\"\n  [确定]\n");
    // The application opening was not made by this phone for the signed-in user: it names nobody.
    EXPECT_EQ(shownRows(*screen),
              (std::vector<std::string>{"时效密码开门    0x0007     2026-03-01 07:00:00",
                                        "App开门    (null)     2026-03-02 10:00:00",
                                        "按键密码开门    0x0005     2026-03-02 11:00:00"}));
}

TEST_F(HistoryReadingTest, ALockWithoutLocalRowsGivesAnEmptyTable) {
    lockInRange({});
    auto screen = openTest();
    EXPECT_EQ(read(screen), "<alert>\n  \"暂无更多开门记录\"\n  [确定]\n");
    EXPECT_TRUE(screen->dataArray.empty());
    EXPECT_EQ(screen->tableView->numberOfRows(0), 0);
}

TEST_F(HistoryReadingTest, TheRowTextJoinsWaySlotAndTime) {
    struct Case {
        int type;
        int slot;
        std::optional<std::string> user;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "7", "App开门    7     2026-03-01 08:00:00"},
        {0, 0, std::nullopt, "App开门         2026-03-01 08:00:00"},
        {1, 0x1234, std::nullopt, "按键密码开门    0x1234     2026-03-01 08:00:00"},
        {9, 1, std::nullopt, "    0x0001     2026-03-01 08:00:00"},
    };
    for (const auto& c : cases) {
        UnlockHistoryModel row;
        row.unlockerType = c.type;
        row.lockerPos = static_cast<std::int16_t>(c.slot);
        row.userId = c.user;
        row.unlockTime = historyTestTime("2026-03-01 08:00:00");
        EXPECT_EQ(GetUnlockHistoryViewCtr::rowText(row), c.text) << c.type;
    }
}
