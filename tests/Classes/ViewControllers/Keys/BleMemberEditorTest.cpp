// The member editor of a Bluetooth-only lock, the expired members list and the removal guide through
// the driver, opened from the members tab against the lock service emulator in process.
#include "tests/Classes/ViewControllers/Keys/BleMembersTestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "Classes/Domain/FreshSave.h"
#include "Classes/ViewControllers/Keys/HFBleMembersTableViewCell.h"

using namespace ble_members_test;

namespace {

class BleMemberEditorTest : public BleMembersTest {
  protected:
    // The tab, then the editor of the member in the row.
    std::shared_ptr<HFBleDetailsMembersViewController> openEditor(const std::string& row) {
        tab = openTab();
        EXPECT_TRUE(ui.pickRow(row)) << ui.error();
        ui.settle();
        auto editor = std::dynamic_pointer_cast<HFBleDetailsMembersViewController>(tabTop());
        EXPECT_TRUE(editor) << ui.dump();
        return editor;
    }
    // What the viewer may do: the enabled controls and the shown lines.
    static Texts looks(const HFBleDetailsMembersViewController& e) {
        Texts out;
        if (e.remarkNameField->isEnabled()) out.push_back("remark");
        if (e.oneDayBtn->isEnabled() && e.endDateBtn->isEnabled()) out.push_back("window");
        if (!e.saveBtn->isHidden()) out.push_back("save");
        if (!e.rightBarBtn->isHidden()) out.push_back("remove");
        if (!e.fatherLabel->isHidden()) out.push_back(e.fatherLabel->text());
        if (!e.permitTitleLabel->isHidden()) out.push_back("permit title");
        if (!e.permitLabel->isHidden()) out.push_back("permit line");
        return out;
    }

    std::shared_ptr<HFBleMenebersViewController> tab;
};

}  // namespace

TEST_F(BleMemberEditorTest, WhoMayChangeWhat) {
    struct Case {
        const char* account;
        const char* userId;
        const char* authType;
        const char* row;
        Texts looks;
    };
    const Case cases[] = {
        // The owner: read-only unless he authorised the member himself.
        {"13800138000",
         "7",
         "20",
         "张三",
         {"remark", "window", "save", "remove", "授权人：房主", "permit title", "permit line"}},
        {"13800138000", "7", "20", "李四", {"授权人：张三", "permit title"}},
        // Anyone else may change every member; the title only for one who may authorise.
        {"13900139001",
         "11",
         "30",
         "张三",
         {"remark", "window", "save", "remove", "permit title", "permit line"}},
        {"13900139001", "11", "30", "李四", {"remark", "window", "save", "remove"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + c.row);
        viewAs(c.account, c.userId, c.authType, "Y");
        auto editor = openEditor(c.row);
        ASSERT_TRUE(editor);
        EXPECT_EQ(looks(*editor), c.looks);
        EXPECT_FALSE(editor->phoneField->isEnabled());
        EXPECT_TRUE(editor->contactBtn->isHidden());
    }
}

TEST_F(BleMemberEditorTest, ASaveSendsWholeMinutesAndReloadsTheTab) {
    viewAs("13800138000", "7");
    auto editor = openEditor("张三");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->phoneField->text(), "13900139001");
    EXPECT_EQ(editor->remarkNameField->text(), "张三");
    // The window as the service keeps it: from 30 days ago to 180 days on, at 08:00 in Shanghai.
    EXPECT_EQ(editor->start(), "2025-12-02 08:00:00");
    EXPECT_EQ(editor->end(), "2026-06-30 08:00:00");
    runFor(75.5);
    ASSERT_TRUE(ui.tap("一月")) << ui.error();
    ASSERT_TRUE(ui.clear("remarkNameField")) << ui.error();
    ASSERT_TRUE(ui.type("remarkNameField", "张总")) << ui.error();
    auto posts = countPosts(kBackMemberManagerViewNotification);
    ASSERT_TRUE(ui.tap("saveBtn")) << ui.error();
    ASSERT_TRUE(ui.waitFor("编辑成功")) << ui.dump();
    const auto& form = lastForms["lock/auth_edit.do"];
    EXPECT_EQ(form.at("rcv_id"), "11");
    EXPECT_EQ(form.at("lock_id"), "3");
    EXPECT_EQ(form.at("remark_user_name"), "张总");
    EXPECT_EQ(form.at("auth_time_start"), std::to_string((kBleMembersNow + 60) * 1000));
    EXPECT_EQ(form.at("auth_time_end"), "1769904060000");  // 2026-02-01 08:01 in Shanghai
    EXPECT_EQ(*posts, 0);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    settle(tab);
    EXPECT_EQ(*posts, 1);
    EXPECT_EQ(tabTop(), tab);
    EXPECT_EQ(serviceMembers("N"), (Texts{"张总", "李四", ""}));
}

