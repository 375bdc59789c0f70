// The older summary tab through the driver: the rows its reply gives (title fallbacks, the missing
// address, the missing battery), what it stores, its failures, the one-time password entry and its
// reloads.
#include "Classes/ViewControllers/Home/SummarizeViewController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "tests/Classes/ViewControllers/Home/OlderScreensTestSupport.h"

using namespace older_test;

namespace {

// One string keys the request count, the last form sent and the canned reply, so all three must
// use this same path.
constexpr const char* kSummaryPath = "lock/view.do";

// Builds the data part of a canned reply: remark, name and address vary by case while the rest
// stays fixed. It carries no battery value, which is what makes the right label read "-1" instead
// of the emulator's "85".
Json summaryData(const std::string& remark, const std::string& name, const std::string& address) {
    return {{"id", 5},
            {"name", name},
            {"lock_no", "10.0.2.1"},
            {"remark_name", remark},
            {"status", "20"},
            {"allow_auth", "Y"},
            {"address", address},
            {"region_code", "110108"},
            {"auth_time_start", 1000},
            {"auth_time_end", 4102444800000}};
}

// Fixture for a summary tab whose lock is taken from the stored user data rather than from
// options, so what SetUp stores decides which lock loads.
class OlderSummaryTest : public OlderScreensTest {
  protected:
    void SetUp() override {
        OlderScreensTest::SetUp();
        // Must be stored before a test opens the screen: the request takes its lock_id from here,
        // and with none stored no request goes out.
        SaveUserDataHelp::saveUserMessage("5", "lock_id");
    }
    // Returns once the first load has ended, so a caller can read headArray and the stored values
    // at once.
    std::shared_ptr<SummarizeViewController> openSummary() {
        auto summary = open<SummarizeViewController>("SummarizeViewController");
        waitLoaded(summary);
        return summary;
    }
    // A load counts as running while the refresh control spins; settling afterwards lets the alert
    // or the new rows it brought appear before the test looks.
    void waitLoaded(const std::shared_ptr<SummarizeViewController>& summary) {
        ui.waitUntil([&] { return !summary->summarizeTableView->refreshControl()->isRefreshing(); });
        ui.settle();
    }
    static std::string head(const SummarizeViewController& summary, const char* key) {
        return summary.headArray.empty() ? "<none>" : summary.headArray[0]->value(key, "<none>");
    }
};

}  // namespace

// Uses the emulator's own reply, with nothing canned, so request, parsing and storing are checked
// together.
TEST_F(OlderSummaryTest, ShowsTheServiceDetailsInThreeRowsAndStoresThem) {
    auto summary = openSummary();
    ASSERT_EQ(count(kSummaryPath), 1);
    EXPECT_EQ(lastForms[kSummaryPath].at("lock_id"), "5");
    EXPECT_EQ(lastForms[kSummaryPath].at("access_token"), SaveUserDataHelp::readUserText("token"));
    EXPECT_EQ(head(*summary, "topLabelName"), "前门");
    EXPECT_EQ(head(*summary, "rightLabelName"), "85");
    EXPECT_TRUE(ui.exists("前门")) << ui.dump();
    EXPECT_TRUE(ui.exists("一次性密码")) << ui.dump();
    EXPECT_EQ(summary->isHuoseLandlord, 1);
    ASSERT_EQ(summary->modelArray.size(), 1u);
    EXPECT_EQ(summary->modelArray[0]->Id, "5");
    EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), "前门");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_no"), "10.0.2.1");
    EXPECT_EQ(SaveUserDataHelp::readUserText("status"), "20");
    EXPECT_TRUE(SaveUserDataHelp::readUserText("lockerEndTime"));
}

// Blank means more than empty here: " " and the full-width space U+3000 both send the title on to
// the name, and an address of two spaces shows the placeholder.
TEST_F(OlderSummaryTest, TitleFallsBackToTheNameThenNothingAndABlankAddressShowsThePlaceholder) {
    struct Case {
        const char *remark, *name, *address, *title, *shownAddress, *placeholder;
    };
    for (const auto& c : {Case{"前门", "10.0.2.1", "中关村大街1号", "前门", "中关村大街1号", ""},
                          Case{" ", "10.0.2.1", "", "10.0.2.1", "", SummarizeViewController::kNoAddress},
                          Case{"\u3000", "10.0.2.1", "中关村大街1号", "10.0.2.1", "中关村大街1号", ""},
                          Case{"", "", "  ", "", "", SummarizeViewController::kNoAddress}}) {
        SCOPED_TRACE(c.title);
        // Has to be set before the screen opens, because opening it sends the request.
        canned[kSummaryPath] = okReply(summaryData(c.remark, c.name, c.address));
        auto summary = openSummary();
        EXPECT_EQ(head(*summary, "topLabelName"), c.title);
        EXPECT_EQ(head(*summary, "bottomLabelName"), c.shownAddress);
        EXPECT_EQ(head(*summary, "bottomPlaceholderLabelName"), c.placeholder);
        // The reply has no power.
        EXPECT_EQ(head(*summary, "rightLabelName"), "-1");
        EXPECT_EQ(SaveUserDataHelp::readUserText("regionCode"), "110108");
        // Takes this case's screen off the stack so the next one starts again from the bottom
        // screen.
        nav->pop(false);
        ui.settle();
    }
    // The last case's address is stored as it came, two spaces; blanks are replaced for display,
    // not in storage.
    EXPECT_EQ(SaveUserDataHelp::readUserText("detailAddress"), "  ");
}

