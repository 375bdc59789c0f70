// The unlock-record and message screens through the driver against the lock service emulator on
// loopback: their default and chosen date ranges, day sections, paging (a load-more that brings
// nothing asks for the same page again), the empty-page dialogs and the two newest entries the home
// screen asks for.
#include <gtest/gtest.h>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/HFMessageRecordsViewCtr.h"
#include "Classes/ViewControllers/Home/HFRecordCells.h"
#include "Classes/ViewControllers/Home/HFUnlockRecordsViewCtr.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/UIKit/UIKit.h"
#include "Utils/ServiceURL.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/SeedWorld.h"
#include "tests/support/ServiceSession.h"

using namespace platform::ui;
using lockservice::Json;

namespace {

constexpr std::int64_t kHour = 3600;

// Seconds of a Shanghai wall-clock time.
std::int64_t at(const std::string& text) {
    // The parsed value is in microseconds, so dividing by 1000000 gives whole seconds. The records
    // and messages store milliseconds, which is why callers multiply the result by 1000. Text that
    // does not match the pattern has no value to return.
    return platform::date::parse(text, "yyyy-MM-dd HH:mm:ss", platform::date::kShanghai).value() / 1000000;
}

// Holds one service, one window and the screen under test. A test seeds and starts the service
// with start(), then builds the screen with open(); the scrolling, date and listing helpers work
// on whatever `screen` points to, so it has to be set before they are called.
class RecordScreensTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        // Read once, so the times written into the records and the times expected on the screen
        // are computed from the same moment.
        now = static_cast<std::int64_t>(loop().nowSeconds());
    }
    void TearDown() override {
        // The screen, its stack and its window go first, while the transport and the service they
        // talk to are still there. The base fixture is torn down last.
        screen.reset();
        nav.reset();
        window.reset();
        platform::URLSession::shared().setTransport(nullptr);
        service.stop();
        LockAppTest::TearDown();
    }
    // The service with the lock "5" (kind), its owner 7 signed in, its member 8, and these records and
    // messages.
    void start(const std::string& kind, Json records, Json messages) {
        // The order matters: the tables are seeded before the service starts, its base URL is
        // stored once it runs, and the sign-in is stored after that. A test therefore calls
        // start() before open(), whose first page request needs all three.
        service.seed(
            testing_support::SeedWorld(kind)
                .owner({{"user_id", "7"},
                        {"account", "owner"},
                        {"password", "pw"},
                        {"name", "张三"},
                        {"mobile", "13800000007"}})
                .user(
                    {{"user_id", "8"}, {"account", "member"}, {"password", "pw"}, {"mobile", "13900000008"}})
                .member("8")
                .table("unlock_records", records)
                .table("push_messages", messages));
        // A start that works gives a number above zero; on anything else the rest of this helper
        // is skipped, since there would be no address to store.
        ASSERT_GT(service.start(), 0);
        platform::Settings::shared().set(kServiceBaseURLSetting, service.baseURL());
        testing_support::storeSignIn(service, "owner", "7", "pw");
        // These two saved values select the lock and its kind for the screens opened later. The
        // kind decides the default range: "2" begins at kKindTwoStart, "1" at the saved access
        // time.
        SaveUserDataHelp::saveUserMessage("5", "lock_id");
        SaveUserDataHelp::saveUserMessage(kind, "lock_kind");
    }
    // Puts a new screen at the bottom of a new stack in a new window. Becoming visible sets off
    // the first page request, so on return that page has been answered and filed, or its dialog is
    // up. The same object is kept in `screen` under its base type for the helpers and returned
    // under its own type for the test.
    template <class Screen>
    std::shared_ptr<Screen> open() {
        auto opened = ViewController::create<Screen>();
        screen = opened;
        nav = BaseNavigationController::create(opened);
        window = Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        ui.settle();
        waitIdle();
        return opened;
    }
    // Until no page request of the screen is pending.
    void waitIdle() {
        // The list of request URLs is empty once the answer has been handled. The settling
        // afterwards lets the table and the dialogs catch up before a test reads them.
        runUntil([&] { return screen->requestUrls().empty(); }, 30);
        ui.settle();
    }
    void scrollToEnd() {
        auto table = screen->tableView;
        // The content height is read just below, so the rows that came with the last page have to
        // be laid out first.
        table->layoutIfNeeded();
        // Goes 60 points past the end to set off a load-more. With content 1000 high in a table of
        // 600 the offset is 460; with content 300 high the sum is -240 and the offset stays 0.
        table->setContentOffset(
            {0, std::max(0.0, table->contentSize().height - table->bounds().height() + 60)});
        ui.settle();
        waitIdle();
    }
    // Every row's opening time, in section order.
    std::vector<std::int64_t> shownTimes() {
        std::vector<std::int64_t> out;
        // op_time is text in milliseconds; dividing by 1000 makes the result comparable with `now`
        // and at().
        for (const auto& group : screen->dataArray)
            for (const auto& r : group) out.push_back(BaseModel::integerValue(r->op_time()) / 1000);
        return out;
    }
    std::vector<std::string> sectionDays() {
        std::vector<std::string> out;
        // The day is read off the first record of the group, so a group in dataArray must hold at
        // least one record.
        for (const auto& group : screen->dataArray) out.push_back(group.front()->op_dateString());
        return out;
    }
    void chooseDates(const std::string& start, const std::string& end) {
        // Has to be read before the taps: the screen brings up the end sheet by itself after the
        // start date is confirmed, but just while the end label is still empty.
        const bool endWasEmpty = screen->seacrhEndLabel->text().empty();
        ASSERT_TRUE(ui.tap("开始日期")) << ui.error();
        ASSERT_TRUE(ui.choose(start)) << ui.error();
        ASSERT_TRUE(ui.tap("确定")) << ui.error();
        ui.wait(0.5);
        // Both branches leave the end sheet open, so the choice and the confirmation below serve
        // the two cases. On a second call within a test the end label is filled and the sheet has
        // to be opened by a tap.
        if (endWasEmpty) {
            ASSERT_TRUE(screen->datePickerView->isShow()) << "the end sheet follows at once";
        } else {
            ASSERT_FALSE(screen->datePickerView->isShow()) << "only while the end date is empty";
            ASSERT_TRUE(ui.tap("结束日期")) << ui.error();
            ui.wait(0.5);
        }
        // Confirming stores the day and fills the label. It sends no request; a test has to tap
        // the search button for that.
        ASSERT_TRUE(ui.choose(end)) << ui.error();
        ASSERT_TRUE(ui.tap("确定")) << ui.error();
        ui.wait(0.5);
    }

    // Fixes the phone's zone to the one at() parses in, so day strings and labels agree with the
    // expected times on a machine in another zone. As the first of these members it is destroyed
    // after the rest of them.
    testing_support::ScopedTimeZone zone{"Asia/Shanghai"};
    std::int64_t now = 0;
    lockservice::LockService service{testing_support::loopbackServiceOptions()};
    // Kept under the base type because the helpers serve the unlock list and the message list
    // alike.
    std::shared_ptr<HFRecordListViewCtr> screen;
    std::shared_ptr<BaseNavigationController> nav;
    WindowPtr window;
    Driver ui;
};

