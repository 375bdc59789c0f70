// The members tab of a Bluetooth-only lock through the driver: the no-rights label, the member groups
// and the expired bar, the password sections cut to three, the empty states, the notifications, the
// one-load rule, the menu, the way back and the hand-over.
#include "tests/Classes/ViewControllers/Keys/BleMembersTestSupport.h"

#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Domain/LockListSupport.h"
#include "Classes/ViewControllers/Keys/HFBleMembersTableViewCell.h"
#include "Classes/Views/HFBleLongTimePWTableViewCell.h"

using namespace ble_members_test;

namespace {

// The shared test clock counts seconds while the password records below carry milliseconds, so the
// base is converted here once and every offset is a multiple of the 60000 ms minute.
constexpr std::int64_t kBleTabNowMillis = kBleMembersNow * 1000;
constexpr std::int64_t kBleTabMinute = 60 * 1000;

// The creation time is the start plus the number in milliseconds, and the last digit of the phone
// is the number's last digit: password 12 gets 13900000002.
Json bleTabPassword(int pwdNo, const char* type, std::int64_t start, std::int64_t end,
                    const std::string& name) {
    return {{"lock_id", "3"},        {"pwd_no", std::to_string(pwdNo)},
            {"pwd_type", type},      {"valid_time_start", start},
            {"valid_time_end", end}, {"created_time", start + pwdNo},
            {"pwd_user_name", name}, {"pwd_user_mobile", "1390000000" + std::to_string(pwdNo % 10)}};
}

// `oneTime` one-time passwords (newest first: 客1, 客2, ...) and `period` period passwords of which the
// last has ended.
Json bleTabPasswords(int oneTime, int period) {
    // One-time passwords are numbered from 10 and period ones from 30, so the two ranges stay
    // apart for up to 20 one-time entries.
    Json entries = Json::array();
    // Each start lies a minute before the previous one. The number adds a single millisecond per
    // step, so the creation times still fall: now + 10 ms for 客1, now - 60000 + 11 ms for 客2. That
    // gives the newest-first order the expectations name.
    for (int i = 0; i < oneTime; ++i)
        entries.push_back(bleTabPassword(10 + i, "1", kBleTabNowMillis - i * kBleTabMinute,
                                         kBleTabNowMillis + 120 * kBleTabMinute,
                                         "客" + std::to_string(i + 1)));
    for (int i = 0; i < period; ++i) {
        // With two period passwords 期1 runs until 30 days from now and 期2 ended a day ago. A
        // single one would be the ended one, and zero skips the loop.
        const bool ended = i == period - 1;
        entries.push_back(bleTabPassword(30 + i, "3", kBleTabNowMillis - (40 + i) * 24 * 60 * kBleTabMinute,
                                         kBleTabNowMillis + (ended ? -1 : 30) * 24 * 60 * kBleTabMinute,
                                         "期" + std::to_string(i + 1)));
    }
    return {{"keypad_passwords", entries}};
}

// The helpers turn the tab's arrays, headers and footers into plain values, so one comparison
// covers content, order and number of sections, and a failure prints them whole.
class BleMembersTabTest : public BleMembersTest {
  protected:
    // The tab's sections as "title: rows".
    static Texts memberSections(const std::shared_ptr<HFBleMenebersViewController>& tab) {
        Texts out;
        for (const auto& section : tab->addMemebersDataArray) {
            std::string line = section.title + ":";
            // This is the account name, not the remark: 赵六 appears here by name although his
            // remark is "". A missing name becomes "?", which keeps the row visible in the
            // comparison.
            for (const auto& m : section.rows) line += " " + m->name.value_or("?");
            out.push_back(line);
        }
        return out;
    }
    static Texts passwordSections(const std::shared_ptr<HFBleMenebersViewController>& tab) {
        Texts out;
        for (const auto& section : tab->sendPWDataArray) {
            std::string line = section.title + ":";
            for (const auto& p : section.rows) line += " " + p->pwd_user_name.value_or("?");
            out.push_back(line);
        }
        return out;
    }
    // The header is requested from the tab itself, as the table would request it, so a section can
    // be examined without scrolling to it. The cast gives null for a view of another type.
    static std::shared_ptr<HFHomeTimeBaseHeaderView> header(
        const std::shared_ptr<HFBleMenebersViewController>& tab, int section) {
        return std::dynamic_pointer_cast<HFHomeTimeBaseHeaderView>(
            tab->viewForHeader(*tab->tableView, section));
    }
    // The accessory of a section's header: "add", the label's text, or "".
    static std::string accessory(const std::shared_ptr<HFBleMenebersViewController>& tab, int section) {
        const auto& view = header(tab, section)->accessoryView();
        if (!view) return "";
        if (auto label = std::dynamic_pointer_cast<Label>(view)) return label->text();
        // A view that is neither a label nor the add button yields its own name, so an unexpected
        // accessory shows up in the failed comparison instead of passing as "".
        return view->name == "headerAddButton" ? "add" : view->name;
    }
    // One height per section in table order. A wrong number of sections fails the comparison as
    // well as a wrong height.
    static std::vector<double> footers(const std::shared_ptr<HFBleMenebersViewController>& tab) {
        std::vector<double> out;
        for (int s = 0; s < tab->tableView->numberOfSections(); ++s)
            out.push_back(tab->heightForFooter(*tab->tableView, s));
        return out;
    }
    // Signs the holder in and stores lock 3 as his device list stores it when tapped: the row the
    // service lists for him, with his role and right as it gives them.
    void tapListedLock(const std::string& account, const std::string& userId) {
        // Unlike a test that passes the role and right to viewAs, this one takes them from the
        // service's reply, so a change in what the service lists reaches the tab under test.
        signIn(account, userId);
        const auto reply = serviceCall(account, "lock/list.do", {{"current_page", "1"}, {"page_size", "10"}});
        for (const auto& row : reply["data"]["rows"]) {
            // The id is compared as text, and a row without one reads as "" and is passed over.
            // Only the first page of ten locks is searched.
            if (row.value("lock_id", "") != "3") continue;
            auto lock = std::make_shared<HFUserLockerModel>();
            lock->setValuesForKeys(row);
            // The tab is opened after this, so the stored model has to be in place before openTab
            // is called.
            lock_list::saveCurrentModel(lock);
            return;
        }
        // Reached when no row matched. The failure is recorded but does not end the calling test,
        // so later expectations may fail as a consequence; the dumped reply shows the cause.
        ADD_FAILURE() << account << " is not listed lock 3: " << reply.dump();
    }
    // The members segment loads first, then the tap switches to the passwords and settle waits for
    // their load. EXPECT is used because a fatal ASSERT cannot stand in a function that returns a
    // value.
    std::shared_ptr<HFBleMenebersViewController> openPasswords() {
        auto tab = openTab();
        EXPECT_TRUE(ui.tap("sendPWButton")) << ui.error();
        settle(tab);
        return tab;
    }
};

}  // namespace

