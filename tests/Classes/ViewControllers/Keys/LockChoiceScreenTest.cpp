// The lock choice for sending a key through the driver, against the lock service emulator in process:
// the locks the user may authorise on in the server's order, the stored ones when the server gives
// none, a pick that makes the lock current before the send-key screen opens, and nothing asked
// without a session.

#include <gtest/gtest.h>

#include "Classes/Core/Store/LockerTables.h"
#include "Classes/ViewControllers/Keys/KeyListCells.h"
#include "Platform/UIKit/DrawerController.h"
#include "tests/Classes/ViewControllers/Keys/OlderKeyScreensTestSupport.h"

namespace {

using namespace platform::ui;
using older_keys_test::Json;
using older_keys_test::shanghaiMillis;
using Texts = std::vector<std::string>;

// The same path keys the canned replies, the recorded forms and the request count, so a stub and
// the checks on it can't drift apart.
constexpr const char* kChoiceList = "blm/lock/list.do";

// Takes the name fields by value and adds the rest to that copy. A name field the caller leaves
// out stays absent from the row, which is how the tests tell a missing name from a blank one.
Json choiceLockRow(const char* id, const char* allowAuth, Json names) {
    names["id"] = id;
    names["allow_auth"] = allowAuth;
    names["status"] = "30";
    return names;
}

// The rows sit under "data" beside the paging fields, and page 0 of size 500 matches what the
// first test expects the screen to ask for.
Json choiceRowsReply(const Json& rows) {
    return {{"rlt_code", "KX0000"},
            {"rlt_msg", "成功"},
            {"data", {{"rows", rows}, {"current_page", 0}, {"page_size", 500}}}};
}

class LockChoiceScreenTest : public older_keys_test::OlderKeyScreensTest {
  protected:
    // Gives null when the push yields no such screen, so callers assert on it before use. The test
    // without a session pushes the screen itself, because there the refresh header never stops
    // within the wait.
    std::shared_ptr<AllocationKeyViewController> open() {
        auto screen = push<AllocationKeyViewController>("AllocationKeyViewController");
        if (screen) waitForLoad(*screen);
        return screen;
    }
    // Reads the names from the table's cells and not from dataArray, so the checks cover what is
    // displayed. A cell of another class becomes "<no cell>" and fails the comparison instead of
    // crashing it.
    static Texts rows(const AllocationKeyViewController& screen) {
        Texts out;
        for (int row = 0; row < screen.allocationKeyTableView->numberOfRows(0); ++row) {
            auto cell = std::dynamic_pointer_cast<AllocationKeyTableViewCell>(
                screen.allocationKeyTableView->cellForRow({0, row}));
            out.push_back(cell ? cell->nameLabel->text() : "<no cell>");
        }
        return out;
    }
    // The order of the keys is the order the expected values must have. A key with nothing stored
    // reads as "-", which keeps it apart from one stored as empty text.
    static Texts current() {
        Texts out;
        for (const char* key : {"lock_id", "allow_auth", "status", "lockerStratTime", "lockerEndTime"})
            out.push_back(SaveUserDataHelp::readUserText(key).value_or("-"));
        return out;
    }
    // The older lock list as the older home list stores it.
    static void storeLocks(const std::vector<Json>& locks) {
        MianViewLockerListDB table;
        table.createDataBase();
        for (const auto& lock : locks) {
            MainDataModel model;
            model.setValuesForKeys(lock);
            table.updateUserLoginInfoWithEntity(model);
        }
    }
};

}  // namespace

TEST_F(LockChoiceScreenTest, OnlyTheLocksTheUserMayAuthoriseOnShowInTheServersOrder) {
    // Each row settles one naming rule: 5 shows its remark_name over its name, 6 is dropped for
    // "N", 7 shows remark_user_name over remark_name, 8 has only blank names yet keeps its row
    // with empty text, and 9 falls back to its name.
    canned[kChoiceList] = choiceRowsReply(
        Json::array({choiceLockRow("5", "Y", {{"name", "前门锁"}, {"remark_name", "前门"}}),
                     choiceLockRow("6", "N", {{"remark_name", "后门"}}),
                     choiceLockRow("7", "Y", {{"remark_user_name", "我的侧门"}, {"remark_name", "侧门"}}),
                     choiceLockRow("8", "Y", {{"remark_user_name", " "}, {"name", ""}}),
                     choiceLockRow("9", "Y", {{"name", "车库"}})}));
    auto screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(rows(*screen), (Texts{"前门", "我的侧门", "", "车库"}));
    EXPECT_EQ(screen->dataArray[0]->Id, "5");
    // The whole form is compared, so an extra field fails the test just as a missing one does.
    const lockservice::Form expected = {{"access_token", SaveUserDataHelp::storedToken().value()},
                                        {"user_id", "8"},
                                        {"phone_sn", "SN"},
                                        {"current_page", "0"},
                                        {"page_size", "500"}};
    EXPECT_EQ(lastForms[kChoiceList], expected);
    EXPECT_EQ(count(kChoiceList), 1);
    EXPECT_EQ(events().back(), "010601");
    const auto dump = ui.dump();
    for (const char* text : {"\"授权门锁\"", "\"请选择你要授权的门锁\"", "\"我的侧门\""})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    EXPECT_EQ(screen->headView->frame().height(), 44);
    EXPECT_EQ(screen->heightForRow(*screen->allocationKeyTableView, {0, 0}), 80);
}