// With pages of 20, the 26 seeded records give 20 rows, then the 5 left in range, then an empty
// third page. The page number rises with a load-more that brings rows and falls back after one
// that is empty or fails.
TEST_F(RecordScreensTest, UnlockRecordsPageByDayAndAnEmptyLoadMoreAsksForItsPageAgain) {
    Json records = Json::array();
    // 25 openings an hour apart, the newest 1 minute ago, by the owner and the member in turn; one
    // before 2010 that the default range of a kind-2 lock leaves out.
    for (int i = 0; i < 25; ++i)
        records.push_back({{"lock_id", "5"},
                           {"op_time", (now - 60 - i * kHour) * 1000},
                           {"op_way", i % 7},
                           {"open_user_id", i % 2 ? "8" : "7"}});
    // Were the start of the range not applied, this record would be a 26th row after the second
    // page and the oldest one shown.
    records.push_back({{"lock_id", "5"}, {"op_time", at("2009-12-31 23:59:59") * 1000}, {"op_way", 0}});
    start("2", records, Json::array());
    auto list = open<HFUnlockRecordsViewCtr>();
    EXPECT_EQ(list->title(), "开门记录");

    ASSERT_EQ(shownTimes().size(), 20u) << ui.dump();
    EXPECT_EQ(list->currentPage, 1);
    auto days = sectionDays();
    // Walking backwards in ascending order means the days descend from the top. Comparing the
    // strings works because the form yyyy-MM-dd sorts like the dates themselves.
    EXPECT_TRUE(std::is_sorted(days.rbegin(), days.rend())) << "newest day first";
    EXPECT_NE(ui.dump().find("张三"), std::string::npos) << ui.dump();
    // The member was seeded without a name, unlike the owner, so its rows have to fall back to the
    // mobile number.
    EXPECT_NE(ui.dump().find("13900000008"), std::string::npos) << "a member without a name shows the mobile";

    scrollToEnd();
    auto times = shownTimes();
    ASSERT_EQ(times.size(), 25u);
    EXPECT_EQ(list->currentPage, 2);
    // The comparison is strict, so a record shown twice, as when a page is appended a second time,
    // fails here as well as a wrong order.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GT(times[i - 1], times[i]) << "one row per record, newest first";
    // The 25th opening has i = 24 and so lies 24 hours and 60 seconds before `now`.
    EXPECT_EQ(times.back(), now - 60 - 24 * kHour);

    // The third page is empty: the dialog, the list as it was, and the page number given back.
    scrollToEnd();
    // The wording is the one for "no more" records, because rows are on the screen already; an
    // empty first page with nothing shown is told differently.
    EXPECT_NE(ui.alertText().find("暂无更多开门记录！"), std::string::npos) << ui.alertText();
    EXPECT_TRUE(ui.pressAlert("确定")) << ui.error();
    EXPECT_EQ(shownTimes().size(), 25u);
    // The load-more asked for page 3. Had the number stayed at 3, the next attempt would ask for
    // page 4 and skip records that had arrived in between.
    EXPECT_EQ(list->currentPage, 2);

    // Pulling down reloads the first page in place of everything shown.
    ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
    waitIdle();
    EXPECT_EQ(shownTimes().size(), 20u);
    EXPECT_EQ(list->currentPage, 1);
    // Brings the second page back, so that the failure below starts from page 2 with 25 rows and a
    // lost row or a kept page number would show.
    scrollToEnd();
    EXPECT_EQ(list->currentPage, 2);

    // A load-more that fails (the service has gone) gives its page number back too.
    service.stop();
    scrollToEnd();
    // The failure is told in a dialog; once that is up, the page number has been settled and can
    // be checked.
    runUntil([&] { return !ui.alertText().empty(); }, 30);
    EXPECT_EQ(list->currentPage, 2) << "a failed load-more takes its page number back";
    EXPECT_EQ(shownTimes().size(), 25u);
}

