// The members tab of the lock kinds other than "1" through the driver: its three sections, headers
// and footers, the owner's shortcut header, the empty state, the rows it opens, the notifications
// that refresh it, the first-used lock's change and the lock menu.
#include "tests/Classes/ViewControllers/Keys/OtherMembersTestSupport.h"

#include "Classes/Core/Screens/StandInViewController.h"
#include "Classes/Domain/LockListSupport.h"
#include "Classes/ViewControllers/Keys/HFMemberTableViewHeadView.h"

using namespace other_members_test;

namespace {

// The helpers call the controller's own table methods for sections 0 to 2 (owner, family, cards),
// so a check doesn't depend on which headers happen to be laid out on screen.
class OtherMembersTabTest : public OtherMembersTest {
  protected:
    // Heights of the headers and footers of the three sections.
    static std::vector<double> headerHeights(const std::shared_ptr<HFMenebersViewController>& tab) {
        std::vector<double> out;
        for (int s = 0; s < 3; ++s) out.push_back(tab->heightForHeader(*tab->menebersTableView, s));
        return out;
    }
    static std::vector<double> footerHeights(const std::shared_ptr<HFMenebersViewController>& tab) {
        std::vector<double> out;
        for (int s = 0; s < 3; ++s) out.push_back(tab->heightForFooter(*tab->menebersTableView, s));
        return out;
    }
    // Joins a header's label and image name with "/", for example "成员/add_home_head_member". A
    // header of another type, or none, makes the cast yield null and reads as "<plain>", which the
    // empty-state test relies on.
    static std::string headerTitle(const std::shared_ptr<HFMenebersViewController>& tab, int section) {
        auto header = std::dynamic_pointer_cast<HFMemberTableViewHeadView>(
            tab->viewForHeader(*tab->menebersTableView, section));
        return header ? header->headLabelText() + "/" + header->headImgText() : "<plain>";
    }
};

}  // namespace

TEST_F(OtherMembersTabTest, TheOwnerSeesThreeSectionsUnderTheShortcutHeader) {
    viewAs("13800138000", "7");
    auto tab = openTab();
    EXPECT_EQ(rows(tab), (std::vector<Texts>{{"房主"}, {"张三", "李四"}, {"住户卡", "保洁卡"}}));
    // The key itself must be absent from the form; an empty expired_flag would fail here too.
    EXPECT_EQ(lastForms["lock/auth_user.do"].count("expired_flag"), 0u);
    EXPECT_EQ(lastForms["lock/device_list.do"].at("lock_id"), "5");
    EXPECT_EQ(tab->hfMemberType, 0);
    // headViewHeigth and the real header view are checked apart because they differ: 100 against a
    // frame of 114.
    EXPECT_EQ(tab->headViewHeigth, 100);
    ASSERT_TRUE(tab->menebersTableView->tableHeaderView());
    EXPECT_EQ(tab->menebersTableView->tableHeaderView()->frame().height(), 114);
    EXPECT_EQ(headerHeights(tab), (std::vector<double>{55, 55, 55}));
    EXPECT_EQ(footerHeights(tab), (std::vector<double>{7, 7, 7}));
    EXPECT_EQ(headerTitle(tab, 0), "管理员/add_administrator_head_member");
    EXPECT_EQ(headerTitle(tab, 1), "成员/add_home_head_member");
    EXPECT_EQ(headerTitle(tab, 2), "门卡/add_door_head_member");
    const auto dump = ui.dump();
    for (const char* text :
         {"\"成员管理\"", "\"添加家庭成员\"", "\"添加门卡\"", "- \"房主\"", "- \"张三\"", "- \"李四\""})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;

    // A member who is not the owner sees no shortcut header.
    viewAs("13900139002", "12");
    // The tab already open was built for the owner, so the other role needs a tab opened after the
    // new sign-in.
    tab = openTab();
    // viewAs stores status "20" for user 7 and "30" for everyone else; here that goes with type 0
    // for the owner and 1 for user 12.
    EXPECT_EQ(tab->hfMemberType, 1);
    EXPECT_EQ(tab->headViewHeigth, 0);
    EXPECT_FALSE(tab->menebersTableView->tableHeaderView());
    // The viewer 李四 stays in the family list; only picking the own row is special.
    EXPECT_EQ(rows(tab)[1], (Texts{"张三", "李四"}));
}

