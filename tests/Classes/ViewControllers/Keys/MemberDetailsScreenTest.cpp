// The member and card details through the driver, opened from the members tab of lock 5: the five
// detail types, the remark's width limits, the remark saved for a person or a card of the lock, a
// family member removed, and a card deleted near the simulated lock (types 16 and 1) with the
// frame the service issued and nothing of it in the log.
#include "tests/Classes/ViewControllers/Keys/OtherMembersTestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <array>
#include <map>

#include "Classes/Domain/FreshSave.h"
#include "Peers/LockService/CardRoutes.h"
#include "Peers/LockService/UnlockRoutes.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/support/LoggedText.h"

using namespace other_members_test;

namespace {

class MemberDetailsScreenTest : public OtherMembersTest {
  protected:
    void TearDown() override {
        if (lock) platform::bt::SimulatedRadio::shared()->remove(lock);
        OtherMembersTest::TearDown();
    }
    // The details of a row of the tab, as the viewer opens them.
    std::shared_ptr<HFMemberDetailsViewController> open(const std::string& row,
                                                        const std::string& account = "13800138000",
                                                        const std::string& userId = "7",
                                                        const std::string& lockId = "5",
                                                        const std::string& kind = "2") {
        viewAs(account, userId, lockId, kind);
        tab = openTab();
        if (!ui.pickRow(row)) return nullptr;
        ui.settle();
        return std::dynamic_pointer_cast<HFMemberDetailsViewController>(tabTop());
    }
    // A lock in range holding both cards.
    void lockInRange(std::uint32_t address, int type) {
        locksim::LockState state;
        state.address = address;
        state.lockType = type;
        for (auto [number, slot] : {std::pair{kResidentCard, 1}, std::pair{kCleanerCard, 2}})
            state.cards[number] = {number, static_cast<std::uint8_t>(slot), 0, 0xFFFFFFFF};
        lock = locksim::SimulatedLock::create(state);
        platform::bt::SimulatedRadio::shared()->add(lock);
    }
    std::string title() { return tabTop()->title(); }

    std::shared_ptr<HFMenebersViewController> tab;
    std::shared_ptr<locksim::SimulatedLock> lock;
};

}  // namespace

TEST_F(MemberDetailsScreenTest, EachTypeHasItsTitleRowsFooterAndDeleteButton) {
    struct Case {
        const char* account;
        const char* userId;
        const char* row;
        std::int64_t type;
        const char* title;
        Texts shown;  // texts of the rows
        const char* deleteButton;
    };
    const Case cases[] = {
        {"13900139002", "12", "张三", 0, "成员详情", {"用户备注:", "电话号码:", "  13900139001"}, nullptr},
        {"13900139002", "12", "住户卡", 1, "门卡详情", {"门卡备注:", "门卡"}, nullptr},
        {"13800138000", "7", "保洁卡", 2, "门卡详情", {"门卡备注:", "门卡"}, "删除门卡"},
        {"13800138000", "7", "李四", 3, "成员详情", {"用户备注:", "成员", "  13900139002"}, "删除用户"},
        {"13900139002", "12", "房主", 4, "管理员详情", {"用户备注:", "管理员", "  13800138000"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + std::string(" ") + c.row);
        auto details = open(c.row, c.account, c.userId);
        ASSERT_TRUE(details) << ui.dump();
        EXPECT_EQ(details->menberType(), c.type);
        EXPECT_EQ(details->titleLabel->text(), c.title);
        EXPECT_EQ(details->remarkFiled->text(), c.row);
        EXPECT_EQ(details->tableView->frame().height() == 300, c.type == 1);
        const auto dump = ui.dump();
        for (const auto& text : c.shown)
            EXPECT_NE(dump.find("\"" + text + "\""), std::string::npos) << text << dump;
        EXPECT_NE(dump.find("[保存]"), std::string::npos);
        EXPECT_EQ(dump.find("[删除"),
                  c.deleteButton ? dump.find(std::string("[") + c.deleteButton) : std::string::npos);
        // Types without a delete button do nothing on the delete action.
        details->footerDelectButtonAction(*details->footerDelectButton);
        EXPECT_EQ(ui.alertText().empty(), c.deleteButton == nullptr);
        while (ui.pressAlert("取消")) {
        }
    }
    // The member's own type row hides its type text for type 0 only.
    auto details = open("张三", "13900139002", "12");
    auto second =
        std::dynamic_pointer_cast<HFMemberDetailTableViewCell>(details->tableView->cellForRow({0, 1}));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->typeLabel->isHidden());
}