TEST_F(RecordScreensTest, ChosenDatesAskFromTheStartDayToTheEndOfTheEndDay) {
    Json records = Json::array();
    // The times sit on the edges of the range chosen below: the last second before the start day,
    // its first second, a time in the middle, the last second of the end day and the first second
    // after it. The first and the last must drop out.
    for (const char* when : {"2017-05-02 23:59:59", "2017-05-03 00:00:00", "2017-05-04 12:00:00",
                             "2017-05-05 23:59:59", "2017-05-06 00:00:00"})
        records.push_back(
            {{"lock_id", "5"}, {"op_time", at(when) * 1000}, {"op_way", 3}, {"open_user_id", "7"}});
    // A keypad opening has no user: its reused row shows no name.
    records[2].erase("open_user_id");
    start("2", records, Json::array());
    auto list = open<HFUnlockRecordsViewCtr>();
    // The default range of a kind-2 lock holds all five, so the three found later are the work of
    // the chosen dates.
    EXPECT_EQ(shownTimes().size(), 5u);

    chooseDates("2017-05-03", "2017-05-05");
    EXPECT_EQ(list->searchstartLabel->text(), "2017-05-03");
    EXPECT_EQ(list->seacrhEndLabel->text(), "2017-05-05");
    EXPECT_EQ(list->searchStartMillis(), at("2017-05-03 00:00:00") * 1000);
    // The end is the midnight after the end day, which keeps 2017-05-05 23:59:59 in. The bound
    // itself is excluded: the record at exactly 2017-05-06 00:00:00 is missing from the result
    // below.
    EXPECT_EQ(list->searchEndMillis(), at("2017-05-06 00:00:00") * 1000);
    EXPECT_EQ(shownTimes().size(), 5u) << "choosing dates does not reload";

    // The search replaces the rows shown with the first page of the chosen range; the five from
    // before do not stay.
    ASSERT_TRUE(ui.tap("搜索")) << ui.error();
    waitIdle();
    EXPECT_EQ(shownTimes(), (std::vector<std::int64_t>{at("2017-05-05 23:59:59"), at("2017-05-04 12:00:00"),
                                                       at("2017-05-03 00:00:00")}));
    EXPECT_EQ(sectionDays(), (std::vector<std::string>{"2017-05-05", "2017-05-04", "2017-05-03"}));
    const auto dump = ui.dump();
    // The section header writes the day in Chinese form with its weekday; 2017-05-03 was a
    // Wednesday. The way of opening is shown as text too, here for op_way 3.
    EXPECT_NE(dump.find("2017年05月03日"), std::string::npos) << dump;
    EXPECT_NE(dump.find("星期三  "), std::string::npos) << dump;
    EXPECT_NE(dump.find("远程开门"), std::string::npos) << dump;
    // Section 1 is the second newest day, 2017-05-04, whose one record is the opening without a
    // user. Its name label must be empty, not carry over a name from another row.
    auto keypad = std::dynamic_pointer_cast<HFUnlockRecordCell>(list->tableView->cellForRow({1, 0}));
    ASSERT_TRUE(keypad);
    EXPECT_EQ(keypad->userLabel->text(), "");
    EXPECT_EQ(keypad->timeLabel->text(), "12:00");

    // A range without records: the first-page dialog, and the list left as it was.
    chooseDates("2017-06-01", "2017-06-02");
    ASSERT_TRUE(ui.tap("搜索")) << ui.error();
    waitIdle();
    // This is a first page too, yet it uses the "no more" wording, since the choice depends on
    // whether rows are shown and three of them still are.
    EXPECT_NE(ui.alertText().find("暂无更多开门记录！"), std::string::npos) << "records are shown already";
    EXPECT_EQ(shownTimes().size(), 3u);
}