TEST_F(BleMembersTabTest, WithoutTheRightOnlyTheLabelShowsAndNothingIsAsked) {
    viewAs("13900139002", "12", "30", "N");
    auto tab = openTab();
    // The table is not built at all, rather than built and hidden, so code that handles this tab
    // must allow for a null tableView.
    EXPECT_FALSE(tab->tableView);
    ASSERT_TRUE(tab->noRightsLabel);
    // The label fills the width and leaves 64 points at the top and 49 at the bottom, so its
    // height is the screen's less 113.
    EXPECT_EQ(tab->noRightsLabel->frame(), (Rect{0, 64, Screen::width(), Screen::height() - 64 - 49}));
    EXPECT_NE(ui.dump().find(HFBleMenebersViewController::kNoRightsText), std::string::npos) << ui.dump();
    // These names make a tab with the right reload, or do so when their segment is shown. Here
    // they must start nothing, and the two seconds give a stray request time to be counted.
    for (const char* name : {"KBackMemberManagerViewNotification", "addNewMemberSuccessNotificationName",
                             "sendPasswordSuccessNotificationName", "ZKMemberLogoutSuccessNotificationName"})
        platform::NotificationCenter::defaultCenter().post(name);
    runFor(2);
    EXPECT_EQ(count("lock/auth_user.do"), 0);
    EXPECT_EQ(count("pwd/list.do"), 0);
}

