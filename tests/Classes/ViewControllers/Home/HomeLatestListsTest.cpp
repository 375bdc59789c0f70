// The home screen's two latest unlock records and pushed messages: the sections, either reply first,
// a failed request leaving its section empty, the "更多" buttons and the rows' look.
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

#include <algorithm>

#include "Classes/ViewControllers/Home/HFHomeUnlockRecordCell.h"
#include "Classes/ViewControllers/Home/HFHomeViewController.h"
#include "Classes/ViewControllers/Home/HFRecordCells.h"
#include "Classes/ViewControllers/Home/HFRecordListViewCtr.h"

using namespace home_test;

namespace {

// These paths key hold, release, `held`, `canned` and `lastForms`, so they have to match the path
// the screen asks for.
constexpr const char* kRecords = "lock/open_lock_his_list.do";
constexpr const char* kMessages = "lock/push_msg_list.do";

class HomeLatestListsTest : public HomeTest {
  protected:
    void SetUp() override {
        HomeTest::SetUp();
        const auto now = loop().nowMillis();
        Json records = Json::array(), messages = Json::array();
        for (int i = 0; i < 3; ++i) {
            // The records are one, two and three hours old with op_way 0, 1 and 2, so op_way 2 is
            // the one that a list of the two newest must leave out. Times come from the test's
            // loop in milliseconds: 3600000 is an hour.
            records.push_back({{"lock_id", "5"},
                               {"op_time", now - (i + 1) * 3600000},
                               {"op_way", i},
                               {"open_user_id", "7"}});
        }
        messages.push_back(
            {{"lock_id", "5"}, {"type", "0"}, {"msg", "密码错误"}, {"created_time", now - 7200000}});
        service.seed({{"unlock_records", records}, {"push_messages", messages}});
        signIn("owner", "7");
    }
    std::shared_ptr<HFHomeViewController> open() {
        auto tabs = openLock(lockRow("5", "2"), 1);
        auto tab = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers().front());
        return std::dynamic_pointer_cast<HFHomeViewController>(tab->viewControllers().front());
    }
    // The screen with its list scrolled to the end, where the messages' section lies below the lock's
    // header and its records.
    std::string dumpAtTheEnd(const std::shared_ptr<HFHomeViewController>& home) {
        // The max keeps a short list at the top: content of 500 in bounds of 600 would otherwise
        // give an offset of -100.
        auto& table = *home->tableView;
        table.setContentOffset({0, std::max(table.contentSize().height - table.bounds().height(), 0.0)});
        return ui.dump();
    }
    // Gives -1 for a section the table does not have yet, so a wait can poll early and an expected
    // 0 proves that the section is there and empty.
    int rows(const std::shared_ptr<HFHomeViewController>& home, int section) {
        return home->tableView->numberOfSections() > section ? home->tableView->numberOfRows(section) : -1;
    }
};

}  // namespace