// The phone's zone, the days chosen and the range they ask for: from the first day's midnight to the
// one after the last day, both of the phone's zone (milliseconds since 1970), on a last day of 23 or
// 25 hours too.
struct RecordRangeCase {
    const char* zone;
    std::int64_t from, to;
    // These defaults serve the cases that differ just in their zone; the two around a clock change
    // bring their own days.
    const char* first = "2017-05-03";
    const char* last = "2017-05-05";
};
// gtest finds this overload through the argument's namespace and uses it to name the case in a
// failure, where it would otherwise print the bytes of the struct.
void PrintTo(const RecordRangeCase& c, std::ostream* out) {
    *out << c.zone << " " << c.first << " to " << c.last;
}

// Adds the parameter to the fixture, so the seeding, opening and date helpers above are used
// unchanged.
class RecordRangeTest : public RecordScreensTest, public testing::WithParamInterface<RecordRangeCase> {};

TEST_P(RecordRangeTest, ChosenDaysAreDaysOfThePhonesZone) {
    const auto& c = GetParam();
    // Takes over from the fixture's Shanghai zone until the test body ends. It is set before the
    // screen exists, so the default range and the date sheets are built in this zone as well.
    testing_support::ScopedTimeZone phone(c.zone);
    start("2", Json::array(), Json::array());
    auto list = open<HFUnlockRecordsViewCtr>();
    // The empty first page raises a dialog that would lie over the date labels. Pressing until
    // there is nothing left to press clears the way for the taps.
    while (ui.pressAlert("确定")) {
    }
    chooseDates(c.first, c.last);
    EXPECT_EQ(list->searchstartLabel->text(), c.first);
    EXPECT_EQ(list->seacrhEndLabel->text(), c.last);
    // In UTC 2017-05-03 begins at 1493769600000; in Shanghai, eight hours ahead, it begins
    // 28800000 ms earlier, at 1493740800000.
    EXPECT_EQ(list->searchStartMillis(), c.from);
    EXPECT_EQ(list->searchEndMillis(), c.to);
}