// Each holder's right as the service lists it, stored as the device list stores the lock tapped: the
// owner and a member with the grant right manage the members (the groups and the add button), the
// owner alone hands the lock over, and a member without the right reads the label alone.
TEST_F(BleMembersTabTest, EachHolderSeesWhatTheRightTheServiceListsAllows) {
    struct Holder {
        const char* account;
        const char* userId;
        bool manages, owns;
    };
    // The three holders separate the two rights: 11 manages without owning, so a hand-over button
    // tied to the wrong right would fail on him alone.
    for (const auto& holder : {Holder{"13800138000", "7", true, true}, Holder{"13900139001", "11", true, false},
                               Holder{"13900139002", "12", false, false}}) {
        SCOPED_TRACE(holder.account);
        tapListedLock(holder.account, holder.userId);
        auto tab = openTab();
        EXPECT_EQ(ui.exists(HFBleMenebersViewController::kNoRightsText), !holder.manages) << ui.dump();
        EXPECT_EQ(ui.exists("headerAddButton"), holder.manages) << ui.dump();
        EXPECT_EQ(ui.exists("管理员用户"), holder.manages) << ui.dump();
        EXPECT_EQ(ui.exists("handOverButton"), holder.owns) << ui.dump();
    }
}

// The grant right is one its holder can use from the tab: 张三 (may authorise, his key ends in 180
// days) gives 孙七 the preset week, and is refused a year, past his own end, in the service's words.
TEST_F(BleMembersTabTest, AMemberWithTheGrantRightGivesKeysInsideHisOwnWindow) {
    // The receiver needs an account at the service before a key can be given to his number. He
    // holds no key to lock 3 yet, which the list checked after the refusal confirms.
    service.seed({{"users", {lock_tabs_test::person("15", "13900139005", "孙七")}}});
    tapListedLock("13900139001", "11");
    openTab();
    ASSERT_TRUE(ui.tap("headerAddButton")) << ui.error() << ui.dump();
    ASSERT_TRUE(ui.waitFor("addBtn", 5)) << ui.dump();
    ASSERT_TRUE(ui.type("phoneField", "13900139005")) << ui.error();
    ASSERT_TRUE(ui.type("remarkNameField", "小孙")) << ui.error();
    // A year from now lies well past the giver's own end 180 days ahead, while the week tried
    // later lies inside it.
    ASSERT_TRUE(ui.tap("oneYearBtn")) << ui.error();
    ASSERT_TRUE(ui.tap("addBtn")) << ui.error();
    // Waiting for an alert with whatever text, not for the expected one, lets the next line show
    // the actual message when the service answers differently.
    ASSERT_TRUE(runUntil([&] { return !ui.alertText().empty(); }, 10)) << ui.dump();
    EXPECT_NE(ui.alertText().find("授权时间超出您的有效期"), std::string::npos) << ui.dump();
    EXPECT_TRUE(ui.pressAlert("确定"));
    // The refusal must leave the list untouched. The third entry is 赵六, whose remark is "".
    EXPECT_EQ(serviceMembers("N"), (Texts{"张三", "李四", ""}));
    // The add screen is still open with the phone and remark typed before, so choosing another
    // period is enough for the second attempt.
    ASSERT_TRUE(ui.tap("oneWeekBtn")) << ui.error();
    ASSERT_TRUE(ui.tap("addBtn")) << ui.error();
    ASSERT_TRUE(runUntil([&] { return !ui.alertText().empty(); }, 10)) << ui.dump();
    EXPECT_NE(ui.alertText().find("授权成功"), std::string::npos) << ui.dump();
    EXPECT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(serviceMembers("N"), (Texts{"张三", "李四", "", "小孙"}));
}

