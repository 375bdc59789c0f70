// The one-time password history through the driver, against the lock service emulator in process:
// the first page at opening, paging by ten, the refresh, the reload after a send, the empty state,
// the grey rows, the loads that bring nothing, and the tab bar it hides.

#include <gtest/gtest.h>

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Domain/LockTabMenu.h"
#include "Classes/ViewControllers/Passwords/HFOneTimePWViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFSendOneTimePWCell.h"
#include "Classes/ViewControllers/Passwords/HFSendOneTimePWViewCtr.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "tests/Classes/ViewControllers/Passwords/PasswordsTestSupport.h"

namespace {

using namespace platform::ui;
using lockservice::Json;
using Texts = std::vector<std::string>;

constexpr const char* kHistory = "pwd/once_his_list.do";
constexpr std::int64_t kMinute = 60 * 1000;

class OneTimeHistoryScreenTest : public passwords_test::PasswordsTest {
  protected:
    void SetUp() override {
        PasswordsTest::SetUp();
        ScreenMakers::registerScreens<HFOneTimePWViewCtr>();
        ScreenMakers::registerScreens<HFSendOneTimePWViewCtr>();
    }
    void TearDown() override {
        screen.reset();
        PasswordsTest::TearDown();
    }
    // `count` one-time passwords of lock 3, the newest first "用户1" sent a minute ago; the last
    // `expired` of them ended a day ago.
    void seedHistory(int count, int expired = 0, int firstNumber = 1) {
        const auto now = platform::RunLoop::main().nowMillis();
        auto entries = Json::array();
        for (int i = 0; i < count; ++i) {
            const int n = firstNumber + i;
            const auto sent =
                i >= count - expired ? now - 24 * 60 * kMinute - i * kMinute : now - (i + 1) * kMinute;
            char mobile[16];
            std::snprintf(mobile, sizeof mobile, "1390000%04d", n);
            entries.push_back({{"lock_id", "3"},
                               {"pwd_no", std::to_string(100 + n)},
                               {"pwd_type", "1"},
                               {"pwd_user_name", "用户" + std::to_string(n)},
                               {"pwd_user_mobile", mobile},
                               {"created_time", sent},
                               {"valid_time_start", sent},
                               {"valid_time_end", sent + 120 * kMinute}});
        }
        service.seed({{"keypad_passwords", entries}});
    }
    void open() {
        screen = std::dynamic_pointer_cast<HFOneTimePWViewCtr>(ScreenMakers::make("HFOneTimePWViewCtr"));
        ASSERT_TRUE(screen);
        nav->push(screen, true);
        ui.settle();
    }
    Texts names() const {
        Texts out;
        for (const auto& row : screen->dataArray) out.push_back(row->user_name.value_or(""));
        return out;
    }
    RefreshControlPtr control(RefreshControl::Edge edge) const {
        return screen->tableView->refreshControl(edge);
    }
    bool refreshing() const {
        return control(RefreshControl::Edge::Top)->isRefreshing() ||
               control(RefreshControl::Edge::Bottom)->isRefreshing();
    }
    // The footer's load-more, as pulling up at the end of the list runs it.
    void pullUp() {
        control(RefreshControl::Edge::Bottom)->beginRefreshing();
        ui.settle();
    }

    std::shared_ptr<HFOneTimePWViewCtr> screen;
};

}  // namespace

TEST_F(OneTimeHistoryScreenTest, TheFirstPageLoadsAtOpeningWithItsHeaderAndGreyEndedRows) {
    seedHistory(3, 1);
    open();
    EXPECT_EQ(names(), (Texts{"用户1", "用户2", "用户3"}));
    const lockservice::Form expected = {{"access_token", SaveUserDataHelp::storedToken().value()},
                                        {"user_id", "7"},
                                        {"phone_sn", "SN"},
                                        {"lock_id", "3"},
                                        {"current_page", "1"},
                                        {"page_size", "10"}};
    EXPECT_EQ(lastForms[kHistory], expected);
    EXPECT_FALSE(refreshing());
    const auto dump = ui.dump();
    for (const char* text : {"\"一次性密码\"", "\"13900000001\"", "\"剩余 1小时59分钟\""})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;

    auto first = std::dynamic_pointer_cast<HFSendOneTimePWCell>(screen->tableView->cellForRow({0, 0}));
    auto ended = std::dynamic_pointer_cast<HFSendOneTimePWCell>(screen->tableView->cellForRow({0, 2}));
    ASSERT_TRUE(first && ended);
    EXPECT_EQ(first->timeLable->textColor, Color::black());
    EXPECT_TRUE(first->seperateLineView->isHidden());
    EXPECT_EQ(first->selectionStyle, TableViewCell::SelectionStyle::None);
    EXPECT_EQ(first->mobileLabel->font.name, kAppFontName);
    for (const auto& label : {ended->mobileLabel, ended->userNameLabel, ended->timeLable})
        EXPECT_EQ(label->textColor, Color::lightGray());
    EXPECT_EQ(ended->timeLable->text(), "2025-12-31");  // its end, last year

    // The header's add button is made once, with its place.
    auto header =
        std::dynamic_pointer_cast<HFHomeTimeBaseHeaderView>(screen->viewForHeader(*screen->tableView, 0));
    auto add = header->accessoryView();
    screen->tableView->reloadData();
    EXPECT_EQ(screen->viewForHeader(*screen->tableView, 0), header);
    EXPECT_EQ(header->accessoryView(), add);
    EXPECT_EQ(header->accessoryViewLeftInset, (EdgeInsets{-10, 0, 0, 20}));
    EXPECT_EQ(header->dotType, 3);
    // It pushes the send screen over the history.
    ASSERT_TRUE(ui.tap(add)) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController()->className(), "HFSendOneTimePWViewCtr");
}