// The first four ranges last 72 hours. In Berlin 2017-10-29 has 25 hours, so that range lasts 73
// hours (262800000 ms); in New York 2017-03-12 has 23, which makes 71 (255600000 ms). Adding a
// fixed 24 hours to the last day's midnight would miss both ends by an hour.
INSTANTIATE_TEST_SUITE_P(Zones, RecordRangeTest,
                         testing::Values(RecordRangeCase{"Asia/Shanghai", 1493740800000, 1494000000000},
                                         RecordRangeCase{"UTC", 1493769600000, 1494028800000},
                                         RecordRangeCase{"America/New_York", 1493784000000, 1494043200000},
                                         RecordRangeCase{"Asia/Kolkata", 1493749800000, 1494009000000},
                                         RecordRangeCase{"Europe/Berlin", 1509055200000, 1509318000000,
                                                         "2017-10-27", "2017-10-29"},
                                         RecordRangeCase{"America/New_York", 1489122000000, 1489377600000,
                                                         "2017-03-10", "2017-03-12"}),
                         [](const testing::TestParamInfo<RecordRangeCase>& info) {
                             auto name = testing_support::zoneTestName(info.param.zone);
                             // Names within a suite must be unique and New York occurs twice, so
                             // the cases from index 4 on add their last day.
                             return info.index < 4 ? name : name + "_" + testing_support::zoneTestName(info.param.last);
                         });