TEST_F(MemberDetailsScreenTest, TheRemarkHoldsFortyFiveUnitsAndNeverNothing) {
    auto details = open("张三");
    ASSERT_TRUE(details);
    const std::string ascii45(45, 'a');
    std::string chinese22;
    for (int i = 0; i < 22; ++i) chinese22 += "中";
    struct Case {
        std::string typed, kept;
    };
    for (const auto& c : {Case{ascii45 + "b", ascii45}, Case{chinese22 + "中", chinese22}}) {
        ASSERT_TRUE(ui.clear("remarkFiled")) << ui.error();
        ui.type("remarkFiled", c.typed);
        EXPECT_EQ(details->remarkFiled->text(), c.kept);
        EXPECT_EQ(ui.alertText(), alert("备注名过长"));
        while (ui.pressAlert("确定")) {
        }
    }
    // Nothing, or blanks only, name no one.
    for (const char* blanks : {"", "   ", " \u3000 "}) {
        SCOPED_TRACE(blanks);
        ASSERT_TRUE(ui.clear("remarkFiled")) << ui.error();
        ASSERT_TRUE(ui.type("remarkFiled", blanks)) << ui.error();
        ASSERT_TRUE(ui.tap("保存")) << ui.error();
        EXPECT_EQ(ui.alertText(), alert("备注名不能为空"));
        ASSERT_TRUE(ui.pressAlert("确定"));
    }
    EXPECT_EQ(count("lock/nick_edit.do"), 0);
}

TEST_F(MemberDetailsScreenTest, ARemarkIsSavedForThePersonOrTheCardOfTheLock) {
    struct Case {
        const char* row;
        const char* type;
        const char* target;
        const char* shownAfter;
    };
    for (const auto& c : {Case{"张三", "P", "11", "张三丰"}, Case{"保洁卡", "D", "2", "张三丰"}}) {
        SCOPED_TRACE(c.row);
        auto details = open(c.row);
        ASSERT_TRUE(details);
        auto told = countPosts(kChangUserNickNameSuccessNotification);
        ASSERT_TRUE(ui.clear("remarkFiled")) << ui.error();
        ASSERT_TRUE(ui.type("remarkFiled", "张三丰")) << ui.error();
        ASSERT_TRUE(ui.tap("保存")) << ui.error();
        ui.settle();
        const auto& sent = lastForms["lock/nick_edit.do"];
        EXPECT_EQ(sent.at("type"), c.type);
        EXPECT_EQ(sent.at("to_user_id"), c.target);
        EXPECT_EQ(sent.at("nickname"), "张三丰");
        EXPECT_EQ(sent.at("lock_id"), "5");
        EXPECT_EQ(ui.alertText(), "<alert>\n  \"修改成功\"\n  [确定]\n");
        EXPECT_EQ(*told, 0);
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.settle();
        EXPECT_EQ(*told, 1);
        EXPECT_EQ(tabTop(), tab);
        runUntil([&] { return !tab->refreshHeader()->isRefreshing(); }, 10);
        const auto listed = rows(tab);
        const auto& section = std::string(c.type) == "P" ? listed[1] : listed[2];
        EXPECT_NE(std::find(section.begin(), section.end(), c.shownAfter), section.end());
    }
    // A member who may not manage the lock is refused by the service.
    auto details = open("李四", "13900139001", "11");
    ASSERT_TRUE(details);
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("无权操作该门锁"));
}