// A window the service holds to the second (set elsewhere) is sent back as held when the save leaves
// it alone: a remark changed alone moves neither end.
TEST_F(BleMemberEditorTest, AWindowLeftAloneIsSentAsHeld) {
    service.withDatabase([](SQLite::Database& db) {
        db.exec("UPDATE lock_members SET valid_from = valid_from + 17, valid_until = valid_until + 42");
    });
    viewAs("13800138000", "7");
    auto editor = openEditor("张三");
    ASSERT_TRUE(editor);
    ASSERT_TRUE(ui.clear("remarkNameField")) << ui.error();
    ASSERT_TRUE(ui.type("remarkNameField", "张总")) << ui.error();
    ASSERT_TRUE(ui.tap("saveBtn")) << ui.error();
    ASSERT_TRUE(ui.waitFor("编辑成功")) << ui.dump();
    const auto& form = lastForms["lock/auth_edit.do"];
    EXPECT_EQ(form.at("remark_user_name"), "张总");
    EXPECT_EQ(form.at("auth_time_start"), std::to_string((kBleMembersNow - 30 * kBleMembersDay + 17) * 1000));
    EXPECT_EQ(form.at("auth_time_end"), std::to_string((kBleMembersNow + 180 * kBleMembersDay + 42) * 1000));
}

// Another phone of the owner cuts 张三's window to a day while this one shows the half year. A save of
// the remark alone must not put the half year back, nor say "编辑成功" over the cut: the editor tells
// that the member changed elsewhere and shows the service's record, and the next save keeps both.
TEST_F(BleMemberEditorTest, ASaveNeverPutsBackWhatAnotherPhoneChanged) {
    viewAs("13800138000", "7");
    auto editor = openEditor("张三");
    ASSERT_TRUE(editor);
    const auto heldStart = std::to_string((kBleMembersNow - 30 * kBleMembersDay) * 1000);
    const auto cutEnd = std::to_string((kBleMembersNow + kBleMembersDay) * 1000);
    ASSERT_EQ(otherPhoneCall("13800138000", "lock/auth_edit.do",
                             {{"lock_id", "3"},
                              {"rcv_id", "11"},
                              {"remark_user_name", "张三"},
                              {"auth_time_start", heldStart},
                              {"auth_time_end", cutEnd}})["rlt_code"],
              "KX0000");
    expectHeldBack("remarkNameField", "张三丰", "saveBtn");
    EXPECT_EQ(count("lock/auth_edit.do"), 0);
    EXPECT_EQ(serviceMembers("N"), (Texts{"张三", "李四", ""}));
    EXPECT_EQ(editor->remarkNameField->text(), "张三");
    EXPECT_EQ(editor->end(), "2026-01-02 08:00:00");
    // Saved again from what the service holds, the remark goes and the cut stays.
    retype("remarkNameField", "张三丰");
    ASSERT_TRUE(ui.tap("saveBtn")) << ui.error();
    ASSERT_TRUE(ui.waitFor("编辑成功")) << ui.dump();
    const auto& form = lastForms["lock/auth_edit.do"];
    EXPECT_EQ(form.at("remark_user_name"), "张三丰");
    EXPECT_EQ(form.at("auth_time_start"), heldStart);
    EXPECT_EQ(form.at("auth_time_end"), cutEnd);
}