TEST_F(OneTimeHistoryScreenTest, PagesOfTenUntilOneComesBackShortAndARefreshReplacesThem) {
    seedHistory(17);
    open();
    ASSERT_EQ(screen->dataArray.size(), 10u);
    EXPECT_EQ(screen->getCurrentPage(), 1);
    pullUp();
    EXPECT_EQ(lastForms[kHistory]["current_page"], "2");
    ASSERT_EQ(screen->dataArray.size(), 17u);
    EXPECT_EQ(names().back(), "用户17");
    EXPECT_FALSE(refreshing());
    // A short last page: pulling up only stops the footer.
    const auto sent = count(kHistory);
    pullUp();
    EXPECT_EQ(count(kHistory), sent);
    EXPECT_FALSE(refreshing());
    EXPECT_EQ(screen->dataArray.size(), 17u);

    // Thirty rows, then a refresh that brings ten: exactly those ten.
    seedHistory(13, 0, 18);
    pullUp();  // 17 is not a multiple of 10: nothing
    screen->refreshData();
    ui.settle();
    pullUp();
    pullUp();
    ASSERT_EQ(screen->dataArray.size(), 30u);
    ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
    ui.settle();
    EXPECT_EQ(screen->dataArray.size(), 10u);
    EXPECT_EQ(lastForms[kHistory]["current_page"], "1");
}

TEST_F(OneTimeHistoryScreenTest, ASentPasswordReloadsTheFirstPage) {
    seedHistory(2);
    open();
    ASSERT_EQ(screen->dataArray.size(), 2u);
    ASSERT_EQ(serviceCall("owner", "pwd/edit.do",
                          {{"lock_id", "3"},
                           {"op_type", "0"},
                           {"mobile", "13911112222"},
                           {"pwd_user_name", "新来的"}})["rlt_code"],
              "KX0000");
    platform::NotificationCenter::defaultCenter().post(kSendOnePWSuccessNotification);
    ui.settle();
    EXPECT_EQ(names(), (Texts{"新来的", "用户1", "用户2"}));
}

// Pushed from a lock's settings tab the history hides the tab bar, and so it stays once its send screen
// has gone (back, or after a send): a bar shown again under it took a tap to another tab away from it.
TEST_F(OneTimeHistoryScreenTest, BackFromItsSendScreenTheHistoryStillHidesTheTabBar) {
    seedHistory(1);
    auto settings = ViewController::create<HFBaseViewController>();
    auto tabNav = HFBaseNavigationController::create(settings);
    auto tabs = TabBarController::create();
    tabs->setViewControllers({tabNav});
    nav->push(tabs, false);
    ui.settle();
    ASSERT_FALSE(tabs->tabBar()->isHidden());
    screen = std::dynamic_pointer_cast<HFOneTimePWViewCtr>(ScreenMakers::make("HFOneTimePWViewCtr"));
    LockTabMenu::push(*settings, screen, false);
    ui.settle();
    ASSERT_EQ(tabNav->topViewController(), screen);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(ui.tap("addNewPWHeaderButton")) << ui.error();
        ui.settle();
        ASSERT_NE(tabNav->topViewController(), screen);
        EXPECT_TRUE(tabs->tabBar()->isHidden());
        ASSERT_TRUE(ui.goBack()) << ui.error();
        ui.settle();
        ASSERT_EQ(tabNav->topViewController(), screen);
        EXPECT_TRUE(tabs->tabBar()->isHidden()) << ui.dump();
    }
    // Back on the settings tab the bar shows again.
    tabNav->pop(false);
    ui.settle();
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(OneTimeHistoryScreenTest, WithoutRowsTheEmptyStateStandsBehindTheTable) {
    open();
    EXPECT_TRUE(screen->dataArray.empty());
    EXPECT_EQ(screen->tableView->numberOfSections(), 0);
    ASSERT_TRUE(screen->addNewPWButtonBgView->superview());
    auto background = screen->addNewPWButtonBgView->superview();
    EXPECT_EQ(background->superview(), screen->tableView);
    EXPECT_EQ(background->frame(), (Rect{0, 0, 320, 568 - 64}));
    EXPECT_EQ(screen->addNewPWButtonBgView->center(), background->center());
    EXPECT_NE(ui.dump().find("暂无一次性密码"), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.tap(screen->addNewPWButton)) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController()->className(), "HFSendOneTimePWViewCtr");
    nav->pop(false);
    ui.settle();

    // Rows take the empty state away.
    seedHistory(1);
    ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
    ui.settle();
    EXPECT_EQ(screen->tableView->numberOfSections(), 1);
    EXPECT_FALSE(screen->addNewPWButtonBgView->superview());
}