TEST_F(LockChoiceScreenTest, WithoutALockToAuthoriseOnTheStoredOnesAreOffered) {
    storeLocks({{{"id", "3"}, {"remark_name", "侧门"}, {"allow_auth", "Y"}},
                {{"id", "4"}, {"remark_name", "后门"}, {"allow_auth", "N"}},
                {{"id", "5"}, {"remark_name", "前门"}, {"allow_auth", "Y"}}});
    struct Case {
        const char* name;
        Json reply;
        // Empty means that no alert may appear.
        std::string shown;
    };
    // The first two replies succeed without a lock to authorise on and fall back silently. The
    // refusal falls back to the same stored locks but also shows the service's message.
    const Case cases[] = {
        {"no Y lock", choiceRowsReply(Json::array({choiceLockRow("6", "N", {{"remark_name", "后门"}})})), ""},
        {"no lock", choiceRowsReply(Json::array()), ""},
        {"refused", {{"rlt_code", "LK0001"}, {"rlt_msg", "门锁列表暂不可用"}}, alert("门锁列表暂不可用")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canned[kChoiceList] = c.reply;
        auto screen = open();
        ASSERT_TRUE(screen);
        // Lock 4 is left out for its "N", and lock 5 comes before lock 3, the reverse of the order
        // they were stored in.
        EXPECT_EQ(rows(*screen), (Texts{"前门", "侧门"}));
        EXPECT_EQ(ui.alertText(), c.shown);
        if (!c.shown.empty()) {
            ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        }
        // Each case opens its own screen, so the last one is popped first to start again from the
        // root.
        nav->popToRoot(false);
        ui.settle();
    }
}

TEST_F(LockChoiceScreenTest, APickMakesTheLockCurrentBeforeTheSendKeyScreenOpensForIt) {
    // Another lock is current, of which the user is a member without the right to authorise.
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"lock_id", "99"},
             {"allow_auth", "N"},
             {"status", "20"},
             {"lockerStratTime", "1"},
             {"lockerEndTime", "2"},
             {"lock_name", "侧门锁"},
             {"remark_name", "侧门"},
             {"lock_no", "10.1.2.9"},
             {"detailAddress", "中关村大街1号"}})
        SaveUserDataHelp::saveUserMessage(value, key);
    auto screen = open();
    ASSERT_TRUE(screen);
    // The service's list: lock 3, named by its address, on which the manager 8 may authorise.
    ASSERT_EQ(rows(*screen), (Texts{"10.1.2.5"}));
    ASSERT_TRUE(ui.pickRow("10.1.2.5")) << ui.error();
    ui.settle();
    // The stored 99, "N", "20", "1" and "2" must all be gone: a value left from the other lock
    // would show up here.
    EXPECT_EQ(current(), (Texts{"3", "Y", "30", std::to_string(shanghaiMillis("2026-01-01 08:00")),
                                std::to_string(shanghaiMillis("2026-01-03 08:00"))}));
    auto sendKey = std::dynamic_pointer_cast<SendKeyViewController>(nav->topViewController());
    ASSERT_TRUE(sendKey) << ui.dump();
    EXPECT_EQ(sendKey->sendkeyType, 1);
    // The screen reads the picked lock's right and window, and names it without the other's address.
    EXPECT_FALSE(sendKey->manageBackImg->isHidden());
    // The title is not the day the window closes: the window stored above ends on 2026-01-03 at
    // 08:00, and the button reads the day before.
    EXPECT_EQ(sendKey->endButton->currentTitle(), "2026-01-02");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_no"), "10.1.2.5");
    const auto dump = ui.dump();
    EXPECT_NE(dump.find("- \"10.1.2.5\" \"房东暂未设置门锁地址\""), std::string::npos) << dump;
    for (const char* other : {"侧门", "中关村大街1号"})
        EXPECT_EQ(dump.find(other), std::string::npos) << other << "\n" << dump;
    ASSERT_TRUE(ui.goBack()) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), screen);

    // The model's own selection stores the same five keys and pushes nothing without a side drawer.
    SaveUserDataHelp::saveUserMessage("99", "lock_id");
    // With lock_id set back to 99 just above, reading 3 afterwards proves that this call stored it
    // and not the earlier pick.
    screen->alloctionVCModel->tableViewSelected(screen->dataArray[0]);
    ui.settle();
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "3");
    EXPECT_EQ(nav->topViewController(), screen);

    // Inside a side drawer it pushes the send-key screen on the stack that holds the drawer.
    auto inDrawer = ViewController::create<AllocationKeyViewController>();
    auto drawer = DrawerController::create(inDrawer, nullptr);
    nav->push(drawer, false);
    ui.settle();
    ASSERT_TRUE(inDrawer->alloctionVCModel);
    // The lock comes from the first screen's list, so the list inside the drawer need not have
    // loaded.
    inDrawer->alloctionVCModel->tableViewSelected(screen->dataArray[0]);
    ui.settle();
    auto pushed = std::dynamic_pointer_cast<SendKeyViewController>(nav->topViewController());
    ASSERT_TRUE(pushed) << ui.dump();
    EXPECT_EQ(pushed->sendkeyType, 1);
}

TEST_F(LockChoiceScreenTest, WithoutASessionNothingIsAskedAndBackLeaves) {
    SaveUserDataHelp::removeUser("token");
    auto screen = push<AllocationKeyViewController>("AllocationKeyViewController");
    ASSERT_TRUE(screen);
    // A fixed wait, since there is no end of loading to wait for: the header is still refreshing
    // afterwards.
    ui.wait(2);
    EXPECT_EQ(count(kChoiceList), 0);
    EXPECT_TRUE(screen->refreshHeader()->isRefreshing());
    EXPECT_TRUE(screen->dataArray.empty());
    ASSERT_TRUE(ui.tapAt({27, 42})) << ui.error();
    ui.settle();
    // Only the root is left, so the tap popped the screen even while its header was refreshing.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}
