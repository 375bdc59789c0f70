// The two remark editors of the older screens through the driver, against the lock service emulator
// in process: a key holder's remark ("设置用户备注", "%@lock/nick_edit.do") and the lock's remark
// ("门锁备注", "%@lock/edit.do"): what they show, their shared typing limit, the refusals before any
// request, the save with its dialog and ending, and a refused save.

#include <gtest/gtest.h>

#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/MainTabberViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/ViewControllers/Keys/ChangeUserRemarkNameViewController.h"
#include "Classes/ViewControllers/Keys/LockerRemarkViewController.h"
#include "Classes/ViewControllers/Keys/SendKeyViewController.h"
#include "tests/Classes/ViewControllers/Keys/OlderKeyScreensTestSupport.h"

namespace {

using namespace platform::ui;
using older_keys_test::Json;

constexpr const char* kNickEdit = "lock/nick_edit.do";
constexpr const char* kLockEdit = "lock/edit.do";
// 25 characters.
constexpr const char* kLongRemark = "一二三四五六七八九十一二三四五六七八九十一二三四五";

// The member 9's record as the key list has it.
Json memberRecord(const char* remark, const char* allowAuth = "N") {
    Json record = {
        {"id", 31}, {"user_id", 9}, {"mobile", "13900000009"}, {"name", "李成员"}, {"allow_auth", allowAuth}};
    if (remark) record["remark_user_name"] = remark;
    return record;
}

class RemarkEditorsTest : public older_keys_test::OlderKeyScreensTest {
  protected:
    void SetUp() override {
        OlderKeyScreensTest::SetUp();
        registerStandInScreens();
        ScreenMakers::registerScreens<ChangeUserRemarkNameViewController>();
        ScreenMakers::registerScreens<LockerRemarkViewController>();
        // The service holds the lock's remark the phone stored.
        holdLockRemark("侧门");
    }
    // The manager's remark for the lock as the service holds it and the phone stored it.
    void holdLockRemark(const char* remark) {
        ASSERT_EQ(service
                      .call(kLockEdit, testing_support::signedIn(
                                           service, "13900000008",
                                           {{"lock_id", "3"}, {"op_type", "0"}, {"remark_name", remark}}))
                      .at("rlt_code"),
                  "KX0000");
        if (*remark)
            SaveUserDataHelp::saveUserMessage(remark, "remark_name");
        else
            SaveUserDataHelp::removeUser("remark_name");
    }
    // The member 9's remark as the service holds it.
    void holdMemberRemark(const char* remark) {
        ASSERT_EQ(service
                      .call(kNickEdit,
                            testing_support::signedIn(
                                service, "13900000008",
                                {{"lock_id", "3"}, {"type", "P"}, {"to_user_id", "9"}, {"nickname", remark}}))
                      .at("rlt_code"),
                  "KX0000");
    }
    std::shared_ptr<RemarkEditorViewController> openHolder(const Json& options) {
        return push<ChangeUserRemarkNameViewController>("ChangeUserRemarkNameViewController", options);
    }
    std::shared_ptr<RemarkEditorViewController> openLock() {
        return push<LockerRemarkViewController>("LockerRemarkViewController");
    }
    // The lock's remark as the details of the signed-in member (each holder keeps an own one) show it.
    std::string serviceRemark() {
        auto reply = service.call("lock/view.do",
                                  testing_support::signedIn(service, "13900000008", {{"lock_id", "3"}}));
        return reply["data"].value("remark_name", "");
    }
    std::string memberRemark() {
        auto reply = service.call("lock/auth_user.do",
                                  testing_support::signedIn(service, "13800138000", {{"lock_id", "3"}}));
        for (const auto& member : reply["data"])
            if (member.value("user_id", "") == "9") return member.value("remark_user_name", "");
        return "(none)";
    }
};

}  // namespace

