// The period and one-time password lists of a kind-1 lock through the driver, against the lock
// service emulator in process: their rows in the service's order, their looks, the details a row
// opens, the reload when a password changes, the one-time list's pull-up, and what a failed or empty
// reply leaves in each list.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/ViewControllers/Passwords/HFBleLongTimePWDetailViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleLongTimePWListViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleOneTimePWDetailViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleOneTimePWListViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleOneTimePWTableViewCell.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/ScreenDump.h"
#include "tests/Classes/ViewControllers/Passwords/PasswordsTestSupport.h"

namespace {

using namespace platform::ui;
using lockservice::Json;

using passwords_test::kMinuteMillis;
using passwords_test::kNowMillis;
constexpr std::int64_t kDayMillis = 24 * 60 * kMinuteMillis;
// Twenty digits, too long for the number label. Its beginning 13800 and its end 789 are what the
// one-time list's test looks for in the shortened text.
constexpr const char* kLongNumber = "13800138000123456789";

// The creation time is set to the start, so a password that starts later also counts as created
// later. The reload test seeds entries starting now and expects them in front of the older ones.
Json listedPassword(int pwdNo, const char* type, std::int64_t start, std::int64_t end, const char* name,
                    const char* mobile) {
    return {{"lock_id", "3"},        {"pwd_no", std::to_string(pwdNo)},
            {"pwd_type", type},      {"valid_time_start", start},
            {"valid_time_end", end}, {"created_time", start},
            {"pwd_user_name", name}, {"pwd_user_mobile", mobile}};
}

// Type 1 goes to the one-time list, types 3 and 4 to the period list. Each list gets one valid
// password and then one that has ended: 11 has 110 minutes left and 12 ended 30 minutes ago; 21
// has 30 days left and 22 ended 10 days ago.
Json seed() {
    return {{"keypad_passwords",
             {listedPassword(11, "1", kNowMillis - 10 * kMinuteMillis, kNowMillis + 110 * kMinuteMillis,
                             "快递", "13900000003"),
              listedPassword(12, "1", kNowMillis - 150 * kMinuteMillis, kNowMillis - 30 * kMinuteMillis, "旧",
                             kLongNumber),
              listedPassword(21, "3", kNowMillis - kDayMillis, kNowMillis + 30 * kDayMillis, "王工",
                             "13900000001"),
              listedPassword(22, "4", kNowMillis - 40 * kDayMillis, kNowMillis - 10 * kDayMillis, "保洁",
                             "13900000002")}}};
}

// A reply of the list with `count` one-time passwords.
Json listOf(int count) {
    // Made as an explicit array, so a count of 0 still gives an empty list as the data of a
    // successful reply. The numbers run from 100, so 21 entries are 100 to 120 with no duplicates.
    Json entries = Json::array();
    for (int i = 0; i < count; ++i)
        entries.push_back(
            listedPassword(100 + i, "1", kNowMillis, kNowMillis + 60 * kMinuteMillis, "客人", "139"));
    return {{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}, {"data", entries}};
}

class PasswordListScreensTest : public passwords_test::PasswordsTest {
  protected:
    void SetUp() override {
        PasswordsTest::SetUp();
        // The passwords are stored before any list opens, because a list asks for its rows on
        // opening. The two details screens are registered as well, since tapping a row makes one
        // of them.
        service.seed(seed());
        registerStandInScreens();
        ScreenMakers::registerScreens<HFBleLongTimePWListViewCtr>();
        ScreenMakers::registerScreens<HFBleOneTimePWListViewCtr>();
        ScreenMakers::registerScreens<HFBleOneTimePWDetailViewCtr>();
        ScreenMakers::registerScreens<HFBleLongTimePWDetailViewCtr>();
    }
    // The registered name is taken from a temporary instance of the screen, so a test names just
    // the type. As the function returns a value, a failed cast is reported with EXPECT.
    template <class Screen>
    std::shared_ptr<Screen> open() {
        auto screen = std::dynamic_pointer_cast<Screen>(ScreenMakers::make(Screen().className()));
        EXPECT_TRUE(screen);
        nav->push(screen, true);
        ui.settle();
        return screen;
    }
    // Gives the cells now on screen, in table order, not the whole data array; a cell of another
    // class comes out as null. Cells of the one-time list pass too, and the tests use the same
    // labels for both lists.
    static std::vector<HFBleLongTimePWTableViewCellPtr> rows(const HFBlePWListViewCtr& list) {
        std::vector<HFBleLongTimePWTableViewCellPtr> out;
        for (const auto& cell : list.tableView->visibleCells())
            out.push_back(std::dynamic_pointer_cast<HFBleLongTimePWTableViewCell>(cell));
        return out;
    }
    // Name, number and time of each row.
    static std::vector<std::string> texts(const HFBlePWListViewCtr& list) {
        std::vector<std::string> out;
        for (const auto& row : rows(list))
            out.push_back(row->userNameLabel->text() + "|" + row->centerPhoneNumLabel->text() + "|" +
                          row->leftTimeLabel->text());
        return out;
    }
    // Searches the table's direct subviews for the section header. With no cell in row 0 the
    // search is skipped and the result is null, so callers check it before use.
    static std::shared_ptr<HFHomeTimeBaseHeaderView> header(const HFBlePWListViewCtr& list) {
        auto view = list.tableView->cellForRow({0, 0}) ? list.tableView->subviews() : std::vector<ViewPtr>{};
        for (const auto& v : view)
            if (auto header = std::dynamic_pointer_cast<HFHomeTimeBaseHeaderView>(v)) return header;
        return nullptr;
    }
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(PasswordListScreensTest, TheOneTimeListShowsTheServicesRowsAndItsLook) {
    auto list = open<HFBleOneTimePWListViewCtr>();
    EXPECT_EQ(lastForms["pwd/list.do"]["lock_id"], "3");
    // The lists share one URL and differ in this field: \"1\" asks for one-time passwords, \"2\"
    // for period ones.
    EXPECT_EQ(lastForms["pwd/list.do"]["search_pwd_type"], "1");
    // The valid row shows 110 minutes as 1 hour 50 after a prefix; the ended one shows its end, 30
    // minutes before 08:00. The long number is whole in the label's text, since shortening happens
    // when it is drawn.
    EXPECT_EQ(texts(*list), (Texts{"快递|13900000003|剩余 1小时50分钟",
                                   std::string("旧|") + kLongNumber + "|01-01/07:30"}));

    // The bar, the table, the section header and the rows.
    EXPECT_EQ(list->titleLabel->text(), "一次性密码");
    EXPECT_EQ(list->navBarView->backgroundColor(), HFColorsHelper::colorForType(1));
    EXPECT_TRUE(list->rightBarButton->isHidden());
    const auto& table = *list->tableView;
    // The separators stop short of both sides alike; below the rows an empty footer, so no
    // separators of rows that are not there.
    EXPECT_GT(table.separatorInset.left, 0);
    EXPECT_EQ(table.separatorInset.left, table.separatorInset.right);
    EXPECT_EQ(table.separatorInset.top + table.separatorInset.bottom, 0);
    EXPECT_EQ(table.separatorColor, HFColorsHelper::colorForType(6));
    EXPECT_EQ(table.backgroundColor(), Color::clear());
    ASSERT_TRUE(table.tableFooterView());
    EXPECT_GT(table.tableFooterView()->frame().height(), 0);
    EXPECT_EQ(dumpView(table.tableFooterView()), "");
    EXPECT_TRUE(table.refreshControl(RefreshControl::Edge::Bottom));
    auto head = header(*list);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->titleLabel()->text(), "一次性密码");
    EXPECT_EQ(head->titleLabel()->font, FontHelper::fontWithName(kAppFontName, 15));
    EXPECT_EQ(head->imageView()->image->name(), "HF_send_one_time_pw_list");
    EXPECT_EQ(head->dotType, 3);
    EXPECT_FALSE(head->accessoryView());
    // The header above the rows, the rows one under the other, each as tall as the header.
    double top = head->frame().maxY();
    EXPECT_LT(table.tableFooterView()->frame().height(), head->frame().height());
    // The variable top begins at the header's lower edge and moves to the lower edge of the row
    // just checked, so a row that overlaps the one above it fails.
    for (const auto& row : rows(*list)) {
        // The helper returns the cells under the period list's cell type; this cast checks that
        // the one-time list uses its own.
        ASSERT_TRUE(std::dynamic_pointer_cast<HFBleOneTimePWTableViewCell>(row));
        EXPECT_EQ(row->frame().height(), head->frame().height());
        EXPECT_GE(row->frame().minY(), top);
        top = row->frame().maxY();
        EXPECT_EQ(row->selectionStyle, TableViewCell::SelectionStyle::None);
        EXPECT_EQ(row->backgroundColor(), Color::white());
        EXPECT_EQ(row->leftArrowImageView->image->name(), "TTV_dev_list_indicator");
        EXPECT_EQ(row->userNameLabel->font.name, kAppFontName);
        EXPECT_EQ(row->leftTimeLabel->numberOfLines, 1);
    }
    // A number too long for its label keeps its beginning and its end.
    const auto shown = rows(*list)[1]->centerPhoneNumLabel->shownText();
    // A position of 0 means the shown text begins with these digits. The last three bytes can be
    // compared as characters because digits take one byte each, while the ellipsis takes several.
    EXPECT_EQ(shown.find("13800"), 0u) << shown;
    EXPECT_NE(shown.find("…"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 3), "789") << shown;

