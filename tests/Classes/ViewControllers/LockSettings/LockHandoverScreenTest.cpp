// The lock hand-over through the driver against the lock service emulator in process: the guide, the
// form's filters, the work-order look-up and what it fills and locks, the operator drop-down, the
// region panel, the checks, the confirmation pop-up and the hand-over with its ten parameters.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Classes/Core/Models/CommandModels.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/LockSettings/HFGuideToBleLockViewController.h"
#include "Classes/ViewControllers/LockSettings/HFTurnBleLockOverViewController.h"
#include "Classes/Views/XTAlertController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PhoneClock.h"
#include "tests/Classes/ViewControllers/LockSettings/HandoverTestSupport.h"

namespace {

using namespace platform::ui;
using lockservice::Json;

// These two paths are the keys the tests use throughout: count() and hold() take them, and
// lastForms gives the last form sent under each.
constexpr const char* kLookUp = "work/view.do";
constexpr const char* kTransfer = "lock/transfer.do";

// Fields come in by value, so the order's number is added to a copy. Whatever a call leaves out
// stays absent from the order, and the look-up tests rely on that: WO260000002 has no phone and
// WO260000003 no region.
Json workOrder(const char* number, Json fields) {
    fields["send_no"] = number;
    return fields;
}

// Adds to the shared hand-over fixture this form's seed data, the way to it through the guide, and
// a snapshot of the phone's lock tables. The user signed in is 7, the owner of lock 3; user 11 is
// the one who receives it.
class LockHandoverScreenTest : public handover_test::HandoverFormTest<HFTurnBleLockOverViewController> {
  protected:
    void SetUp() override {
        HandoverFormTest::SetUp();
        // User 11's mobile is the transfer_user_mobile of the first and third orders, so a
        // hand-over filled from WO260000001 ends with 11 as the lock's owner. The operator list
        // has only OP01 and OP02; OP09 in the second order is left out of it on purpose of the
        // unknown-operator cases.
        signInOwnerOfLock3(
            {{{"user_id", "11"}, {"account", "13900139001"}, {"name", "张三"}, {"mobile", "13900139001"}}},
            {{"operators",
              {{{"code", "OP01"}, {"name", "安居运营"}}, {{"code", "OP02"}, {"name", "乐居公寓"}}}},
             {"work_orders",
              {workOrder("WO260000001", {{"transfer_user_mobile", "13900139001"},
                                         {"operator_code", "OP01"},
                                         {"house_code", "HC-0101"},
                                         {"house_id", "H-01"},
                                         {"room_code", "R-01"},
                                         {"region_code", "310115"},
                                         {"order_address", "张江路88号"}}),
               // No phone, an operator nobody lists, a region in a province's first city.
               workOrder("WO260000002", {{"operator_code", "OP09"}, {"region_code", "130104"}}),
               workOrder("WO260000003",
                         {{"transfer_user_mobile", "13900139001"}, {"operator_code", "OP02"}})}}});
        // Both makers have to be there before open(): it makes the guide by name, and the guide's
        // button leads on to the form.
        ScreenMakers::registerScreens<HFGuideToBleLockViewController>();
        ScreenMakers::registerScreens<HFTurnBleLockOverViewController>();
        // Has to be stored before the form opens, because the form takes it as its starting region
        // code. It is what goes out when no region is chosen.
        SaveUserDataHelp::saveUserMessage("110108", "regionCode");
    }
    // The guide pushed over the lock's screens above the device list, then the form by its button.
    void open() {
        // The list is the second screen of the stack, above a plain root. The return after a
        // hand-over can therefore be told from a pop to the root: it must leave exactly these two
        // screens.
        list = ViewController::create<HFBaseViewController>();
        nav = HFBaseNavigationController::create(ViewController::create<HFBaseViewController>());
        nav->setNavigationBarHidden(true);
        show(nav);
        nav->push(list, false);
        nav->push(ViewController::create<HFBaseViewController>(), false);
        nav->push(ScreenMakers::make("HFGuideToBleLockViewController"), true);
        ui.settle();
        ASSERT_TRUE(ui.tap("开始移交")) << ui.error();
        ui.settle();
        // The cast gives null when another screen is on top, for instance when the button did not
        // leave the guide, and the assertion below then reports it.
        form = std::dynamic_pointer_cast<HFTurnBleLockOverViewController>(nav->topViewController());
        ASSERT_TRUE(form);
    }
    // The phone keeps each lock in the user's list, the first as his first-used lock, and an opening
    // command of each.
    static void keptOnThePhone(const std::vector<std::string>& lockIds) {
        // Expects at least one id, since front() is read at the end. The list rows are written
        // first because the first-used record is taken from the list with getLocker().
        HFUserLockersListDB list;
        list.createDataBase();
        KeyCmdDB commands;
        commands.createDataBase();
        for (const auto& id : lockIds) {
            HFUserLockerModel lock;
            lock.Id = id;
            list.updateLockerInfoWithEntity(lock);
            KeyCMDModel command;
            command.key_id = id;
            // Both ids are the lock's own, so that onThePhone() can name a command by its lock_id.
            command.lock_id = id;
            command.command = "AAEC";
            command.cmd_create_time = std::to_string(platform::phone_clock::nowSeconds());
            commands.updateKeyCMDWithKeyCMDModel(command);
        }
        HFUserFirstUsedLockerDB firstUsed;
        firstUsed.createDataBase();
        firstUsed.addFirstUsedLocker(list.getLocker(lockIds.front()));
    }
    // What the phone keeps of the locks: "list ID…, first-used ID, commands ID…".
    static std::string onThePhone() {
        // Reads all three tables into one line, so a single comparison covers them. A row without
        // an id shows as "-" and a missing first-used lock as "none"; after lock 3 of 3 and 4 is
        // handed over the line is "list 4, first-used none, commands 4".
        HFUserLockersListDB list;
        list.createDataBase();
        std::string kept = "list";
        for (const auto& lock : list.getLockersInStoredOrder()) kept += " " + lock->Id.value_or("-");
        HFUserFirstUsedLockerDB firstUsed;
        firstUsed.createDataBase();
        const auto first = firstUsed.getFirstUsedLocker();
        kept += ", first-used " + (first ? first->Id.value_or("-") : std::string("none")) + ", commands";
        KeyCmdDB commands;
        commands.createDataBase();
        for (const auto& command : commands.getAllKeyCommands()) kept += " " + command->lock_id.value_or("-");
        return kept;
    }
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(LockHandoverScreenTest, TheFormOpensEmptyWithTheOperatorsLoaded) {
    open();
    // Parentheses make ten empty strings. The order of shown() is that of field(): 0 the
    // work-order number, 1 and 2 the phone and its repeat, 3 the operator, 4 the house code, 5 the
    // house id, 6 the room code, 8 the region, 9 the address.
    EXPECT_EQ(shown(), Texts(10, ""));
    EXPECT_EQ(form->arrayProvider.size(), 2u);
    // The stored code is already in force although the region row shows nothing.
    EXPECT_EQ(form->regionCode, "110108");
    EXPECT_EQ(count("common/dic/operator_list.do"), 1);
    EXPECT_EQ(lastForms["common/dic/operator_list.do"]["type"], "0");
    const auto dump = ui.dump();
    // The quotation marks belong to the searched text, so a label must appear whole, with its
    // colon, and not as part of a longer text.
    for (const char* text : {"移交门锁", "\"派工单号:\"", "\"房间编号:\"", "\"地区信息:\"", "[downPullBtn]"})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    // The operator and the region are filled from the drop-down and the panel, not typed. Field 4
    // is the counter-example: it stays open until a known operator locks it.
    EXPECT_FALSE(field(3)->isEnabled());
    EXPECT_FALSE(field(7)->isEnabled());
    EXPECT_FALSE(field(8)->isEnabled());
    EXPECT_TRUE(field(4)->isEnabled());
}

TEST_F(LockHandoverScreenTest, TheFiltersOfTheNumberFields) {
    open();
    struct Case {
        const char* name;
        const char* typed;
        const char* kept;
    };
    // The first phone field keeps letters, digits and the underscore, so "abc_DEF-12" loses only
    // its hyphen. The repeat field keeps digits up to eleven: the twelve of "139001390019" become
    // "13900139001", and "电话139" becomes "139". The house code shows that hyphen, space and
    // Chinese text pass elsewhere.
    const Case cases[] = {
        {"mobileField", "13900139001", "13900139001"},       {"mobileField", "abc_DEF-12", "abc_DEF12"},
        {"mobileAgainField", "139001390019", "13900139001"}, {"mobileAgainField", "电话139", "139"},
        {"houseCodeField", "HC-0101 号", "HC-0101 号"},  // other fields take anything
    };
    for (const auto& c : cases) {
        // Several cases share a field, so it is emptied first; otherwise the new text would be
        // added to what the case before left there.
        ASSERT_TRUE(ui.clear(c.name)) << ui.error();
        ASSERT_TRUE(ui.type(c.name, c.typed)) << ui.error();
        EXPECT_EQ(ui.find<TextField>(c.name)->text(), c.kept) << c.name << " " << c.typed;
    }
    // Eleven characters in a phone field start no look-up; only the work-order field does that.
    EXPECT_EQ(count(kLookUp), 0);
}

TEST_F(LockHandoverScreenTest, ALookUpAtElevenCharactersTypedOrPastedFillsTheForm) {
    open();
    // Ten characters, one short of a full number. The "1" typed next is added to them and makes
    // WO260000001, which is sent whole.
    lookUp("WO26000000");
    EXPECT_EQ(count(kLookUp), 0);
    lookUp("1");
    EXPECT_EQ(count(kLookUp), 1);
    EXPECT_EQ(lastForms[kLookUp]["send_no"], "WO260000001");
    EXPECT_FALSE(form->workNum->isEditing());
    // One phone number fills both phone fields, OP01 is shown by its name, and 310115 is spelled
    // out as province, city and district. The eighth text stays empty because the order brings
    // nothing for it.
    EXPECT_EQ(shown(), (Texts{"WO260000001", "13900139001", "13900139001", "安居运营", "HC-0101", "H-01",
                              "R-01", "", "上海市市辖区浦东新区", "张江路88号"}));
    EXPECT_EQ(form->regionCode, "310115");
    // A known operator locks itself and the two house fields, and takes the arrow away.
    EXPECT_FALSE(field(4)->isEnabled());
    EXPECT_FALSE(field(5)->isEnabled());
    EXPECT_TRUE(field(6)->isEnabled());
    EXPECT_FALSE(ui.exists("downPullBtn"));

    // A twelfth character is refused; a pasted number is looked up too.
    form->workNum->becomeFirstResponder();
    // An insertion at position 11 would make twelve characters. The replacement after it swaps all
    // eleven for eleven others, so the length stays allowed and the new number is looked up.
    EXPECT_FALSE(form->workNum->replace({11, 0}, "9"));
    ASSERT_TRUE(form->workNum->replace({0, 11}, "WO260000002"));
    ui.settle();
    EXPECT_EQ(count(kLookUp), 2);
    // No phone: both fields empty; an operator nobody lists on an empty field: "个人", with the arrow
    // back and the house fields open; a first city outside the municipalities: the province alone.
    EXPECT_EQ(shown(), (Texts{"WO260000002", "", "", "个人", "", "", "", "", "河北省", ""}));
    // The row names only the province, but the whole code is kept for the hand-over.
    EXPECT_EQ(form->regionCode, "130104");
    // The locks set by the first order must not outlast it, or the house fields could no longer be
    // filled by hand.
    EXPECT_TRUE(field(4)->isEnabled());
    EXPECT_TRUE(field(5)->isEnabled());
    EXPECT_TRUE(ui.exists("downPullBtn"));
}

TEST_F(LockHandoverScreenTest, AnOperatorNobodyListsKeepsTheOneChosen) {
    open();
    ASSERT_TRUE(ui.tap("downPullBtn")) << ui.error();
    // The next line reads through this pointer, so the test has to stop here when no drop-down was
    // opened.
    ASSERT_TRUE(form->downPullBgTableView);
    EXPECT_EQ(form->downPullBgTableView->frame().width(), 200);
    ASSERT_TRUE(ui.pickRow("乐居公寓")) << ui.error();
    EXPECT_EQ(field(3)->text(), "乐居公寓");
    // The form keeps the text in arrayCellContent beside the field itself, and a choice has to
    // reach both.
    EXPECT_EQ(form->arrayCellContent[3], "乐居公寓");
    EXPECT_FALSE(ui.exists("downPullBgTableView"));
    EXPECT_FALSE(form->downPullBtn->isSelected());
    // OP09 is not in the operator list. On an empty field that gives "个人"; here the field already
    // has an operator, and it stays.
    lookUp("WO260000002");
    EXPECT_EQ(field(3)->text(), "乐居公寓");
    // Not "个人": the house fields are locked.
    EXPECT_FALSE(field(5)->isEnabled());
}

TEST_F(LockHandoverScreenTest, ANumberChangedWhileItsLookUpIsOut) {
    open();
    // Holding the answer keeps the first look-up open, which gives the test time to change the
    // number before release() lets the answer in.
    hold(kLookUp);
    lookUp("WO260000001");
    ASSERT_EQ(held[kLookUp].size(), 1u);
    // The busy indicator covers the form meanwhile; the number changes under it all the same.
    form->workNum->becomeFirstResponder();
    ASSERT_TRUE(form->workNum->replace({0, 11}, "WO260000003"));
    EXPECT_EQ(count(kLookUp), 1);  // one at a time
    release(kLookUp);
    ui.settle();
    // WO260000001's answer was dropped and the field's number looked up then.
    EXPECT_EQ(count(kLookUp), 2);
    EXPECT_EQ(lastForms[kLookUp]["send_no"], "WO260000003");
    EXPECT_EQ(shown()[0], "WO260000003");
    // This name belongs to OP02, the operator of WO260000003. The order has no region_code, so the
    // region row must be empty; "浦东新区" there would mean that the dropped answer had been filled
    // in.
    EXPECT_EQ(shown()[3], "乐居公寓");
    EXPECT_EQ(shown()[8], "");
}

TEST_F(LockHandoverScreenTest, TheNextEditAfterALookUpEmptiesTheFormOnScreen) {
    open();
    expectTheNextEditEmptiesTheForm(10);
}

TEST_F(LockHandoverScreenTest, TheChecksInThePromptLabel) {
    open();
    // The checks run in order: first that neither phone field is empty, with one message for both,
    // then that the two are equal. Each step below fills just enough to reach the next check.
    confirm();
    EXPECT_EQ(form->promptLabel->text(), "手机号码输入不能为空");
    ASSERT_TRUE(ui.type("mobileField", "13900139001")) << ui.error();
    EXPECT_EQ(form->promptLabel->text(), "");  // editing clears it
    confirm();
    EXPECT_EQ(form->promptLabel->text(), "手机号码输入不能为空");
    ASSERT_TRUE(ui.type("mobileAgainField", "13900139002")) << ui.error();
    confirm();
    EXPECT_EQ(form->promptLabel->text(), "两次输入不一致，请确认");
    // A failed check must stop before the pop-up, so that no hand-over can be confirmed from it.
    EXPECT_FALSE(ui.exists("HFBleTransferView"));
    // Letters pass: only emptiness and equality are checked.
    ASSERT_TRUE(ui.clear("mobileField")) << ui.error();
    ASSERT_TRUE(ui.clear("mobileAgainField")) << ui.error();
    ASSERT_TRUE(ui.type("mobileField", "abc")) << ui.error();
    ASSERT_TRUE(ui.type("mobileAgainField", "abc")) << ui.error();
    confirm();
    EXPECT_TRUE(ui.exists("确认移交门锁给用户")) << ui.dump();
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ui.wait(0.3);
    EXPECT_EQ(count(kTransfer), 0);
}

TEST_F(LockHandoverScreenTest, CancelInThePopUpSendsNothing) {
    open();
    lookUp("WO260000001");
    confirm();
    EXPECT_EQ(ui.find<Label>("phoneNum")->text(), "13900139001");
    EXPECT_EQ(ui.find<Label>("tips")->text(), "确认移交门锁给用户");
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    // The wait outlasts the closing of the pop-up and leaves time for a request to show in the
    // count, should cancelling have sent one.
    ui.wait(1);
    EXPECT_EQ(count(kTransfer), 0);
    EXPECT_FALSE(ui.exists("HFBleTransferView"));
    EXPECT_EQ(shown()[1], "13900139001");
    EXPECT_EQ(nav->topViewController(), form);
}

TEST_F(LockHandoverScreenTest, TheHandOverSendsTheTenParametersAndReturnsToTheDeviceList) {
    open();
    lookUp("WO260000001");
    int told = 0;
    // The shared pointer only identifies the observer. It is declared after told, which the
    // callback refers to, and so is destroyed before it.
    auto observer = std::make_shared<int>();
    platform::NotificationCenter::defaultCenter().addObserver(observer, kBackLockerListViewNotification,
                                                              [&](const platform::Notification&) { ++told; });
    confirm();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ASSERT_TRUE(ui.waitFor("移交成功")) << ui.dump();
    // The whole form is compared, so a missing or an extra parameter fails too. The work-order
    // number goes out as rcv_house_id, the operator as its code and not its name, and user_id is
    // the sender, 7, not the receiver.
    const lockservice::Form expected = {{"access_token", SaveUserDataHelp::readUserText("token").value()},
                                        {"lock_id", "3"},
                                        {"mobile", "13900139001"},
                                        {"rcv_house_id", "WO260000001"},
                                        {"operator_code", "OP01"},
                                        {"house_code", "HC-0101"},
                                        {"region_code", "310115"},
                                        {"address", "张江路88号"},
                                        {"room_code", "R-01"},
                                        {"house_id", "H-01"},
                                        {"phone_sn", "SN"},
                                        {"user_id", "7"}};
    EXPECT_EQ(lastForms[kTransfer], expected);
    // While the success alert is open the list has not been told yet; its button posts the
    // notification and leads back.
    EXPECT_EQ(told, 0);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(nav->topViewController(), list);
    // The root and the device list remain. The lock's screen, the guide and the form are all gone
    // from the stack.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // The last check asks the service's own table: lock 3 now belongs to the user whose phone
    // number was sent.
    EXPECT_EQ(service.withDatabase([](SQLite::Database& db) {
        return db.execAndGet("SELECT owner FROM locks WHERE lock_id = 3").getInt64();
    }),
              11);
}

// Once the service has taken the hand-over, the lock is not the user's: the phone forgets it (his list's
// row, the first-used mark, its kept opening command) and keeps his others.
TEST_F(LockHandoverScreenTest, ThePhoneForgetsTheLockHandedOverAndOnlyIt) {
    // Lock 3 is first in the list and so the first-used one, which gives it a trace in each of the
    // three tables. Lock 4 is there to show what must stay; it does not inherit the first-used
    // mark.
    keptOnThePhone({"3", "4"});
    open();
    lookUp("WO260000001");
    confirm();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ASSERT_TRUE(ui.waitFor("移交成功")) << ui.dump();
    EXPECT_EQ(onThePhone(), "list 4, first-used none, commands 4");
}

TEST_F(LockHandoverScreenTest, WithoutARegionChoiceTheStoredCodeIsSent) {
    open();
    ASSERT_TRUE(ui.type("mobileField", "13900139001")) << ui.error();
    ASSERT_TRUE(ui.type("mobileAgainField", "13900139001")) << ui.error();
    // The panel is preselected from the stored code, and leaves the row empty until it is used.
    ASSERT_TRUE(ui.tap("地区信息:")) << ui.error();
    ui.wait(0.5);
    // The stored 110108 appears as its three names on the wheels. Showing them is not a choice, so
    // the row stays empty.
    EXPECT_NE(ui.dump().find("picker addressPickerView: 北京市 | 市辖区 | 海淀区"), std::string::npos)
        << ui.dump();
    EXPECT_EQ(field(8)->text(), "");
    ASSERT_TRUE(ui.tap("mobileField")) << ui.error();  // editing hides the panel
    ui.wait(0.5);
    EXPECT_FALSE(form->pickerView->superview());
    confirm();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ASSERT_TRUE(ui.waitFor("移交成功")) << ui.dump();
    // The stored code is sent although the user never saw it in the row. With no work order and no
    // operator, the other two values are empty.
    EXPECT_EQ(lastForms[kTransfer]["region_code"], "110108");
    EXPECT_EQ(lastForms[kTransfer]["operator_code"], "");
    EXPECT_EQ(lastForms[kTransfer]["rcv_house_id"], "");
}

TEST_F(LockHandoverScreenTest, TheRegionPanelWritesTheRowAndTheCode) {
    open();
    ASSERT_TRUE(ui.pickRow("地区信息:")) << ui.error();
    ui.wait(0.5);
    // Choosing a province moves city and district to their first entries: 上海市 gives 市辖区 and 黄浦区,
    // code 310101. Row and code follow at once, before sureBtn is pressed.
    ASSERT_TRUE(ui.choose("上海市")) << ui.error();
    EXPECT_EQ(field(8)->text(), "上海市市辖区黄浦区");
    EXPECT_EQ(form->regionCode, "310101");
    ASSERT_TRUE(ui.choose("浦东新区")) << ui.error();
    ASSERT_TRUE(ui.tap("sureBtn")) << ui.error();
    ui.wait(0.5);
    EXPECT_FALSE(form->pickerView->superview());
    EXPECT_EQ(field(8)->text(), "上海市市辖区浦东新区");
    EXPECT_EQ(form->regionCode, "310115");
}

TEST_F(LockHandoverScreenTest, ARefusedHandOverKeepsTheForm) {
    // Gives lock 3 to user 11 on the service while the phone still takes 7 for the owner, so the
    // refusal comes from the service and not from the form's checks.
    service.seed({{"locks", {{{"lock_id", "3"}, {"address", "10.1.2.5"}, {"kind", 1}, {"owner", "11"}}}}});
    open();
    lookUp("WO260000001");
    confirm();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ASSERT_TRUE(ui.waitFor("只有门锁的所有者可以移交门锁")) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    // After a refusal the form stays on top with its contents, so the user can try again without a
    // new look-up.
    EXPECT_EQ(nav->topViewController(), form);
    EXPECT_EQ(shown()[1], "13900139001");
}

TEST_F(LockHandoverScreenTest, ARefusedHandOverLeavesThePhonesLocksAsTheyWere) {
    service.seed({{"locks", {{{"lock_id", "3"}, {"address", "10.1.2.5"}, {"kind", 1}, {"owner", "11"}}}}});
    keptOnThePhone({"3", "4"});
    // Taken before the form opens and compared as a whole, so a change in any of the three tables
    // shows.
    const auto before = onThePhone();
    open();
    lookUp("WO260000001");
    confirm();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ASSERT_TRUE(ui.waitFor("只有门锁的所有者可以移交门锁")) << ui.dump();
    EXPECT_EQ(onThePhone(), before);
}

// Pushed inside the lock's tab screen, the form still ends on the device list of the outer stack.
TEST_F(LockHandoverScreenTest, FromInsideTheLocksTabsTheDeviceListComesBackOnTop) {
    list = ViewController::create<HFBaseViewController>();
    nav = HFBaseNavigationController::create(ViewController::create<HFBaseViewController>());
    show(nav);
    nav->push(list, false);
    // Two stacks are nested here: the tabs lie on the outer one and the form on the inner one.
    // Popping the inner stack alone could not bring back the list, which is in the outer one.
    auto tabs = TabBarController::create();
    auto inner = HFBaseNavigationController::create(ViewController::create<HFBaseViewController>());
    tabs->setViewControllers({inner});
    nav->push(tabs, false);
    inner->push(ScreenMakers::make("HFTurnBleLockOverViewController"), false);
    ui.settle();
    form = std::dynamic_pointer_cast<HFTurnBleLockOverViewController>(inner->topViewController());
    ASSERT_TRUE(form);
    lookUp("WO260000001");
    confirm();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ASSERT_TRUE(ui.waitFor("移交成功")) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), list);
}