TEST_F(BleMemberEditorTest, InputProblemsStopTheSave) {
    viewAs("13800138000", "7");
    auto editor = openEditor("张三");
    ASSERT_TRUE(editor);
    ASSERT_TRUE(ui.clear("remarkNameField")) << ui.error();
    ASSERT_TRUE(ui.tap("saveBtn")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("请输入用户名称"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    // Without a session nothing is sent and nothing said.
    ASSERT_TRUE(ui.type("remarkNameField", "张总")) << ui.error();
    SaveUserDataHelp::removeUser("userId");
    ASSERT_TRUE(ui.tap("saveBtn")) << ui.error();
    ui.settle();
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    EXPECT_EQ(count("lock/auth_edit.do"), 0);
}

TEST_F(BleMemberEditorTest, AMemberWithoutTheRightIsRefusedByTheService) {
    // 李四 may not authorise (the lock's tab shows him no members), but the editor opened by its
    // class name lets him edit 赵六: the service says no.
    viewAs("13900139002", "12", "30", "N");
    nav = HFBaseNavigationController::create(ViewController::create<HFBaseViewController>());
    show(nav);
    auto editor = std::dynamic_pointer_cast<HFBleDetailsMembersViewController>(ScreenMakers::make(
        "HFBleDetailsMembersViewController",
        {{"membersModel",
          {{"user_id", "14"},
           {"mobile", "13900139004"},
           {"remark_user_name", ""},
           {"allow_auth", "N"},
           {"auth_time_start", std::to_string((kBleMembersNow - 30 * kBleMembersDay) * 1000)},
           {"auth_time_end", std::to_string((kBleMembersNow + 30 * kBleMembersDay) * 1000)}}}}));
    ASSERT_TRUE(editor);
    nav->push(editor, false);
    ui.settle();
    ASSERT_TRUE(ui.type("remarkNameField", "小赵")) << ui.error();
    ASSERT_TRUE(ui.tap("saveBtn")) << ui.error();
    ASSERT_TRUE(ui.waitFor("您没有该门锁的授权权限")) << ui.dump();
    EXPECT_EQ(ui.alertText(), alert("您没有该门锁的授权权限"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(nav->topViewController(), editor);
    EXPECT_EQ(serviceMembers("N"), (Texts{"张三", "李四", ""}));
}

TEST_F(BleMemberEditorTest, ARemovalReturnsPastTheEditorToTheTab) {
    viewAs("13800138000", "7");
    auto editor = openEditor("13900139004");  // 赵六, whose remark is ""
    ASSERT_TRUE(editor);
    ASSERT_TRUE(ui.tap("rightBarBtn")) << ui.error();
    ui.settle();
    auto guide = std::dynamic_pointer_cast<HFBleDeleteMembersGuideViewController>(tabTop());
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->user_id, "14");
    EXPECT_TRUE(editor->hidesBottomBarWhenPushed);
    // A refusal keeps the page for a retry.
    service.setNextReply("lock/auth.do", "1001", "删除失败了");
    ASSERT_TRUE(ui.tap("sureBtn")) << ui.error();
    ASSERT_TRUE(ui.waitFor("删除失败了")) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(tabTop(), guide);
    auto posts = countPosts(kBackMemberManagerViewNotification);
    ASSERT_TRUE(ui.tap("sureBtn")) << ui.error();
    ASSERT_TRUE(ui.waitFor("删除成功")) << ui.dump();
    const auto& form = lastForms["lock/auth.do"];
    EXPECT_EQ(form.at("op_type"), "1");
    EXPECT_EQ(form.at("rcv_id"), "14");
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    settle(tab);
    EXPECT_EQ(*posts, 1);
    EXPECT_EQ(ownStack()->viewControllers().size(), 1u);
    EXPECT_EQ(serviceMembers("N"), (Texts{"张三", "李四"}));
    EXPECT_EQ(tab->addMemebersDataArray.back().rows.size(), 1u);
}

TEST_F(BleMemberEditorTest, TheGuideWithoutAMemberOrASessionSendsNothing) {
    viewAs("13800138000", "7");
    nav = HFBaseNavigationController::create(ViewController::create<HFBaseViewController>());
    show(nav);
    auto guide = ScreenMakers::make("HFBleDeleteMembersGuideViewController");
    nav->push(guide, false);
    ui.settle();
    ASSERT_TRUE(ui.tap("sureBtn")) << ui.error();
    ui.settle();
    EXPECT_TRUE(ui.alertText().empty());
    nav->pop(false);
    guide = ScreenMakers::make("HFBleDeleteMembersGuideViewController", {{"user_id", "14"}});
    nav->push(guide, false);
    ui.settle();
    SaveUserDataHelp::removeUser("lock_id");
    ASSERT_TRUE(ui.tap("sureBtn")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("输入不能为空"));
    EXPECT_EQ(count("lock/auth.do"), 0);
}

TEST_F(BleMemberEditorTest, TheExpiredListShowsNamesAndClearsAfterTheQuestion) {
    viewAs("13800138000", "7");
    service.withDatabase([](SQLite::Database& db) {
        db.exec("UPDATE lock_members SET remark_user_name = '老王' WHERE user_id = 13");
    });
    tab = openTab();
    ASSERT_TRUE(ui.tap("watchExpiredUserBtn")) << ui.error();
    ui.settle();
    auto list = std::dynamic_pointer_cast<HFBleExpiredMembersListViewCtr>(tabTop());
    ASSERT_TRUE(list);
    ASSERT_TRUE(ui.waitFor("王五")) << ui.dump();
    EXPECT_EQ(ui.dump().find("老王"), std::string::npos);
    auto cell = std::dynamic_pointer_cast<HFBleMembersTableViewCell>(list->tableView->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->redPointImageView->isHidden());

    // "取消" sends nothing and keeps the list.
    ASSERT_TRUE(ui.tap("clearExpiredButton")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("取消")) << ui.error();
    ui.settle();
    EXPECT_EQ(count("lock/clear_expired_auth.do"), 0);
    EXPECT_EQ(tabTop(), list);
    auto posts = countPosts(kBackMemberManagerViewNotification);
    ASSERT_TRUE(ui.tap("clearExpiredButton")) << ui.error();
    EXPECT_NE(ui.dump().find("确定删除？"), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    settle(tab);
    EXPECT_EQ(*posts, 1);
    EXPECT_EQ(tabTop(), tab);
    EXPECT_EQ(serviceMembers("Y"), Texts{});
    EXPECT_FALSE(tab->watchExpiredUserBtn->isEnabled());
    EXPECT_EQ(events(), (Texts{"060310", "060311", "060311"}));
}

TEST_F(BleMemberEditorTest, ARefusedClearingStillReturnsToTheReloadedTab) {
    viewAs("13800138000", "7");
    tab = openTab();
    ASSERT_TRUE(ui.tap("watchExpiredUserBtn")) << ui.error();
    ASSERT_TRUE(ui.waitFor("王五")) << ui.dump();
    service.setNextReply("lock/clear_expired_auth.do", "1001", "清除失败");
    const auto loads = count("lock/auth_user.do");
    ASSERT_TRUE(ui.tap("clearExpiredButton")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ASSERT_TRUE(ui.waitFor("清除失败")) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定"));
    settle(tab);
    EXPECT_EQ(tabTop(), tab);
    EXPECT_EQ(count("lock/auth_user.do"), loads + 2);
    EXPECT_EQ(serviceMembers("Y"), Texts{"王五"});
    EXPECT_TRUE(tab->watchExpiredUserBtn->isEnabled());
}

TEST_F(BleMemberEditorTest, AClearingThatTimesOutIsToldAfterTheRequestLayersAlert) {
    // The list closes whatever the result; its failure, queued behind the request layer's
    // "请求超时", is shown over the tab it returns to.
    viewAs("13800138000", "7");
    tab = openTab();
    ASSERT_TRUE(ui.tap("watchExpiredUserBtn")) << ui.error();
    ASSERT_TRUE(ui.waitFor("王五")) << ui.dump();
    service.setNextMishap("lock/clear_expired_auth.do", lockservice::LockService::Mishap::Hang);
    ASSERT_TRUE(ui.tap("clearExpiredButton")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ASSERT_TRUE(ui.waitFor("请求超时", 30)) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ASSERT_TRUE(ui.waitFor("网络请求出错了", 5)) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定"));
    settle(tab);
    EXPECT_EQ(tabTop(), tab);
    EXPECT_EQ(serviceMembers("Y"), Texts{"王五"});
}