    // Comes last, as going back takes the list off the stack.
    expectBackPops(list->leftBarButton);
}

TEST_F(PasswordListScreensTest, ThePeriodListShowsWindowsAndEndedRowsInColourThree) {
    auto list = open<HFBleLongTimePWListViewCtr>();
    EXPECT_EQ(lastForms["pwd/list.do"]["search_pwd_type"], "2");
    // Both ends of the window are shown, on two lines. Counted from 08:00 on 2026-01-01, one day
    // back is 2025-12-31 and 30 days on is 2026-01-31; 40 and 10 days back are 2025-11-22 and
    // 2025-12-22.
    EXPECT_EQ(texts(*list), (Texts{"王工|13900000001|2025-12-31 08:00\n2026-01-31 08:00",
                                   "保洁|13900000002|2025-11-22 08:00\n2025-12-22 08:00"}));
    const auto valid = rows(*list)[0], ended = rows(*list)[1];
    for (const auto& label : {valid->userNameLabel, valid->centerPhoneNumLabel, valid->leftTimeLabel})
        EXPECT_EQ(label->textColor, Color::black());
    for (const auto& label : {ended->userNameLabel, ended->centerPhoneNumLabel, ended->leftTimeLabel})
        EXPECT_EQ(label->textColor, HFColorsHelper::colorForType(3));
    // The pull-up belongs to the one-time list; this one has no control at its lower edge.
    EXPECT_FALSE(list->tableView->refreshControl(RefreshControl::Edge::Bottom));

    // The header's accessory is made once, however often the header shows.
    auto head = header(*list);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->titleLabel()->text(), "有效期密码");
    auto accessory = std::dynamic_pointer_cast<Label>(head->accessoryView());
    ASSERT_TRUE(accessory);
    EXPECT_EQ(accessory->text(), "开始时间/结束时间");
    EXPECT_EQ(accessory->font, FontHelper::fontWithName(kAppFontName, 14));
    EXPECT_EQ(head->accessoryViewLeftInset, (EdgeInsets{-10, 0, 0, 20}));
    // A refresh and a plain reload both make the table ask for its header again. The pointer
    // comparisons after them would fail if the header or its label were built anew.
    ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
    list->tableView->reloadData();
    ui.settle();
    EXPECT_EQ(header(*list), head);
    EXPECT_EQ(head->accessoryView(), accessory);
    // A valid row turned ended is coloured on the next load.
    service.withDatabase([](SQLite::Database& db) {
        // An end of 1 millisecond after the epoch is long past. It is written to the database
        // behind the screen's back, so the colour can change through the next load alone.
        db.exec("UPDATE keypad_passwords SET valid_time_end = 1 WHERE pwd_no = 21");
    });
    ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
    EXPECT_EQ(rows(*list)[0]->userNameLabel->textColor, HFColorsHelper::colorForType(3));
}