TEST_F(HomeLatestListsTest, TwoNewestRecordsAndTheMessage) {
    auto home = open();
    ASSERT_TRUE(runUntil([&] { return rows(home, 0) == 2 && rows(home, 1) == 1; })) << ui.dump();
    ui.settle();
    auto dump = ui.dump();
    EXPECT_NE(dump.find("开门记录"), std::string::npos) << dump;
    EXPECT_NE(dumpAtTheEnd(home).find("推送信息"), std::string::npos) << ui.dump();
    EXPECT_NE(dump.find("App开锁"), std::string::npos);
    EXPECT_NE(dump.find("自定义密码开门"), std::string::npos);
    EXPECT_EQ(dump.find("一次性密码开锁"), std::string::npos) << "only the two newest";
    // Index 1 is the last record row, and the last row of a section has no line under it. Asking
    // the controller for the cell works wherever the list is scrolled.
    auto cell = std::dynamic_pointer_cast<HFHomeUnlockRecordCell>(home->cellForRow(*home->tableView, {0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->bottomSeparateLineView->isHidden());
    EXPECT_EQ(cell->userLabel->lineBreakMode, LineBreakMode::TruncateMiddle);
    EXPECT_EQ(cell->selectionStyle, TableViewCell::SelectionStyle::None);
    auto message =
        std::dynamic_pointer_cast<HFHomeMessageRecordCell>(home->cellForRow(*home->tableView, {1, 0}));
    ASSERT_TRUE(message);
    // The seeded msg is 密码错误, so the label is not a plain copy of it.
    EXPECT_EQ(message->messageTypeLabel->text(), "多次密码错误");
    EXPECT_TRUE(message->bottomSeparateLineView->isHidden());
    EXPECT_NE(message->timeLabel->text().find(' '), std::string::npos) << "date and time";
}

TEST_F(HomeLatestListsTest, EitherReplyMayComeFirst) {
    for (bool recordsFirst : {true, false}) {
        SCOPED_TRACE(recordsFirst ? "records first" : "messages first");
        hold(kRecords);
        hold(kMessages);
        auto home = open();
        // One request each, and both still unanswered; a reply that had slipped through would
        // upset the zeros below.
        ASSERT_TRUE(runUntil([&] { return held[kRecords].size() == 1 && held[kMessages].size() == 1; }));
        EXPECT_EQ(rows(home, 0), 0);
        EXPECT_EQ(rows(home, 1), 0);
        release(recordsFirst ? kRecords : kMessages);
        ui.settle();
        EXPECT_EQ(rows(home, 0), recordsFirst ? 2 : 0);
        EXPECT_EQ(rows(home, 1), recordsFirst ? 0 : 1);
        release(recordsFirst ? kMessages : kRecords);
        ui.settle();
        EXPECT_EQ(rows(home, 0), 2);
        EXPECT_EQ(rows(home, 1), 1);
        // The next round needs a home of its own with empty sections; the holds are set again at
        // the top of the loop.
        nav->popToRoot(false);
        ui.settle();
    }
}

// A section whose request failed stays empty, and says so: an empty section alone would read as no
// messages. Both failing together say it once.
TEST_F(HomeLatestListsTest, AFailedRequestLeavesItsSectionEmpty) {
    // Holding the messages alone lets the records arrive as usual, so the failure can be seen to
    // touch one section.
    hold(kMessages);
    auto home = open();
    ASSERT_TRUE(runUntil([&] { return rows(home, 0) == 2; }));
    release(kMessages, Json());  // the transfer fails
    ui.settle();
    EXPECT_EQ(rows(home, 1), 0);
    EXPECT_NE(dumpAtTheEnd(home).find("推送信息"), std::string::npos) << ui.dump();
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"网络请求出错了\"\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();

    hold(kRecords);
    hold(kMessages);
    ASSERT_TRUE(ui.pullToRefresh("tableView")) << ui.error();
    ASSERT_TRUE(runUntil([&] { return held[kRecords].size() == 1 && held[kMessages].size() == 1; }));
    // Both failures arrive before the alert is answered. Pressing it once and then finding no
    // alert shows that the second was not queued behind the first.
    release(kRecords, Json());
    release(kMessages, Json());
    ui.settle();
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"网络请求出错了\"\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(ui.alertText(), "") << "told once";

    // The next refresh asks again; a server refusal leaves the records section empty this time, and
    // only the service's own message is told.
    canned[kRecords] = {{"rlt_code", "LK0003"}, {"rlt_msg", "无权操作该门锁"}};
    ASSERT_TRUE(ui.pullToRefresh("tableView")) << ui.error();
    // The messages' row marks that their reply is in; the extra second gives the refused records
    // request time to raise its alert, which may come later.
    runUntil([&] { return rows(home, 1) == 1; });
    ui.wait(1);
    EXPECT_NE(ui.alertText().find("无权操作该门锁"), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(ui.alertText(), "") << "told once, by the service's message";
    // This section had two rows after the first load, so the refusal must not leave old rows
    // standing.
    EXPECT_EQ(rows(home, 0), 0);
    EXPECT_EQ(rows(home, 1), 1);
}

TEST_F(HomeLatestListsTest, ALockWithoutRecordsShowsTheHeadersOnly) {
    canned[kRecords] = {{"rlt_code", "KX0000"}, {"data", {{"rows", Json::array()}}}};
    auto home = open();
    // The wait goes by the messages, because the records' section counts 0 both before and after
    // its reply.
    ASSERT_TRUE(runUntil([&] { return rows(home, 1) == 1; }));
    ui.settle();
    EXPECT_EQ(rows(home, 0), 0);
    auto dump = ui.dump();
    EXPECT_NE(dump.find("开门记录"), std::string::npos);
    EXPECT_NE(dump.find("[更多]"), std::string::npos);
}

TEST_F(HomeLatestListsTest, MoreButtonsOpenTheRecordScreens) {
    auto home = open();
    ASSERT_TRUE(runUntil([&] { return rows(home, 0) == 2; }));
    ui.settle();
    // The second section's header, even when reused from the first, points at the messages.
    auto header = home->viewForHeader(*home->tableView, 0);
    // Off the view tree the header is free for reuse, and the next request for a header gets the
    // same object.
    header->removeFromSuperview();
    auto reused =
        std::static_pointer_cast<HFHomeTimeBaseHeaderView>(home->viewForHeader(*home->tableView, 1));
    EXPECT_EQ(reused, header);
    // The click handler is given the control alone, so the button itself has to carry its section.
    // A reused header that kept the first section's tag would open the unlock records from the
    // messages.
    EXPECT_EQ(reused->accessoryView()->tag, 101);
    home->rowHeaderButtonClicked(*std::static_pointer_cast<Control>(reused->accessoryView()));
    ui.settle();
    auto own = home->navigationController();
    EXPECT_EQ(own->topViewController()->className(), "HFMessageRecordsViewCtr");
    EXPECT_FALSE(home->hidesBottomBarWhenPushed);
    auto seen = [&](const char* id) {
        auto e = events();
        return std::find(e.begin(), e.end(), id) != e.end();
    };
    EXPECT_TRUE(seen("060507"));
    EXPECT_FALSE(seen("060505"));
    own->pop(false);
    ui.settle();

    auto first = std::static_pointer_cast<HFHomeTimeBaseHeaderView>(home->viewForHeader(*home->tableView, 0));
    home->rowHeaderButtonClicked(*std::static_pointer_cast<Control>(first->accessoryView()));
    ui.settle();
    EXPECT_EQ(own->topViewController()->className(), "HFUnlockRecordsViewCtr");
    EXPECT_TRUE(seen("060505"));
}

TEST_F(HomeLatestListsTest, TheFirstLoadAsksForTheRangeOfTheShownLocksKind) {
    // Until the lock's details come, "lock_kind" is still the previous lock's, or absent.
    const auto kindTwoStart = std::to_string(HFRecordListViewCtr::kKindTwoStart * 1000);
    // open() shows a lock of kind 2, while the stored kind is 1 in the first round and absent in
    // the second, so the range must not come from the stored key. The form carries milliseconds,
    // hence the constant times 1000.
    for (const auto& previous : {std::optional<std::string>("1"), std::optional<std::string>()}) {
        SCOPED_TRACE(previous.value_or("none"));
        SaveUserDataHelp::saveUserMessage(previous, "lock_kind");
        hold(kRecords);
        hold(kMessages);
        open();
        // With a single request held for each path, lastForms is the first load's form and not
        // that of a later reload.
        ASSERT_TRUE(runUntil([&] { return held[kRecords].size() == 1 && held[kMessages].size() == 1; }));
        EXPECT_EQ(lastForms[kRecords]["search_time_start"], kindTwoStart);
        EXPECT_EQ(lastForms[kMessages]["search_time_start"], kindTwoStart);
        release(kRecords);
        release(kMessages);
        nav->popToRoot(false);
        ui.settle();
    }
}