TEST_F(BleMembersTabTest, MembersComeInTwoGroupsInTheServicesOrderWithTheExpiredBar) {
    viewAs("13800138000", "7");  // no stored "allow_auth": the tab opens
    auto tab = openTab();
    EXPECT_EQ(memberSections(tab), (Texts{"管理员用户: 张三", "成员用户: 李四 赵六"}));
    // A members load is two requests in a row: the current members, then a probe for expired ones.
    // The last form kept is therefore the probe's.
    EXPECT_EQ(lastForms["lock/auth_user.do"].at("expired_flag"), "Y");  // the probe came last
    EXPECT_EQ(accessory(tab, 0), "add");
    EXPECT_EQ(accessory(tab, 1), "");
    EXPECT_EQ(header(tab, 0)->titleLabel()->text(), "管理员用户");
    EXPECT_EQ(header(tab, 1)->imageView()->image->name(), "add_home_head_member");
    // The gap of 7 separates the two groups; the last group has none below it.
    EXPECT_EQ(footers(tab), (std::vector<double>{7, 0}));
    EXPECT_FALSE(tab->expiredView->isHidden());
    EXPECT_EQ(tab->expiredViewConstraint, 60);
    EXPECT_TRUE(tab->watchExpiredUserBtn->isEnabled());
    EXPECT_FALSE(tab->tableBackgroundView);

    // Cells are addressed as section and row, so {0, 0} is 张三 and {1, 1} is 赵六, the second row of
    // the second group.
    auto zhang = std::dynamic_pointer_cast<HFBleMembersTableViewCell>(tab->tableView->cellForRow({0, 0}));
    auto zhao = std::dynamic_pointer_cast<HFBleMembersTableViewCell>(tab->tableView->cellForRow({1, 1}));
    ASSERT_TRUE(zhang && zhao);
    EXPECT_FALSE(zhang->redPointImageView->isHidden());
    EXPECT_TRUE(zhao->redPointImageView->isHidden());
    EXPECT_EQ(zhang->centerPhoneNumLabel->lineBreakMode, LineBreakMode::TruncateMiddle);
    EXPECT_EQ(zhao->centerPhoneNumLabel->lineBreakMode, LineBreakMode::TruncateTail);
    // A remark "" is shown as it is, not the name.
    EXPECT_EQ(zhao->userNameLabel->text(), "");
    EXPECT_EQ(zhao->centerPhoneNumLabel->text(), "13900139004");

    // The first header's button opens the add-member screen with the bottom bar hidden.
    ASSERT_TRUE(ui.tap("headerAddButton")) << ui.error();
    ui.settle();
    EXPECT_EQ(tabTop()->className(), "HFBleAddMembersViewController");
    // The flag belongs on the pushed screen. Were it set on the tab as well, the bottom bar could
    // stay hidden after the return.
    EXPECT_TRUE(tabTop()->hidesBottomBarWhenPushed);
    EXPECT_FALSE(tab->hidesBottomBarWhenPushed);
}