TEST_F(PasswordListScreensTest, ATappedRowOpensItsDetailsWithTheEntry) {
    auto oneTime = open<HFBleOneTimePWListViewCtr>();
    ASSERT_TRUE(ui.tap("快递")) << ui.error();
    ui.settle();
    auto details = std::dynamic_pointer_cast<HFBleOneTimePWDetailViewCtr>(nav->topViewController());
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->hidesBottomBarWhenPushed);
    ASSERT_TRUE(details->pwModel);
    // The models are compared by their values, so the details may hold a copy of the row's entry
    // and still pass.
    EXPECT_EQ(details->pwModel->textValues(), oneTime->dataArray[0]->textValues());
    nav->popToRoot(false);

    auto period = open<HFBleLongTimePWListViewCtr>();
    ASSERT_TRUE(ui.tap("保洁")) << ui.error();
    ui.settle();
    auto periodDetails = std::dynamic_pointer_cast<HFBleLongTimePWDetailViewCtr>(nav->topViewController());
    ASSERT_TRUE(periodDetails);
    EXPECT_TRUE(periodDetails->hidesBottomBarWhenPushed);
    ASSERT_TRUE(periodDetails->pwModel);
    // 保洁 is the second row, so it must match index 1; the number 22 confirms that the tap did not
    // open the first row.
    EXPECT_EQ(periodDetails->pwModel->textValues(), period->dataArray[1]->textValues());
    EXPECT_EQ(periodDetails->pwModel->pwd_no, "22");
}