TEST_F(RecordScreensTest, MessagesOfAKindOneLockStartAtTheAccessWindowAndAMessageWithoutTypeShowsNoType) {
    const std::int64_t access = now - 10 * kHour;
    // One message lies well inside the window that opens at `access`, the other 60 seconds before
    // it, so the second shows whether the window is applied.
    Json messages = {
        {{"lock_id", "5"}, {"type", 2}, {"msg", "电量低"}, {"created_time", (now - kHour) * 1000}},
        {{"lock_id", "5"}, {"type", 3}, {"msg", "窗口之前"}, {"created_time", (access - 60) * 1000}}};
    start("1", Json::array(), messages);
    // A message without a type, as a database kept from before the seed needed one may hold.
    service.withDatabase([&](SQLite::Database& db) {
        // The row leaves the type column out and is written straight to the table, past the seed.
        // Its time is in milliseconds, like the seeded ones, and falls within the window.
        db.exec("INSERT INTO push_messages (lock_id, msg, created_time) VALUES (5, '未知消息', " +
                std::to_string((now - 2 * kHour) * 1000) + ")");
    });
    // The saved time is text in milliseconds with 999 added. The range must start at the whole
    // second: a saved 5000999 would give 5000000. It has to be saved before the screen opens and
    // asks for its first page.
    SaveUserDataHelp::saveUserMessage(std::to_string(access * 1000 + 999), "lockerStratTime");
    auto list = open<HFMessageRecordsViewCtr>();
    EXPECT_EQ(list->title(), "消息记录");
    EXPECT_EQ(list->searchStartMillis(), access * 1000);

    const auto dump = ui.dump();
    EXPECT_NE(dump.find("电量低"), std::string::npos) << dump;
    // This is the label for type 2, worded differently from the message's own text "电量低", so the
    // two searches cannot be met by the same string.
    EXPECT_NE(dump.find("低电量"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("窗口之前"), std::string::npos) << "before the access window";
    EXPECT_EQ(dump.find("多次密码错误"), std::string::npos) << "a message without a type shows no type";
    // The untyped message is an hour older than the typed one and so sits in the second row, where
    // a type left over from another message would show.
    auto untyped = std::dynamic_pointer_cast<HFMessageRecordCell>(list->tableView->cellForRow({0, 1}));
    ASSERT_TRUE(untyped);
    EXPECT_EQ(untyped->detailMessageLable->text(), "未知消息");
    EXPECT_EQ(untyped->briefTitleLabel->text(), "");

    // The end sheet of a kind-1 lock starts at the chosen start day.
    ASSERT_TRUE(ui.tap("开始日期")) << ui.error();
    // Confirms the day the sheet opened with. The end label is still empty, so the end sheet
    // follows without a tap.
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    ASSERT_TRUE(list->datePickerView->isShow());
    EXPECT_EQ(list->datePickerView->datePicker()->minimumDate, list->search_start_date);
    EXPECT_TRUE(ui.tap("取消")) << ui.error();
    ui.wait(0.5);
    EXPECT_FALSE(list->datePickerView->isShow());
}

TEST_F(RecordScreensTest, KindTwoEndSheetAllowsAnyDayAndEmptyFirstPageSaysSo) {
    start("2", Json::array(), Json::array());
    auto list = open<HFMessageRecordsViewCtr>();
    // Nothing is shown yet, so the dialog says there are no messages, not that there are no more.
    // It has to be pressed before the date label below can be tapped.
    EXPECT_NE(ui.alertText().find("暂无推送消息！"), std::string::npos) << ui.alertText();
    EXPECT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(list->searchStartMillis(), HFRecordListViewCtr::kKindTwoStart * 1000);
    ASSERT_TRUE(ui.tap("结束日期")) << ui.error();
    ui.wait(0.5);
    // No minimum means the sheet accepts days before the start too, unlike the sheet of a kind-1
    // lock, which begins at the start day.
    EXPECT_FALSE(list->datePickerView->datePicker()->minimumDate);
    EXPECT_TRUE(ui.tap("取消")) << ui.error();
    ui.wait(0.5);
}

// Who opened the door is read off this list: a read that failed says it failed, once, and only a
// page the service answered without entries says there are none.
TEST_F(RecordScreensTest, AFailedReadSaysItFailedAndOnlyAnEmptyPageSaysThereAreNone) {
    struct Case {
        const char* name;
        // Called with the path of the list about to be opened, after the base URL has been
        // restored and before the screen sends its request.
        std::function<void(const std::string& path)> fault;
        const char* told;  // "" for the screen's own empty text
    };
    const Case cases[] = {
        {"offline",
         [](const std::string&) {
             // Points the screens at a loopback port where no service of the test listens, so the
             // connection itself fails. The loop sets the real address again at the start of the
             // next round.
             platform::Settings::shared().set(kServiceBaseURLSetting, "http://127.0.0.1:1/");
         },
         "网络请求出错了"},
        {"refused",
         [this](const std::string& path) { service.setNextReply(path, "KX9001", "无权查看该门锁"); },
         "无权查看该门锁"},
        {"refused with a blank message",
         [this](const std::string& path) { service.setNextReply(path, "KX9001", "  "); }, "网络请求出错了"},
        {"a reply that is no JSON",
         [this](const std::string& path) {
             service.setNextMishap(path, lockservice::LockService::Mishap::Garble);
         },
         "网络请求出错了"},
        {"an empty page", [](const std::string&) {}, ""},
    };
    start("1", Json::array(), Json::array());
    // Ten rounds: the five cases for the unlock list, then the same five for the message list.
    for (const bool messages : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(messages ? "messages, " : "records, ") + c.name);
            platform::Settings::shared().set(kServiceBaseURLSetting, service.baseURL());
            // The fault applies to the next request on this path, and opening the screen sends
            // that request, so it has to be set first.
            c.fault(messages ? "lock/push_msg_list.do" : "lock/open_lock_his_list.do");
            if (messages) {
                open<HFMessageRecordsViewCtr>();
            } else {
                open<HFUnlockRecordsViewCtr>();
            }
            // A case with its own text expects that text; the empty page expects the "none" text
            // of the screen that is open.
            const std::string told = *c.told ? c.told : messages ? "暂无推送消息！" : "暂无开门记录！";
            const auto shown = ui.alertText();
            EXPECT_NE(shown.find(told), std::string::npos) << shown;
            if (*c.told) {
                // Both "none" texts contain these two characters, so their absence proves that a
                // failed read is not passed off as an empty list.
                EXPECT_EQ(shown.find("暂无"), std::string::npos) << shown;
            }
            ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
            ui.settle();
            // Settling after the press gives a second dialog the chance to come up, which would
            // mean the same failure was told twice.
            EXPECT_EQ(ui.alertText(), "") << "told once";
            screen.reset();
            nav.reset();
            window.reset();
        }
    }
}