TEST_F(BleMembersTabTest, TheExpiredBarAndButtonFollowTheTwoLists) {
    viewAs("13800138000", "7");
    // Nobody expired: the button is off in palette colour 3.
    serviceCall("13800138000", "lock/clear_expired_auth.do", {{"lock_id", "3"}});
    auto tab = openTab();
    // The bar depends on there being current members, the button on there being expired ones. Lock
    // 3 still has members after the clearing, so the bar stays and only the button is off.
    EXPECT_FALSE(tab->expiredView->isHidden());
    EXPECT_FALSE(tab->watchExpiredUserBtn->isEnabled());
    EXPECT_EQ(tab->watchExpiredUserBtn->titleColorFor(StateNormal), HFColorsHelper::colorForType(3));
    // Calling the handler directly goes past the disabled state. It still logs its event, but must
    // not open the expired list.
    tab->watchExpiredUserBtnAction(*tab->watchExpiredUserBtn);
    ui.settle();
    EXPECT_EQ(tabTop(), tab);
    EXPECT_EQ(events(), (Texts{"060310"}));

    // Only expired members: the empty state, no bar.
    service.seed({{"locks",
                   {{{"lock_id", "4"},
                     {"address", "10.1.2.6"},
                     {"kind", 1},
                     {"owner", "7"},
                     {"members",
                      {{{"user_id", "13"},
                        {"allow_auth", "N"},
                        {"valid_from", std::to_string(kBleMembersNow - 9 * kBleMembersDay)},
                        {"valid_until", std::to_string(kBleMembersNow - kBleMembersDay)}}}}}}}});
    // Lock 4 has one member, whose key ended a day ago, which is the reverse of the case above:
    // nobody current, somebody expired.
    viewAs("13800138000", "7", "20", nullptr, "4");
    tab = openTab();
    EXPECT_TRUE(tab->addMemebersDataArray.empty());
    EXPECT_TRUE(tab->expiredView->isHidden());
    EXPECT_EQ(tab->expiredViewConstraint, 0);
    // The button is enabled by the probe's result even though the bar that holds it is hidden.
    EXPECT_TRUE(tab->watchExpiredUserBtn->isEnabled());
    ASSERT_TRUE(tab->tableBackgroundView);
    EXPECT_EQ(tab->tableView->numberOfSections(), 0);
    // The quotes are part of the search text, so a longer text that merely contains these words
    // does not match.
    EXPECT_NE(ui.dump().find("\"添加用户\""), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.tap("addNewMembersBtn")) << ui.error();
    ui.settle();
    EXPECT_EQ(tabTop()->className(), "HFBleAddMembersViewController");
}

TEST_F(BleMembersTabTest, PasswordSectionsAreCutToThreeWithMore) {
    struct Case {
        int oneTime, period;
        Texts sections;
        std::vector<double> footers;
    };
    // The footer of 55 appears from exactly three passwords on, not from four: three one-time
    // passwords get it although nothing was cut, while two period passwords get 0.
    const Case cases[] = {
        {5, 3, {"一次性密码: 客1 客2 客3", "有效期密码: 期1 期2 期3"}, {55, 55}},
        {3, 2, {"一次性密码: 客1 客2 客3", "有效期密码: 期1 期2"}, {55, 0}},
        {2, 0, {"一次性密码: 客1 客2"}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oneTime);
        // The numbers start at 10 and 30 in every case, so rows left from the previous case would
        // mix with the new ones.
        service.withDatabase([](SQLite::Database& db) { db.exec("DELETE FROM keypad_passwords"); });
        service.seed(bleTabPasswords(c.oneTime, c.period));
        viewAs("13800138000", "7");
        auto tab = openPasswords();
        EXPECT_EQ(passwordSections(tab), c.sections);
        EXPECT_EQ(footers(tab), c.footers);
        EXPECT_EQ(accessory(tab, 0), "add");
        // Without period passwords there is no second section whose header could be requested.
        if (c.period > 0) {
            EXPECT_EQ(accessory(tab, 1), HFBleLongTimePWListViewCtr::kHeaderAccessoryText);
        }
        EXPECT_TRUE(tab->expiredView->isHidden());
    }
    // The last case's period passwords: the ended one in palette colour 3.
    service.withDatabase([](SQLite::Database& db) { db.exec("DELETE FROM keypad_passwords"); });
    // With no one-time passwords the period section moves up to index 0 and takes the add button,
    // in place of the text it carries as second section.
    service.seed(bleTabPasswords(0, 2));
    auto tab = openPasswords();
    EXPECT_EQ(passwordSections(tab), (Texts{"有效期密码: 期1 期2"}));
    EXPECT_EQ(accessory(tab, 0), "add");
    auto live = std::dynamic_pointer_cast<HFBleLongTimePWTableViewCell>(tab->tableView->cellForRow({0, 0}));
    auto ended = std::dynamic_pointer_cast<HFBleLongTimePWTableViewCell>(tab->tableView->cellForRow({0, 1}));
    ASSERT_TRUE(live && ended);
    EXPECT_EQ(live->leftTimeLabel->textColor, Color::black());
    for (const auto& label : {ended->userNameLabel, ended->centerPhoneNumLabel, ended->leftTimeLabel})
        EXPECT_EQ(label->textColor, HFColorsHelper::colorForType(3));
    // One event for each switch to the passwords: three cases and the last opening make four.
    EXPECT_EQ(events(), (Texts{"060312", "060312", "060312", "060312"}));
}