TEST_F(PasswordListScreensTest, EachListReloadsWhenAPasswordChanges) {
    auto oneTime = open<HFBleOneTimePWListViewCtr>();
    // Seeding adds to the stored passwords and does not replace them, which is why the one-time
    // list has three rows further down: 11, 12 and 13.
    service.seed(
        {{"keypad_passwords",
          {listedPassword(13, "1", kNowMillis, kNowMillis + 120 * kMinuteMillis, "新客", "13900000013")}}});
    platform::NotificationCenter::defaultCenter().post(kSendPasswordSuccessNotification);
    ui.settle();
    EXPECT_EQ(texts(*oneTime).front(), "新客|13900000013|剩余 2小时");
    // The list leaves the stack and the local pointer is dropped, so the next post is heard by the
    // period list alone and its request meets no other to the same URL.
    nav->popToRoot(false);
    oneTime.reset();

    auto period = open<HFBleLongTimePWListViewCtr>();
    service.seed({{"keypad_passwords",
                   {listedPassword(23, "4", kNowMillis, kNowMillis + kDayMillis, "租客", "13900000023")}}});
    platform::NotificationCenter::defaultCenter().post(kSendPasswordSuccessNotification);
    ui.settle();
    EXPECT_EQ(texts(*period).front(), "租客|13900000023|2026-01-01 08:00\n2026-01-02 08:00");

    // With both lists open the later request of the URL is left unanswered: that list keeps its rows
    // and shows nothing.
    oneTime = open<HFBleOneTimePWListViewCtr>();
    ASSERT_EQ(oneTime->dataArray.size(), 3u);
    service.seed(
        {{"keypad_passwords",
          {listedPassword(24, "4", kNowMillis, kNowMillis + kDayMillis, "厨师", "13900000024"),
           listedPassword(14, "1", kNowMillis, kNowMillis + 120 * kMinuteMillis, "访客", "13900000014")}}});
    // Counted just before the post. Both lists hear it, yet the count grows by one: the period
    // list asked first, and the one-time list's request to the same URL did not go out.
    const int before = count("pwd/list.do");
    platform::NotificationCenter::defaultCenter().post(kSendPasswordSuccessNotification);
    ui.settle();
    EXPECT_EQ(count("pwd/list.do"), before + 1);
    EXPECT_EQ(period->dataArray.front()->pwd_user_name, "厨师");
    // The service already holds a fourth one-time password, 14, so three rows prove that this list
    // was not reloaded. Its refresh control must still stop, or it would spin for good.
    EXPECT_EQ(oneTime->dataArray.size(), 3u);
    EXPECT_FALSE(oneTime->tableView->refreshControl(RefreshControl::Edge::Top)->isRefreshing());
    EXPECT_TRUE(ui.alertText().empty());

    // Gone screens hear nothing.
    nav->popToRoot(false);
    ui.settle();
    // A weak pointer lets the test see whether the screen is really freed. It would not expire if
    // the notification registration, or anything else, still held the list.
    std::weak_ptr<HFBleOneTimePWListViewCtr> gone = oneTime;
    oneTime.reset();
    period.reset();
    EXPECT_TRUE(gone.expired());
    platform::NotificationCenter::defaultCenter().post(kSendPasswordSuccessNotification);
    ui.settle();
    EXPECT_EQ(count("pwd/list.do"), before + 1);
}