TEST_F(OtherMembersTabTest, WithoutFamilyOrCardsTheEmptyStateShowsAndNoRowsAtAll) {
    viewAs("13800138000", "7", "6");
    auto tab = openTab();
    // Lock 6 does have an owner, yet even the first section is empty: the owner's row is left out
    // when there is neither family nor card.
    EXPECT_EQ(rows(tab), (std::vector<Texts>{{}, {}, {}}));
    EXPECT_EQ(tab->headViewHeigth, 0);
    EXPECT_FALSE(tab->menebersTableView->tableHeaderView());
    ASSERT_TRUE(tab->tableBackgroundView);
    EXPECT_EQ(tab->addView->frame().y(), 7);
    // The first section keeps its full 55 while the two others shrink to 0.1, and the footers drop
    // from 7 to 0.5.
    EXPECT_EQ(headerHeights(tab), (std::vector<double>{55, 0.1, 0.1}));
    EXPECT_EQ(footerHeights(tab), (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(headerTitle(tab, 1), "<plain>");

    // Its buttons open the two add screens; the card screen learns how many cards there are.
    ASSERT_TRUE(ui.tap("doorPeopleButton")) << ui.error();
    auto card = std::dynamic_pointer_cast<HFAddDoorCardViewController>(tabTop());
    ASSERT_TRUE(card) << ui.dump();
    EXPECT_EQ(card->currentCardNumber, 0);
    ASSERT_TRUE(ui.waitFor("添加门卡成员")) << ui.dump();
    // Both buttons sit on the tab, so the card screen has to be left before the second one can be
    // tapped.
    ASSERT_TRUE(ui.goBack()) << ui.error();
    ui.settle();
    ASSERT_TRUE(ui.tap("homePeopleButton")) << ui.error();
    EXPECT_EQ(tabTop()->className(), "HFAddFamilyMemberViewController");
    // The flag that hides the bottom bar belongs on the pushed screen. Were it left set on the tab
    // as well, the tab would carry it after the user comes back.
    EXPECT_TRUE(tabTop()->hidesBottomBarWhenPushed);
    EXPECT_FALSE(tab->hidesBottomBarWhenPushed);
    // The whole list is compared in tap order, cards first and family second, so a further event
    // from opening the tab or going back would fail.
    EXPECT_EQ(events(), (Texts{"060511", "060509"}));
}

TEST_F(OtherMembersTabTest, ARowOpensItsDetailsButTheViewersOwnRowNothing) {
    // The type depends on viewer and row together. The owner gets 3 for a family member and 2 for
    // a card; a member gets 4 for the owner, 0 for another member and 1 for a card.
    struct Case {
        const char* account;
        const char* userId;
        const char* row;
        int type;  // -1: nothing opens
    };
    const Case cases[] = {
        {"13800138000", "7", "房主", -1},   {"13800138000", "7", "张三", 3},
        {"13800138000", "7", "保洁卡", 2},  {"13900139002", "12", "房主", 4},
        {"13900139002", "12", "李四", -1},  {"13900139002", "12", "张三", 0},
        {"13900139002", "12", "住户卡", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + c.row);
        viewAs(c.account, c.userId);
        auto tab = openTab();
        ASSERT_TRUE(ui.pickRow(c.row)) << ui.error();
        ui.settle();
        // The cast gives null when another screen is on top, which is how the cases with -1 see
        // that nothing opened.
        auto details = std::dynamic_pointer_cast<HFMemberDetailsViewController>(tabTop());
        if (c.type < 0) {
            EXPECT_FALSE(details);
            continue;
        }
        ASSERT_TRUE(details);
        EXPECT_EQ(details->menberType(), c.type);
        EXPECT_EQ(details->remarkFiled->text(), c.row);
    }
}

TEST_F(OtherMembersTabTest, EachNotificationStartsOneRefreshAndTheNameWithoutTheBlankNone) {
    viewAs("13800138000", "7");
    auto tab = openTab();
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name :
         {"ZKDelectSuccessNotificationName ", "addNewMemberSuccessNotificationName",
          "ZKChangUserNickNameSuccessNotificationName", "ZKdelecCardSuccessNotificationName",
          "ZKAddCardSuccessNotificationName", "ZKDelectSuccessNotificationName"}) {
        // Names are matched exactly, so the blank at the end of the first one is part of it; the
        // last entry is the same name without it.
        SCOPED_TRACE(name);
        const auto before = std::pair{count("lock/auth_user.do"), count("lock/device_list.do")};
        center.post(name);
        runUntil([&] { return !tab->refreshHeader()->isRefreshing(); }, 10);
        // For the name that starts nothing, the wait above ends at once. This extra second gives
        // an unwanted load, or a second one after a real refresh, time to be counted.
        runFor(1);
        const long loads = std::string(name) == "ZKDelectSuccessNotificationName" ? 0 : 1;
        EXPECT_EQ(count("lock/auth_user.do") - before.first, loads);
        EXPECT_EQ(count("lock/device_list.do") - before.second, loads);
    }
}

TEST_F(OtherMembersTabTest, AFirstUsedLockOfAnotherKindSendsTheTabBackToTheLockList) {
    viewAs("13800138000", "7");
    auto tab = openTab();
    const auto loads = count("lock/auth_user.do");
    // The stored lock is still of kind "2", so the tab stays and only reloads, once.
    platform::NotificationCenter::defaultCenter().post(lock_list::kFirstUsedLockChangedNotification);
    runFor(1);
    ui.settle();
    EXPECT_EQ(nav->topViewController(), tabs);
    EXPECT_EQ(count("lock/auth_user.do"), loads + 1);

    // A copy is changed, so the fixture's current lock keeps its kind.
    auto bluetoothOnly = std::make_shared<HFUserLockerModel>(*current);
    bluetoothOnly->lock_kind = "1";
    // The notification is posted with its name alone, so the new lock must be stored before it for
    // the tab to find the changed kind.
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(bluetoothOnly);
    platform::NotificationCenter::defaultCenter().post(lock_list::kFirstUsedLockChangedNotification);
    ui.settle();
    EXPECT_EQ(nav->topViewController()->className(), "HFLockerListViewCtr");
}

TEST_F(OtherMembersTabTest, TheFirstUsedLocksMenuOpensClosesAndLeadsOn) {
    viewAs("13800138000", "7");
    // View type 0 is the first-used lock, with the menu button and no back button; type 1, from
    // the lock list, is the reverse.
    auto tab = openTab(0);
    EXPECT_TRUE(tab->leftBackButton->isHidden());
    // The popover is passed as a getter because opening and closing the menu can change what the
    // tab holds.
    expectMenuToggles([&] { return tab->lkPopverCtr(); },
                      [&] { tab->rightBarButtonClicked(*tab->rightBarButton); });
    ASSERT_TRUE(ui.pickRow("系统设置")) << ui.error();
    ui.settle();
    auto settings = std::dynamic_pointer_cast<StandInViewController>(nav->topViewController());
    ASSERT_TRUE(settings) << ui.dump();
    EXPECT_EQ(settings->className(), "HFSystemSettingViewCtr");
    EXPECT_TRUE(settings->isFromFirstUsedLocker());
}

TEST_F(OtherMembersTabTest, FromTheLockListTheBackButtonReturnsToIt) {
    viewAs("13800138000", "7");
    auto tab = openTab(1);
    EXPECT_TRUE(tab->rightBarButton->isHidden());
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController()->className(), "HFLockerListViewCtr");
}