TEST_F(RemarkEditorsTest, TheLockRemarkEditorShowsTheStoredRemarkUnderTheLockRow) {
    auto screen = openLock();
    ASSERT_TRUE(screen);
    const auto dump = ui.dump();
    for (const char* text :
         {"\"门锁备注\"", "\"侧门\"", "\"房东暂未设置门锁地址\"", "field remarkField \"侧门\"", "[保存]"})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    EXPECT_EQ(screen->remarkField->tag, LockerRemarkViewController::kRemarkTag);
    EXPECT_EQ(screen->tableView->name, "lockerRemarkTableView");
    EXPECT_FALSE(screen->tableView->scrollEnabled);
    EXPECT_EQ(screen->saveButton->frame().width(), 150);
    EXPECT_EQ(screen->saveButton->frame().y(), screen->tableView->frame().maxY() + 10);
    EXPECT_EQ(screen->saveButton->layer()->borderColor, Color::black());
    // Under a shown system bar the screen uses it instead of its own.
    nav->setNavigationBarHidden(false);
    auto shown = openLock();
    EXPECT_FALSE(shown->navView);
    EXPECT_EQ(shown->title(), "门锁备注");
    EXPECT_EQ(shown->tableView->frame().y(), 0);
    // Back pops the screen.
    ASSERT_TRUE(ui.goBack()) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(RemarkEditorsTest, TheHolderRemarkEditorShowsTheRemarkInTheHoldersRoleColour) {
    struct Case {
        Json options;
        const char* field;
        Color head;
    };
    const Color manager = Color::rgb(75 / 255.0, 193 / 255.0, 23 / 255.0);
    const Color member = Color::rgb(228 / 255.0, 181 / 255.0, 33 / 255.0);
    for (const auto& c : {Case{{{"model", memberRecord("小李")}}, "小李", member},
                          Case{memberRecord("  ", "Y"), "用户备注", manager},
                          Case{Json::object(), "用户备注", *HFColorsHelper::userRoleColor()}}) {
        SCOPED_TRACE(c.field);
        auto screen = openHolder(c.options);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->remarkField->text(), c.field);
        const auto dump = ui.dump();
        for (const char* text : {"\"设置用户备注\"", "\"侧门\"", "\"用户备注\"", "field nameTextFile"})
            EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
        auto head = std::dynamic_pointer_cast<CustomSubTitleCell>(screen->tableView->cellForRow({0, 0}));
        ASSERT_TRUE(head);
        EXPECT_EQ(head->customContentView()->backgroundColor(), c.head);
        EXPECT_EQ(screen->saveButton->layer()->borderColor, HFColorsHelper::colorForType(3));
        nav->popToRoot(false);
    }
}

TEST_F(RemarkEditorsTest, BothFieldsTakeTwentyUnitsAndAlwaysDeleteAtTheEnd) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        SaveUserDataHelp::saveUserMessage(kLongRemark, "remark_name");
        auto screen = which == 0 ? openLock() : openHolder(memberRecord(kLongRemark));
        ASSERT_TRUE(screen);
        auto& field = *screen->remarkField;
        // A stored remark over the limit is shown whole and shortened from its end only.
        EXPECT_EQ(field.text(), kLongRemark);
        EXPECT_FALSE(field.replace({3, 1}, ""));
        EXPECT_FALSE(field.replace({25, 0}, "a"));
        EXPECT_TRUE(field.replace({24, 1}, ""));
        EXPECT_EQ(field.text(), "一二三四五六七八九十一二三四五六七八九十一二三四");
        ASSERT_TRUE(ui.clear(field.name)) << ui.error();
        ASSERT_TRUE(ui.type(field.name, "一二三四五六七八九十一二三四五六七八九十一")) << ui.error();
        EXPECT_EQ(field.text(), "一二三四五六七八九十一二三四五六七八九十");  // the 21st refused
        // A paste that would pass the limit is refused whole; one that fits goes in.
        ASSERT_TRUE(ui.clear(field.name)) << ui.error();
        EXPECT_FALSE(field.replace({0, 0}, "一二三四五六七八九十一二三四五六七八九十😀"));
        EXPECT_EQ(field.text(), "");
        EXPECT_TRUE(field.replace({0, 0}, "一二三四五六七八九十一二三四五六七八😀"));
        EXPECT_FALSE(field.replace({20, 0}, "a"));
        nav->popToRoot(false);
    }
}

TEST_F(RemarkEditorsTest, AMissingValueOrAnEmptyFieldIsRefusedBeforeAnyRequest) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        auto screen = which == 0 ? openLock() : openHolder(memberRecord("小李"));
        ASSERT_TRUE(screen);
        for (const char* key : {"lock_id", "uniqueIdentification", "userId", "token", ""}) {
            SCOPED_TRACE(key);
            const auto kept = *key ? SaveUserDataHelp::readUserText(key) : std::nullopt;
            if (*key)
                SaveUserDataHelp::removeUser(key);
            else
                ASSERT_TRUE(ui.clear(screen->remarkField->name)) << ui.error();
            ASSERT_TRUE(ui.tap("保存")) << ui.error();
            EXPECT_EQ(ui.alertText(), alert("输入不能为空"));
            ASSERT_TRUE(ui.pressAlert("确定"));
            if (*key) SaveUserDataHelp::saveUserMessage(kept, key);
        }
        nav->popToRoot(false);
    }
    EXPECT_TRUE(paths.empty());
}