TEST_F(PasswordListScreensTest, PullingUpTheOneTimeListAsksAgainUnlessTheRowsAreAMultipleOfTwenty) {
    struct Case {
        int rows;
        bool asks;
    };
    // 7 and 21 leave a remainder when divided by 20, so the list asks again; 20 and 0 do not, so
    // it sends nothing.
    for (const auto& c : {Case{7, true}, Case{20, false}, Case{0, false}, Case{21, true}}) {
        canned["pwd/list.do"] = listOf(c.rows);
        nav->popToRoot(false);
        auto list = open<HFBleOneTimePWListViewCtr>();
        ASSERT_EQ(list->dataArray.size(), static_cast<std::size_t>(c.rows));
        EXPECT_EQ(list->isGetTheAllData(), c.asks) << c.rows;
        // The next reply has one row more, so a request that was sent also shows in the rows: 7
        // become 8, while 20 stay 20.
        canned["pwd/list.do"] = listOf(c.rows + 1);
        const int before = count("pwd/list.do");
        auto footer = list->tableView->refreshControl(RefreshControl::Edge::Bottom);
        ASSERT_TRUE(footer);
        // Starts the lower control as a pull would. It must have stopped after settling even where
        // no request went out, as with 20 rows.
        footer->beginRefreshing();
        ui.settle();
        EXPECT_EQ(count("pwd/list.do"), before + (c.asks ? 1 : 0)) << c.rows;
        // The whole list comes again and is shown anew.
        EXPECT_EQ(list->dataArray.size(), static_cast<std::size_t>(c.rows + (c.asks ? 1 : 0))) << c.rows;
        EXPECT_EQ(list->tableView->numberOfRows(0), static_cast<int>(list->dataArray.size()));
        EXPECT_FALSE(footer->isRefreshing()) << c.rows;
    }
}

TEST_F(PasswordListScreensTest, AFailureEmptiesTheOneTimeListKeepsThePeriodListAndAnEmptySuccessEmptiesBoth) {
    struct Case {
        bool oneTime;
        Json reply;
        std::size_t rowsAfter;
        std::string shown;
    };
    const Json refusal = {{"rlt_code", "PW0003"}, {"rlt_msg", "无权操作该门锁"}};
    // The same refusal leaves 0 rows in the one-time list and 2 in the period list, though both
    // show the alert. An empty success gives 0 rows in both and no alert.
    const Case cases[] = {{true, refusal, 0, alert("无权操作该门锁")},
                          {false, refusal, 2, alert("无权操作该门锁")},
                          // The last password deleted: each list follows.
                          {true, listOf(0), 0, ""},
                          {false, listOf(0), 0, ""}};
    for (const auto& c : cases) {
        // Drops the reply left by the round before, so the new list opens with the two seeded rows
        // and the change can be measured from there.
        canned.erase("pwd/list.do");
        nav->popToRoot(false);
        // Held as the common base of both lists, which lets one set of checks serve the four
        // cases.
        std::shared_ptr<HFBlePWListViewCtr> list;
        if (c.oneTime) {
            list = open<HFBleOneTimePWListViewCtr>();
        } else {
            list = open<HFBleLongTimePWListViewCtr>();
        }
        ASSERT_EQ(list->dataArray.size(), 2u);
        canned["pwd/list.do"] = c.reply;
        // Called directly in place of posting the notification, so the reload concerns this list
        // alone.
        list->passwordListChanged();
        ui.settle();
        EXPECT_EQ(ui.alertText(), c.shown) << list->className();
        // An alert left open would carry over into the next round, so it is closed here when one
        // was expected.
        if (!c.shown.empty()) {
            ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        }
        EXPECT_EQ(list->dataArray.size(), c.rowsAfter) << list->className();
        EXPECT_EQ(list->tableView->numberOfRows(0), static_cast<int>(c.rowsAfter));
        EXPECT_FALSE(list->tableView->refreshControl(RefreshControl::Edge::Top)->isRefreshing());
    }
}