TEST_F(BleMembersTabTest, RowsHeadersAndMoreOpenTheirScreens) {
    service.seed(bleTabPasswords(4, 3));
    viewAs("13800138000", "7");
    auto tab = openPasswords();
    struct Case {
        std::function<bool()> tap;
        const char* screen;
    };
    // The tags of the "more" buttons are 1000 plus the section. Four one-time and three period
    // passwords give both sections such a button.
    const Case cases[] = {
        {[&] { return ui.pickRow("客2"); }, "HFBleOneTimePWDetailViewCtr"},
        {[&] { return ui.pickRow("期1"); }, "HFBleLongTimePWDetailViewCtr"},
        {[&] { return ui.tap(tab->tableView->viewWithTag(1000)); }, "HFBleOneTimePWListViewCtr"},
        {[&] {
             // The second button sits at the end of the table, so the table is scrolled by its
             // content height less its visible height. A content of 700 in a view of 500 gives
             // 200; a shorter content gives 0 instead of a negative offset.
             const auto& table = *tab->tableView;
             tab->tableView->setContentOffset(
                 {0, std::max(0.0, table.contentSize().height - table.bounds().height())});
             ui.settle();
             return ui.tap(tab->tableView->viewWithTag(1001));
         },
         "HFBleLongTimePWListViewCtr"},
        {[&] { return ui.tap("headerAddButton"); }, "HFBleSendPWViewCtr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        ASSERT_TRUE(c.tap()) << ui.error() << ui.dump();
        ui.settle();
        EXPECT_EQ(tabTop()->className(), c.screen);
        EXPECT_TRUE(tabTop()->hidesBottomBarWhenPushed);
        // Every case starts from the tab scrolled to the top. Without this the next tap would meet
        // the pushed screen, or a table still scrolled to its end.
        ownStack()->popToRoot(false);
        tab->tableView->setContentOffset({0, 0});
        ui.settle();
    }
    // The members segment's rows open the editor with the row's record, the user's own row too.
    ASSERT_TRUE(ui.tap("addNewMemeberButton")) << ui.error();
    settle(tab);
    ASSERT_TRUE(ui.pickRow("李四")) << ui.error();
    ui.settle();
    auto editor = std::dynamic_pointer_cast<HFBleDetailsMembersViewController>(tabTop());
    ASSERT_TRUE(editor);
    // The editor receives the whole record, including who gave the key: 李四 was authorised by 张三.
    EXPECT_EQ(editor->membersModel->user_id, "12");
    EXPECT_EQ(editor->membersModel->from_user_name, "张三");
    EXPECT_EQ(events().back(), "060309");
}

TEST_F(BleMembersTabTest, EmptyPasswordsShowTheSendState) {
    viewAs("13800138000", "7");
    auto tab = openPasswords();
    // No password is seeded in this test, so the empty array comes from a completed load, not from
    // one still running.
    EXPECT_TRUE(tab->sendPWDataArray.empty());
    ASSERT_TRUE(tab->tableBackgroundView);
    EXPECT_NE(ui.dump().find("\"发送密码\""), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.tap("addNewPasswordBtn")) << ui.error();
    ui.settle();
    EXPECT_EQ(tabTop()->className(), "HFBleSendPWViewCtr");
}

TEST_F(BleMembersTabTest, EachNotificationReloadsItsSegment) {
    viewAs("13800138000", "7");
    auto tab = openTab();
    struct Case {
        const char* name;
        int segment;  // the segment shown when it is posted
        long members, passwords;
    };
    // The counts are requests, not loads: members take the list and the expired probe, passwords
    // take two calls as well. A zero means the notification concerns the segment that is not shown
    // and is passed over.
    const Case cases[] = {
        {"addNewMemberSuccessNotificationName", 0, 2, 0},
        {"sendPasswordSuccessNotificationName", 0, 0, 0},
        {"ZKdelecPasswordsSuccessNotificationName", 0, 0, 0},
        {"sendPasswordSuccessNotificationName", 1, 0, 2},
        {"ZKdelecPasswordsSuccessNotificationName", 1, 0, 2},
        {"addNewMemberSuccessNotificationName", 1, 0, 0},
        // These two choose the members segment whatever is shown.
        {"KBackMemberManagerViewNotification", 1, 2, 0},
        {"ZKMemberLogoutSuccessNotificationName", 0, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.segment));
        // Switching segments loads too, so that load must be finished before the counts below are
        // taken, or it would be added to the notification's.
        if (tab->dataType != c.segment) {
            ASSERT_TRUE(ui.tap(c.segment == 0 ? "addNewMemeberButton" : "sendPWButton")) << ui.error();
            settle(tab);
        }
        const auto members = count("lock/auth_user.do"), passwords = count("pwd/list.do");
        platform::NotificationCenter::defaultCenter().post(c.name);
        settle(tab);
        EXPECT_EQ(count("lock/auth_user.do") - members, c.members);
        EXPECT_EQ(count("pwd/list.do") - passwords, c.passwords);
        // A members reload ends on segment 0 even when the passwords were shown; otherwise the
        // shown segment stays.
        EXPECT_EQ(tab->dataType, c.members > 0 ? 0 : c.segment);
    }
}