// Blanks only name nothing: the lock list would show a remark of blanks, so each editor refuses them as it
// refuses an empty field, before any request.
TEST_F(RemarkEditorsTest, ARemarkOfBlanksOnlyIsRefusedAsAnEmptyOne) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        auto screen = which == 0 ? openLock() : openHolder(memberRecord("小李"));
        ASSERT_TRUE(screen);
        for (const char* blanks : {" ", "   ", "\u3000", " \t "}) {
            SCOPED_TRACE(blanks);
            ASSERT_TRUE(ui.clear(screen->remarkField->name)) << ui.error();
            ASSERT_TRUE(ui.type(screen->remarkField->name, blanks)) << ui.error();
            ASSERT_TRUE(ui.tap("保存")) << ui.error();
            EXPECT_EQ(ui.alertText(), alert("输入不能为空"));
            ASSERT_TRUE(ui.pressAlert("确定"));
        }
        nav->popToRoot(false);
    }
    EXPECT_TRUE(paths.empty());
}

TEST_F(RemarkEditorsTest, TheLockRemarkIsStoredAndToldOnlyAfterTheDialogIsClosed) {
    auto told = countPosts(kChangeLockerNameOrLockerRemarkSucessNotification);
    holdLockRemark(kLongRemark);
    auto screen = openLock();
    ASSERT_TRUE(screen);
    // Over twenty units the save is refused until the remark is shortened.
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    EXPECT_EQ(ui.alertText(), alert("门锁备注不能超过20个字符"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_TRUE(paths.empty());

    ASSERT_TRUE(ui.clear("remarkField")) << ui.error();
    ASSERT_TRUE(ui.type("remarkField", "侧门-新")) << ui.error();
    hold(kLockEdit);
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    EXPECT_TRUE(screen->xtHud());
    EXPECT_FALSE(screen->remarkField->isEditing());
    const lockservice::Form expected = {{"access_token", SaveUserDataHelp::storedToken().value()},
                                        {"user_id", "8"},
                                        {"phone_sn", "SN"},
                                        {"lock_id", "3"},
                                        {"op_type", "0"},
                                        {"remark_name", "侧门-新"}};
    EXPECT_EQ(lastForms[kLockEdit], expected);
    release(kLockEdit);
    ui.settle();
    EXPECT_FALSE(screen->xtHud());
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"修改成功\"\n  [确定]\n");
    EXPECT_EQ(serviceRemark(), "侧门-新");
    EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), kLongRemark);
    EXPECT_EQ(*told, 0);
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), "侧门-新");
    EXPECT_EQ(*told, 1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// The phone keeps the lock in its list and as the current lock's model, which the lock's screens store
// again as they appear: each takes the new remark, or the old one comes back.
TEST_F(RemarkEditorsTest, TheNewLockRemarkIsTheOneThePhoneKeeps) {
    HFUserLockersListDB lockers;
    lockers.createDataBase();
    auto current = std::make_shared<HFUserLockerModel>();
    current->Id = "3";
    current->remark_name = "侧门";
    auto helper = SaveUserDataHelp::sharedLockDataHelper();
    lockers.updateLockerInfoWithEntity(*current);
    helper->saveCurrentLockerData(current);

    ASSERT_TRUE(openLock());
    ASSERT_TRUE(ui.clear("remarkField")) << ui.error();
    ASSERT_TRUE(ui.type("remarkField", "侧门-新")) << ui.error();
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    helper->saveCurrentLockerData(helper->getCurrentLockerData());
    EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), "侧门-新");
    EXPECT_EQ(lockers.getLocker("3")->remark_name, "侧门-新");
    EXPECT_EQ(serviceRemark(), "侧门-新");
}

TEST_F(RemarkEditorsTest, NoStoredRemarkSendsTheCaptionUnchanged) {
    holdLockRemark("");
    auto screen = openLock();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->remarkField->text(), "门锁备注");
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    EXPECT_EQ(lastForms[kLockEdit]["remark_name"], "门锁备注");
    ASSERT_TRUE(ui.pressAlert("确定"));

    auto holder = openHolder(memberRecord(nullptr));
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    EXPECT_EQ(lastForms[kNickEdit]["nickname"], "用户备注");
    EXPECT_EQ(memberRemark(), "用户备注");
}