// The two screens differ in their bars, line colours and rows: the unlock list restyles its bar
// before each appearance, the message list sets its title and back item once as it loads.
TEST_F(RecordScreensTest, EachScreenDressesItsBarAndRowsItsOwnWay) {
    // One entry for each list, so that both have a row at {0, 0} whose selection style can be
    // checked.
    start("1", {{{"lock_id", "5"}, {"op_time", (now - kHour) * 1000}, {"op_way", 0}, {"open_user_id", "7"}}},
          {{{"lock_id", "5"}, {"type", 2}, {"msg", "电量低"}, {"created_time", (now - kHour) * 1000}}});
    struct Case {
        bool messages;
        const char* title;
        // No value means the screen leaves the table's separator colour unset.
        std::optional<Color> lines;
        TableViewCell::SelectionStyle selection;
        // Own-bar title after the screen loaded and before it appeared.
        const char* ownTitleAtLoad;
        bool backItemAtLoad;
        EdgeInsets backImageInsets;
    };
    for (const Case& c : {Case{false,
                               "开门记录",
                               HFColorsHelper::colorForType(6),
                               TableViewCell::SelectionStyle::None,
                               "",
                               false,
                               {0, 0, 0, 20}},
                          Case{true,
                               "消息记录",
                               std::nullopt,
                               TableViewCell::SelectionStyle::Default,
                               "消息记录",
                               true,
                               {}}}) {
        // This first instance is loaded but put in no window, which shows what is done at load
        // alone. A second one is then opened to check what is there after appearing.
        std::shared_ptr<HFRecordListViewCtr> list;
        if (c.messages) {
            list = ViewController::create<HFMessageRecordsViewCtr>();
        } else {
            list = ViewController::create<HFUnlockRecordsViewCtr>();
        }
        list->view();
        // The unlock list still has an empty title and no back item here, as it sets them before
        // it appears; the message list has both already.
        EXPECT_EQ(list->navCenterTitle->text(), c.ownTitleAtLoad) << c.title;
        EXPECT_EQ(!list->navigationItem.leftBarButtonItems.empty(), c.backItemAtLoad) << c.title;
        EXPECT_EQ(list->backButton->imageEdgeInsets, c.backImageInsets) << c.title;
        EXPECT_EQ(list->tableView->separatorColor, c.lines) << c.title;
        list.reset();
        if (c.messages) {
            list = open<HFMessageRecordsViewCtr>();
        } else {
            list = open<HFUnlockRecordsViewCtr>();
        }
        EXPECT_EQ(list->title(), c.title);
        auto row = list->tableView->cellForRow({0, 0});
        ASSERT_TRUE(row) << c.title;
        EXPECT_EQ(row->selectionStyle, c.selection) << c.title;
        // By now both lists have a back item, whichever step put it there.
        EXPECT_FALSE(list->navigationItem.leftBarButtonItems.empty()) << c.title;
    }
}

TEST_F(RecordScreensTest, LeavingTheScreenTakesItsDateSheetAway) {
    start("1", Json::array(), Json::array());
    // The list needs a screen beneath it to be popped, so this test builds the stack itself;
    // open() would make the list the root.
    auto root = ViewController::create<BaseViewController>();
    nav = BaseNavigationController::create(root);
    window = Window::create();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto list = ViewController::create<HFUnlockRecordsViewCtr>();
    // waitIdle() reads this member, which open() would otherwise have set.
    screen = list;
    nav->push(list, false);
    ui.settle();
    waitIdle();
    EXPECT_TRUE(ui.pressAlert("确定")) << "暂无开门记录！";
    ASSERT_TRUE(ui.tap("开始日期")) << ui.error();
    ui.wait(0.5);
    // Keeps the sheet alive on its own, because the screen lets go of it on leaving and the checks
    // below still need it.
    auto sheet = list->datePickerView;
    ASSERT_TRUE(sheet && sheet->isShow());
    nav->pop(false);
    ui.wait(0.5);
    EXPECT_FALSE(sheet->isShow());
    EXPECT_FALSE(sheet->superview()) << "no sheet is left over the window";
    EXPECT_FALSE(list->datePickerView);
}