TEST_F(OlderSummaryTest, WithoutALockIdItSaysOtherErrorAndAFailureKeepsTheRows) {
    SaveUserDataHelp::removeUser("lock_id");
    auto bare = openSummary();
    EXPECT_EQ(count(kSummaryPath), 0);
    EXPECT_EQ(ui.alertText(), alert("其他错误"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    nav->pop(false);
    ui.settle();

    SaveUserDataHelp::saveUserMessage("5", "lock_id");
    auto summary = openSummary();
    // Set after the first load, so the rows on screen come from a good reply and just the refresh
    // fails.
    canned[kSummaryPath] = {{"rlt_code", "KX9999"}, {"rlt_msg", "系统繁忙"}};
    ASSERT_TRUE(ui.pullToRefresh());
    waitLoaded(summary);
    EXPECT_EQ(ui.alertText(), alert("系统繁忙"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(head(*summary, "topLabelName"), "前门");
}

TEST_F(OlderSummaryTest, ALostSessionShowsOnlyTheSessionDropsAlert) {
    auto summary = openSummary();
    // The result goes unchecked because a dialog may or may not be up at this point.
    ui.pressAlert("确定");
    canned[kSummaryPath] = {{"rlt_code", "CM0001"}, {"rlt_msg", "登录失效"}};
    ASSERT_TRUE(ui.pullToRefresh());
    waitLoaded(summary);
    EXPECT_EQ(ui.alertText(), alert("登录失效"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    // A second dialog here would mean the screen had also reported the lost session as an ordinary
    // failure.
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
}

TEST_F(OlderSummaryTest, TheOneTimePasswordRowChecksTheWindowThenPushesTheSendKeyScreen) {
    auto summary = openSummary();
    // The first two rows only deselect.
    ASSERT_TRUE(ui.pickRow("前门")) << ui.error();
    EXPECT_EQ(nav->topViewController(), summary);

    // The owner's window as the service gives it starts at 0; here it ran from 1 to 2 seconds.
    SaveUserDataHelp::saveUserMessage("1000", "lockerStratTime");
    // The present is far past 2000 ms, so the tap is refused before anything is pushed.
    SaveUserDataHelp::saveUserMessage("2000", "lockerEndTime");
    ASSERT_TRUE(ui.pickRow("一次性密码")) << ui.error();
    EXPECT_EQ(ui.alertText(), alert("您的授权已失效，无法执行下发一次性密码操作！"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(nav->topViewController(), summary);

    // With the end moved far ahead and the start still 1000, the same row on the same screen now
    // passes, so the window is read at the tap.
    SaveUserDataHelp::saveUserMessage("4102444800000", "lockerEndTime");
    ASSERT_TRUE(ui.pickRow("一次性密码")) << ui.error();
    ui.settle();
    auto sendKey = topStandIn();
    ASSERT_TRUE(sendKey) << ui.dump();
    EXPECT_EQ(sendKey->className(), "SendKeyViewController");
    EXPECT_EQ(sendKey->options().at("sendkeyType"), 0);
    // The next screen gets the model as text values, not as a shared object.
    EXPECT_EQ(sendKey->options().at("model"), summary->modelArray[0]->textValues());
    EXPECT_EQ(sendKey->options()["model"]["Id"], "5");
    EXPECT_EQ(events().back(), "040301");
    EXPECT_FALSE(summary->summarizeTableView->indexPathForSelectedRow());
}

TEST_F(OlderSummaryTest, EachOfItsThreeNotificationsReloadsOnce) {
    auto summary = openSummary();
    int loads = count(kSummaryPath);
    // The space at the end of the last name belongs to it; without it a different notification
    // would be posted.
    for (const char* name : {"changeLockerNameOrLockerRemarkSucessNotification",
                             "changeLockerAddressSucessNotification", "ZKDelectSuccessNotificationName "}) {
        platform::NotificationCenter::defaultCenter().post(name);
        // Waiting after each post keeps the reloads apart, so the count must rise by exactly one
        // per name.
        waitLoaded(summary);
        EXPECT_EQ(count(kSummaryPath), ++loads) << name;
    }
}