TEST_F(RemarkEditorsTest, TheHolderRemarkGoesBackToTheTabScreenThatShowsTheKeyList) {
    struct Case {
        const char* name;
        const char* allowAuth;  // the "管理" tab only with "Y"
        bool tabScreen;
        bool backToTabs;
    };
    for (const auto& c : {Case{"from the key list's tab", "Y", true, true},
                          Case{"a tab screen without the key list", "N", true, false},
                          Case{"no tab screen", "Y", false, false}}) {
        SCOPED_TRACE(c.name);
        auto told = countPosts(kSendKeySucessNotification);
        SaveUserDataHelp::saveUserMessage(c.allowAuth, "allow_auth");
        nav->popToRoot(false);
        ViewControllerPtr below = ViewController::create<HFBaseViewController>();
        if (c.tabScreen) below = ViewController::create<MainTabberViewController>();
        below->view();  // the tab screen makes its tabs as its view loads
        nav->push(below, false);
        nav->push(ViewController::create<HFBaseViewController>(), false);  // the key details
        SaveUserDataHelp::saveUserMessage("Y", "allow_auth");
        holdMemberRemark("小李");
        auto screen = openHolder({{"model", memberRecord("小李")}});
        ASSERT_TRUE(screen);
        ASSERT_TRUE(ui.clear("nameTextFile")) << ui.error();
        ASSERT_TRUE(ui.type("nameTextFile", "李四")) << ui.error();
        hold(kNickEdit);
        ASSERT_TRUE(ui.tap("保存")) << ui.error();
        const lockservice::Form expected = {{"access_token", SaveUserDataHelp::storedToken().value()},
                                            {"user_id", "8"},
                                            {"phone_sn", "SN"},
                                            {"lock_id", "3"},
                                            {"to_user_id", "9"},
                                            {"nickname", "李四"},
                                            {"type", "P"}};
        EXPECT_EQ(lastForms[kNickEdit], expected);
        release(kNickEdit);
        ui.settle();
        EXPECT_EQ(memberRemark(), "李四");
        ASSERT_EQ(ui.alertText(), "<alert>\n  \"修改成功\"\n  [确定]\n");
        EXPECT_EQ(*told, 0);
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.settle();
        EXPECT_EQ(*told, 1);
        EXPECT_EQ(nav->topViewController() == below, c.backToTabs);
        EXPECT_EQ(nav->viewControllers().size(), c.backToTabs ? 2u : 3u);
    }
}

// Another phone of the account renames the lock, or the holder, while an editor shows the old remark:
// a remark typed over it is not saved over the other phone's as if nothing had changed. The editor
// tells it and shows the service's remark; saved again, the new one goes.
TEST_F(RemarkEditorsTest, ASaveNeverGoesOverWhatAnotherPhoneChanged) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        auto screen = which == 0 ? openLock() : openHolder({{"model", memberRecord(nullptr)}});
        ASSERT_TRUE(screen);
        const char* path = which == 0 ? kLockEdit : kNickEdit;
        const lockservice::Form change =
            which == 0 ? lockservice::Form{{"lock_id", "3"}, {"op_type", "0"}, {"remark_name", "偏门"}}
                       : lockservice::Form{
                             {"lock_id", "3"}, {"type", "P"}, {"to_user_id", "9"}, {"nickname", "偏门"}};
        ASSERT_EQ(otherPhoneCall("13900000008", path, change).at("rlt_code"), "KX0000");
        const auto field = screen->remarkField->name;
        paths.clear();
        expectHeldBack(field, "新名", "保存");
        EXPECT_EQ(count(path), 0);
        EXPECT_EQ(which == 0 ? serviceRemark() : memberRemark(), "偏门");
        EXPECT_EQ(screen->remarkField->text(), "偏门");
        retype(field, "新名");
        ASSERT_TRUE(ui.tap("保存")) << ui.error();
        ui.settle();
        ASSERT_EQ(ui.alertText(), "<alert>\n  \"修改成功\"\n  [确定]\n");
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.settle();
        EXPECT_EQ(which == 0 ? serviceRemark() : memberRemark(), "新名");
        nav->popToRoot(false);
    }
}

TEST_F(RemarkEditorsTest, ARefusedSaveShowsTheMessageAndKeepsTheText) {
    // The owner's remark is not a member's to change.
    auto screen = openHolder({{"model", {{"user_id", "7"}}}});
    ASSERT_TRUE(ui.clear("nameTextFile")) << ui.error();
    ASSERT_TRUE(ui.type("nameTextFile", "大房东")) << ui.error();
    auto told = countPosts(kSendKeySucessNotification);
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("不能修改门锁所有者的备注"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(screen->remarkField->text(), "大房东");
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(*told, 0);

    // A lock remark the transport lost: the judge's message, nothing stored.
    auto lock = openLock();
    ASSERT_TRUE(ui.clear("remarkField")) << ui.error();
    ASSERT_TRUE(ui.type("remarkField", "后门")) << ui.error();
    hold(kLockEdit);
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    release(kLockEdit, Json());
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("网络请求出错啦!"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(lock->remarkField->text(), "后门");
    EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), "侧门");
    EXPECT_EQ(serviceRemark(), "侧门");
}