TEST_F(BleMembersTabTest, ANotificationDuringTheExpiredProbeReloadsOnceAfterIt) {
    viewAs("13800138000", "7");
    auto tab = openTab();
    const auto before = memberSections(tab);
    // Holding starts before the notification is posted, so the reload stops at its first request
    // and the test decides when each reply arrives.
    hold("lock/auth_user.do");
    platform::NotificationCenter::defaultCenter().post("addNewMemberSuccessNotificationName");
    runFor(1);
    ASSERT_EQ(held["lock/auth_user.do"].size(), 1u);
    releaseOne("lock/auth_user.do", 0);  // the members; the probe goes out and is held
    runFor(1);
    ASSERT_EQ(held["lock/auth_user.do"].size(), 1u);
    EXPECT_EQ(lastForms["lock/auth_user.do"].at("expired_flag"), "Y");
    // The load is now between its two requests. Both notifications that follow must be remembered
    // without sending anything, and share one reload later.
    const auto sent = count("lock/auth_user.do");
    for (const char* name : {"addNewMemberSuccessNotificationName", "KBackMemberManagerViewNotification"})
        platform::NotificationCenter::defaultCenter().post(name);
    runFor(1);
    EXPECT_EQ(count("lock/auth_user.do"), sent);  // nothing sent beside the probe
    EXPECT_EQ(memberSections(tab), before);
    release("lock/auth_user.do");
    settle(tab);
    // One reload, members and probe, and never a dialog.
    EXPECT_EQ(count("lock/auth_user.do"), sent + 2);
    EXPECT_EQ(memberSections(tab), before);
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    // The refresh header must be released as well, once the reload that was waiting has finished.
    EXPECT_FALSE(tab->refreshHeader()->isRefreshing());
}