// "暂无一次性密码" says the lock has none: a first read that failed shows the model's alert instead.
TEST_F(OneTimeHistoryScreenTest, OnlyAnAnsweredEmptyListShowsTheEmptyState) {
    struct Case {
        const char* name;
        std::optional<Json> reply;  // none: the service's; null: the transfer fails
        std::string told;
    };
    const Case cases[] = {
        {"offline", Json(), alert("网络请求出错啦!")},
        {"refused", Json{{"rlt_code", "PW0003"}, {"rlt_msg", "无权操作该门锁"}}, alert("无权操作该门锁")},
        {"none sent", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hold(kHistory);
        open();
        EXPECT_EQ(ui.dump().find("暂无"), std::string::npos) << "nothing is known yet\n" << ui.dump();
        release(kHistory, c.reply);
        ui.settle();
        EXPECT_EQ(ui.alertText(), c.told);
        if (!c.told.empty()) {
            ASSERT_TRUE(ui.pressAlert("确定"));
        }
        EXPECT_FALSE(refreshing());
        EXPECT_EQ(ui.dump().find("暂无一次性密码") != std::string::npos, c.told.empty()) << ui.dump();
        nav->popToRoot(false);
        ui.settle();
    }
}

TEST_F(OneTimeHistoryScreenTest, LoadsThatBringNothingKeepTheRowsAndStopBothIndicators) {
    seedHistory(10);
    open();
    ASSERT_EQ(screen->dataArray.size(), 10u);

    // An empty first page.
    canned[kHistory] = {{"rlt_code", "KX0000"}, {"data", {{"rows", Json::array()}}}};
    ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
    ui.settle();
    EXPECT_EQ(screen->dataArray.size(), 10u);
    EXPECT_FALSE(refreshing());
    // A refusal: the model's alert, the rows kept.
    canned[kHistory] = {{"rlt_code", "PW0003"}, {"rlt_msg", "无权操作该门锁"}};
    ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("无权操作该门锁"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(screen->dataArray.size(), 10u);
    EXPECT_FALSE(refreshing());
    canned.clear();

    // A pull while the next page is on its way is answered with nothing: the page comes, the pull
    // changes nothing and shows nothing. (Three passwords sent before the ten, so that they are the
    // next page's.)
    seedHistory(3, 3, 11);
    hold(kHistory);
    pullUp();
    ASSERT_EQ(held[kHistory].size(), 1u);
    ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
    ui.settle();
    EXPECT_EQ(held[kHistory].size(), 1u);  // not sent
    release(kHistory);
    ui.settle();
    EXPECT_EQ(screen->dataArray.size(), 13u);
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_FALSE(refreshing());
}

TEST_F(OneTimeHistoryScreenTest, WithoutAStoredUserTokenOrLockNothingIsAskedAndTheIndicatorsStop) {
    seedHistory(2);
    for (const char* key : {"userId", "token", "lock_id"}) {
        SCOPED_TRACE(key);
        const auto kept = SaveUserDataHelp::readUserText(key);
        SaveUserDataHelp::saveUserMessage(std::optional<std::string>(), key);
        paths.clear();
        open();
        EXPECT_TRUE(paths.empty());
        EXPECT_FALSE(refreshing());
        EXPECT_TRUE(screen->dataArray.empty());
        SaveUserDataHelp::saveUserMessage(kept, key);
        nav->popToRoot(false);
        ui.settle();
    }
}