// Each page's records join the days filed before: a day keeps its records newest first (those of
// one moment in the order they came) and the days stay newest first, whatever order the records
// came in; one without a moment is left out.
TEST_F(RecordScreensTest, PagesAreFiledUnderTheirDaysWhateverOrderTheirRecordsCome) {
    // The filing works on dataArray alone, so it is called directly on a screen that is neither
    // loaded nor connected to a service.
    auto list = ViewController::create<HFUnlockRecordsViewCtr>();
    const auto record = [](const char* when, const char* name) {
        auto r = std::make_shared<HFUnlockHistoryRequestModel>();
        // An empty text leaves the opening time unset, which makes the record without a moment.
        if (*when) r->setOp_time(std::to_string(at(when) * 1000));
        r->user_name = name;
        return std::static_pointer_cast<HFRecordTime>(r);
    };
    list->getClassifiedModel(HFRecordListViewCtr::Records{record("2017-05-03 12:00:00", "a"),
                                                          record("2017-05-03 09:00:00", "b"),
                                                          record("2017-05-02 20:00:00", "c")});
    // Record d has the same moment as c and goes after it, h goes before both, and f goes before
    // a. Days e and g are new, one above and one below those already filed, and "none" disappears.
    list->getClassifiedModel(
        HFRecordListViewCtr::Records{record("2017-05-02 20:00:00", "d"), record("2017-05-04 08:00:00", "e"),
                                     record("", "none"), record("2017-05-03 15:00:00", "f"),
                                     record("2017-05-01 10:00:00", "g"), record("2017-05-02 23:00:00", "h")});
    std::vector<std::string> days;
    for (const auto& group : list->dataArray) {
        // Writes a day as its date and the names in order, so "2017-05-02:hcd" checks the grouping
        // and the order within the day in one comparison.
        std::string day = group.front()->op_dateString() + ":";
        for (const auto& r : group)
            day += *std::static_pointer_cast<HFUnlockHistoryRequestModel>(r)->user_name;
        days.push_back(day);
    }
    EXPECT_EQ(days,
              (std::vector<std::string>{"2017-05-04:e", "2017-05-03:fab", "2017-05-02:hcd", "2017-05-01:g"}));
}

TEST_F(RecordScreensTest, TheHomeScreensTwoNewestFromScreensNeverShown) {
    Json records = Json::array(), messages = Json::array();
    // Three of each are seeded, at one, two and three hours old, so a result of two shows that the
    // number is limited and not just what there was.
    for (int i = 0; i < 3; ++i) {
        records.push_back({{"lock_id", "5"}, {"op_time", (now - (i + 1) * kHour) * 1000}, {"op_way", 0}});
        messages.push_back({{"lock_id", "5"},
                            {"type", i},
                            {"msg", "m" + std::to_string(i)},
                            {"created_time", (now - (i + 1) * kHour) * 1000}});
    }
    start("2", records, messages);
    auto records2 = ViewController::create<HFUnlockRecordsViewCtr>();
    auto messages2 = ViewController::create<HFMessageRecordsViewCtr>();
    std::optional<HFGetUnlockHistoryModel::Records> newest;
    std::optional<HFGetMessageRecordsVCModel::Messages> newestMessages;
    // Separate from the results, so that an answer without a list ends the wait as well; the check
    // after it then fails at once instead of the wait running out.
    bool gotRecords = false, gotMessages = false;
    // The callbacks write to locals of this test, so the wait below has to keep the test here
    // until both have been called.
    records2->getCurrentEarlyNews([&](auto list) {
        gotRecords = true;
        if (list) newest = std::move(*list);
    });
    messages2->getCurrentEarlyMessage([&](auto list) {
        gotMessages = true;
        if (list) newestMessages = std::move(*list);
    });
    runUntil([&] { return gotRecords && gotMessages; }, 30);
    ASSERT_TRUE(newest && newestMessages);
    ASSERT_EQ(newest->size(), 2u);
    EXPECT_EQ(newest->at(0)->op_time(), std::to_string((now - kHour) * 1000));
    ASSERT_EQ(newestMessages->size(), 2u);
    // m0 is the newest message and m1, two hours old, the second; the third must be missing.
    EXPECT_EQ(newestMessages->at(1)->msg, "m1");
    EXPECT_FALSE(records2->isViewLoaded()) << "nothing of the screen is built";
    // The two newest go to the callback alone and are not filed into the list, which would
    // otherwise start with rows no page had brought.
    EXPECT_TRUE(records2->dataArray.empty());
}

}  // namespace