// Another phone of the owner renames the member or the card while this one shows the old remark: a
// remark typed over it is not saved over the other phone's as if nothing had changed. The screen
// tells it and shows the service's remark; saved again, the new one goes.
TEST_F(MemberDetailsScreenTest, ASaveNeverGoesOverWhatAnotherPhoneChanged) {
    // The row's record: its type and id for "lock/nick_edit.do", and where the service keeps its remark.
    const std::map<std::string, std::array<const char*, 3>> records = {
        {"张三", {"P", "11", "SELECT remark_user_name FROM lock_members WHERE lock_id = 5 AND user_id = 11"}},
        {"保洁卡", {"D", "2", "SELECT remark_name FROM cards WHERE id = 2"}},
    };
    for (const auto& [row, record] : records) {
        SCOPED_TRACE(row);
        const auto& [type, target, query] = record;
        auto details = open(row);
        ASSERT_TRUE(details);
        ASSERT_EQ(
            otherPhoneCall("13800138000", "lock/nick_edit.do",
                           {{"lock_id", "5"}, {"type", type}, {"to_user_id", target}, {"nickname", "别名"}})
                .at("rlt_code"),
            "KX0000");
        const auto onService = [&, query = query] {
            return service.withDatabase(
                [&](SQLite::Database& db) { return db.execAndGet(query).getString(); });
        };
        paths.clear();
        expectHeldBack("remarkFiled", "张三丰", "保存");
        EXPECT_EQ(count("lock/nick_edit.do"), 0);
        EXPECT_EQ(onService(), "别名");
        EXPECT_EQ(details->remarkFiled->text(), "别名");
        retype("remarkFiled", "张三丰");
        ASSERT_TRUE(ui.tap("保存")) << ui.error();
        ui.settle();
        EXPECT_EQ(ui.alertText(), "<alert>\n  \"修改成功\"\n  [确定]\n");
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.settle();
        EXPECT_EQ(onService(), "张三丰");
    }
}