// "暂无家庭成员" and "暂无门卡" say the lock has nobody: only the service's two answers show them. A
// read that failed (no answer, or refused) is told once, and a refresh that failed keeps the rows.
TEST_F(OtherMembersTabTest, AFailedReadIsToldAndNeverShownAsALockWithoutPeople) {
    const Json refused = {{"rlt_code", "KX9001"}, {"rlt_msg", "无权操作该门锁"}};
    const std::string offline = "<alert>\n  \"网络请求出错了\"\n  [确定]\n";
    struct Case {
        const char* name;
        const char* path;  // none: both lists read
        Json reply;        // null: the transfer fails
        std::string told;
    };
    // Each list fails alone while the other one answers, since one good answer must not be enough
    // for the empty state. The last case is the control in which both answer and "暂无" does appear.
    const Case cases[] = {
        {"members offline", "lock/auth_user.do", Json(), offline},
        {"members refused", "lock/auth_user.do", refused, alert("无权操作该门锁")},
        {"cards offline", "lock/device_list.do", Json(), offline},
        {"cards refused", "lock/device_list.do", refused, alert("无权操作该门锁")},
        {"both read", nullptr, Json(), ""},
    };
    auto failAndSettle = [&](const Case& c, const std::shared_ptr<HFMenebersViewController>& tab) {
        if (c.path) {
            // The reply can only be given once the request has arrived and is being held.
            ASSERT_TRUE(runUntil([&] { return !held[c.path].empty(); }, 10));
            release(c.path, c.reply);
        }
        runUntil([&] { return !tab->refreshHeader()->isRefreshing(); }, 10);
        ui.settle();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A lock with nobody but its owner.
        viewAs("13800138000", "7", "6");
        // The hold has to come before the tab opens, because opening it already sends both
        // requests.
        if (c.path) hold(c.path);
        auto tab = openTab();
        failAndSettle(c, tab);
        EXPECT_EQ(ui.alertText(), c.told);
        if (!c.told.empty()) {
            ASSERT_TRUE(ui.pressAlert("确定"));
        }
        EXPECT_EQ(ui.alertText(), "") << "told once";
        // The empty state is expected only in the control case; after a failed read the tab can't
        // know that the lock has nobody.
        EXPECT_EQ(tab->tableBackgroundView != nullptr, c.path == nullptr);
        EXPECT_EQ(ui.dump().find("暂无") != std::string::npos, c.path == nullptr) << ui.dump();

        // The lock with people, refreshed: a failed read keeps what the tab showed.
        viewAs("13800138000", "7");
        tab = openTab();
        const auto shown = rows(tab);
        ASSERT_EQ(shown, (std::vector<Texts>{{"房主"}, {"张三", "李四"}, {"住户卡", "保洁卡"}}));
        // Held only now, so that the first load fills the rows and just the refresh fails.
        if (c.path) hold(c.path);
        ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
        failAndSettle(c, tab);
        EXPECT_EQ(ui.alertText(), c.told);
        if (!c.told.empty()) {
            ASSERT_TRUE(ui.pressAlert("确定"));
        }
        // With "members offline", for example, 房主, 张三 and 李四 must all still be there although
        // their read brought nothing.
        EXPECT_EQ(rows(tab), shown);
        EXPECT_FALSE(tab->tableBackgroundView);
    }
}