TEST_F(BleMembersTabTest, AReplyAfterTheSegmentChangedFillsItsOwnArray) {
    service.seed(bleTabPasswords(2, 1));
    viewAs("13800138000", "7");
    auto tab = openTab();
    hold("pwd/list.do");
    ASSERT_TRUE(ui.tap("sendPWButton")) << ui.error();
    runFor(1);
    // Just one of the two password requests is out, because the second follows the reply to the
    // first.
    ASSERT_EQ(held["pwd/list.do"].size(), 1u);
    ASSERT_TRUE(ui.tap("addNewMemeberButton")) << ui.error();
    settle(tab);
    // Choosing the passwords again while they load waits for the running load; the members reload
    // at once.
    ASSERT_TRUE(ui.tap("sendPWButton")) << ui.error();
    runFor(1);
    // Counted after the first return to the members has settled, so the difference below belongs
    // to the second return alone.
    const auto members = count("lock/auth_user.do");
    ASSERT_TRUE(ui.tap("addNewMemeberButton")) << ui.error();
    settle(tab);
    EXPECT_EQ(count("lock/auth_user.do"), members + 2);
    // The second choice of the passwords sent nothing: the held request is still the only one.
    EXPECT_EQ(count("pwd/list.do"), 1);
    EXPECT_FALSE(tab->expiredView->isHidden());
    release("pwd/list.do");
    settle(tab);
    EXPECT_EQ(tab->dataType, 0);
    // The late reply goes to the passwords' array while the members stay on screen, with their
    // groups and the expired bar unchanged.
    EXPECT_EQ(passwordSections(tab), (Texts{"一次性密码: 客1 客2", "有效期密码: 期1"}));
    EXPECT_EQ(memberSections(tab), (Texts{"管理员用户: 张三", "成员用户: 李四 赵六"}));
    EXPECT_FALSE(tab->expiredView->isHidden());
    // Then the waiting load ran, once.
    EXPECT_EQ(count("pwd/list.do"), 4);
}

TEST_F(BleMembersTabTest, TheFirstUsedLocksMenuOpensClosesAndLeadsOn) {
    viewAs("13800138000", "7");
    auto tab = openTab(0);
    EXPECT_TRUE(tab->leftBarButton->isHidden());
    // With the menu button shown the hand-over button stands 94 points from the right edge; opened
    // from the lock list, where that button is hidden, it stands 50 from it.
    EXPECT_EQ(tab->handOverButton->frame().x(), Screen::width() - 94);
    // The popover is read afresh through the first function on each check, since the tab replaces
    // or drops it as the menu opens and closes.
    expectMenuToggles([&] { return tab->lkPopverCtr(); },
                      [&] { tab->rightBarButtonClicked(*tab->rightBarButton); });
    ASSERT_TRUE(ui.pickRow("锁列表")) << ui.error();
    ui.settle();
    EXPECT_FALSE(tab->lkPopverCtr());
    EXPECT_EQ(nav->topViewController()->className(), "HFLockerListViewCtr");
    // The list must be a newly pushed screen, not the one at the bottom of the outer stack.
    EXPECT_NE(nav->topViewController(), nav->viewControllers().front());
}

TEST_F(BleMembersTabTest, FromTheLockListBackReturnsAndOnlyTheOwnerHandsOver) {
    viewAs("13800138000", "7");
    auto tab = openTab(1);
    EXPECT_TRUE(tab->rightBarButton->isHidden());
    ASSERT_TRUE(tab->handOverButton);
    EXPECT_EQ(tab->handOverButton->frame().x(), Screen::width() - 50);
    ASSERT_TRUE(ui.tap("移交")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController()->className(), "HFGuideToBleLockViewController");
    // The guide is taken off first, so that "back" below is the tab's own button.
    nav->pop(false);
    ui.settle();
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), nav->viewControllers().front());

    // A member who may authorise others manages the lock but cannot hand it over.
    viewAs("13900139001", "11", "30", "Y");
    tab = openTab(1);
    // For a member the button is not created at all, so it is null rather than hidden, though he
    // sees the same groups as the owner.
    EXPECT_FALSE(tab->handOverButton);
    EXPECT_EQ(memberSections(tab), (Texts{"管理员用户: 张三", "成员用户: 李四 赵六"}));
}