TEST_F(MemberDetailsScreenTest, TheOwnerRemovesAFamilyMemberAfterConfirming) {
    auto details = open("张三");
    ASSERT_TRUE(details);
    auto told = countPosts(kDelectSuccessNotification);
    ASSERT_TRUE(ui.tap("删除用户")) << ui.error();
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"温馨提示\"\n  \"确定删除成员！\"\n  [取消]\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("取消"));
    EXPECT_EQ(count("lock/auth.do"), 0);
    // A blank remark is no reason to stop: the member's own remark goes instead.
    ASSERT_TRUE(ui.clear("remarkFiled")) << ui.error();
    ASSERT_TRUE(ui.tap("删除用户")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    const auto& sent = lastForms["lock/auth.do"];
    EXPECT_EQ(sent.at("op_type"), "1");
    EXPECT_EQ(sent.at("rcv_id"), "11");
    EXPECT_EQ(sent.at("remark_user_name"), "张三");
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"已完成删除，大约2小时内生效！\"\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(*told, 1);
    runUntil([&] { return !tab->refreshHeader()->isRefreshing(); }, 10);
    EXPECT_EQ(tabTop(), tab);
    EXPECT_EQ(rows(tab)[1], Texts{"李四"});
    EXPECT_EQ(events(), (Texts{"040101", "060510", "060510"}));
}

TEST_F(MemberDetailsScreenTest, ACardIsDeletedNearTheLockOfEitherType) {
    DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
    struct Case {
        int type;
        const char* lockId;
        const char* kind;
        std::uint32_t address;
    };
    // Kind "2" locks speak through the secure envelope (type 16); another kind keeps the type the
    // lock advertises.
    for (const auto& c : {Case{16, "5", "2", 0x0A000201u}, Case{1, "9", "3", 0x0A000209u}}) {
        SCOPED_TRACE(c.type);
        lockInRange(c.address, c.type);
        auto details = open("保洁卡", "13800138000", "7", c.lockId, c.kind);
        ASSERT_TRUE(details);
        auto told = countPosts(kDelecCardSuccessNotification);
        ASSERT_TRUE(ui.tap("删除门卡")) << ui.error();
        EXPECT_EQ(ui.alertText(),
                  "<alert>\n  \"确定删除门卡保洁卡!\"\n  \"删除门卡，要求手机距离门锁2米之内\"\n  [取消]\n  "
                  "[确定]\n");
        ASSERT_TRUE(ui.pressAlert("确定"));
        EXPECT_NE(ui.dump().find("<busy>"), std::string::npos);
        ASSERT_TRUE(ui.waitFor("删除门卡成功", 60)) << ui.dump();
        EXPECT_EQ(*told, 0);
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.settle();
        EXPECT_EQ(*told, 1);
        // The screen stays; the lock and the service both lost the card.
        EXPECT_EQ(tabTop(), details);
        EXPECT_EQ(lock->engine().state().cards.count(kCleanerCard), 0u);
        EXPECT_EQ(lock->engine().state().cards.count(kResidentCard), 1u);
        const auto issued =
            lockservice::issuedCommands(service, std::stoll(c.lockId), lockservice::kCardDeletionTrail);
        const auto received = lock->engine().receivedPackets(kBleCmdDeleteCard);
        ASSERT_EQ(issued.size(), 1u);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(issued[0], received[0]);
        ASSERT_TRUE(ui.goBack()) << ui.error();
        runUntil([&] { return !tab->refreshHeader()->isRefreshing(); }, 10);
        EXPECT_EQ(rows(tab)[2], Texts{"住户卡"});
        platform::bt::SimulatedRadio::shared()->remove(lock);
        lock.reset();
    }
    // A refusal that carries a frame leaves it out of the log as well.
    auto details = open("住户卡");
    ASSERT_TRUE(details);
    canned["lock/auth_device.do"] = {
        {"rlt_code", "CD0003"}, {"rlt_msg", "无权操作该门锁"}, {"data", {{"del_command", "U0VDUkVU"}}}};
    ASSERT_TRUE(ui.tap("删除门卡")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"无权操作该门锁\"\n  [确定]\n");
    const auto log = testing_support::loggedText();
    EXPECT_NE(log.find("删除门卡"), std::string::npos);
    EXPECT_EQ(log.find("del_command"), std::string::npos);
    EXPECT_EQ(log.find("U0VDUkVU"), std::string::npos);
}

// A card deletion the service gives no frame for says why and goes no further: the refusal's
// message, the deletion's own failure for a success without the frame, the network message for a
// refusal without one. The lock keeps the card, nothing is posted, the screen stays.
TEST_F(MemberDetailsScreenTest, ACardDeletionWithoutAFrameSaysWhyAndStays) {
    struct Case {
        const char* name;
        Json reply;
        const char* shown;
    };
    const Case cases[] = {
        {"refused", {{"rlt_code", "CD0003"}, {"rlt_msg", "无权操作该门锁"}}, "无权操作该门锁"},
        {"no frame", {{"rlt_code", "KX0000"}, {"data", Json::object()}}, "删除门卡失败"},
        {"refused without a message", {{"rlt_code", "KX9001"}}, "网络请求出错了"},
    };
    lockInRange(0x0A000201u, 16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canned["lock/auth_device.do"] = c.reply;
        auto details = open("保洁卡");
        ASSERT_TRUE(details);
        auto told = countPosts(kDelecCardSuccessNotification);
        ASSERT_TRUE(ui.tap("删除门卡")) << ui.error();
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.settle();
        EXPECT_EQ(ui.alertText(), "<alert>\n  \"" + std::string(c.shown) + "\"\n  [确定]\n");
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.settle();
        EXPECT_TRUE(ui.alertText().empty());
        EXPECT_EQ(*told, 0);
        EXPECT_EQ(tabTop(), details);
        EXPECT_EQ(ui.dump().find("<busy>"), std::string::npos);
    }
    EXPECT_TRUE(lock->engine().receivedPackets().empty());
    EXPECT_EQ(lock->engine().state().cards.count(kCleanerCard), 1u);
}

TEST_F(MemberDetailsScreenTest, WithoutALockNothingIsAskedAndNoBusyIndicatorShows) {
    auto details = open("保洁卡");
    ASSERT_TRUE(details);
    SaveUserDataHelp::sharedLockDataHelper()->clearCurrentLockerData();
    ASSERT_TRUE(ui.tap("删除门卡")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(count("lock/auth_device.do"), 0);
    EXPECT_EQ(ui.dump().find("<busy>"), std::string::npos);
    EXPECT_TRUE(ui.alertText().empty());
}