TEST_F(OtherMembersTabTest, NothingIsAskedWithoutASessionAndAFailedRequestIsShownOnce) {
    viewAs("13800138000", "7");
    // The token is removed through the hook that runs before the tab is shown: viewAs has just
    // stored it, and the tab would otherwise load with it.
    auto tab = openTab(1, [] { SaveUserDataHelp::removeUser("token"); });
    // No request went out, so no answer arrives to end the refresh and the header keeps spinning.
    EXPECT_TRUE(tab->refreshHeader()->isRefreshing());
    EXPECT_EQ(count("lock/auth_user.do"), 0);
    tab.reset();

    // The members fail on the way: the cards still come, and "网络请求出错了" shows once.
    viewAs("13800138000", "7");
    hold("lock/auth_user.do");
    tab = openTab();
    release("lock/auth_user.do", Json());
    runUntil([&] { return !tab->refreshHeader()->isRefreshing(); }, 10);
    ui.settle();
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"网络请求出错了\"\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_TRUE(ui.alertText().empty());
    // This was the tab's first load, so there are no earlier rows to keep. The owner's section is
    // empty too, as it comes from the same read as the family.
    EXPECT_EQ(rows(tab), (std::vector<Texts>{{}, {}, {"住户卡", "保洁卡"}}));
}
