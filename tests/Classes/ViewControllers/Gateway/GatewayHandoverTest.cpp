// The gateway hand-over through the driver against the lock service emulator in process: the guide
// page handing the details record on, the nine rows and their work-order fill, the checks, the
// pop-up, the hand-over's nine parameters with the region of each source, the return to the device
// list with the gateway moved, the refusals and a form without a details record.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Gateway/GatewayScreens.h"
#include "Classes/ViewControllers/Gateway/HFTurnGatewayOverViewController.h"
#include "tests/Classes/ViewControllers/LockSettings/HandoverTestSupport.h"
#include "tests/support/RegionFixture.h"

namespace {

using namespace platform::ui;
using lockservice::Json;

// The request paths that count(), canned and lastForms are keyed by. A path must match the request
// exactly, or a count of 0 would pass for the wrong reason.
constexpr const char* kHandoverLookUp = "work/view.do";
constexpr const char* kGatewayTransfer = "node/transfer.do";
constexpr const char* kOperators = "common/dic/operator_list.do";

// Takes the fields by value, so the number is added to a copy and the seed below can be written as
// nested literals.
Json handoverWorkOrder(const char* number, Json fields) {
    fields["send_no"] = number;
    return fields;
}

// The owner (7, 13800138000) of gateway 1; the receiver (11, 13900139001).
const Json kHandoverSeed = {
    {"users",
     {{{"user_id", "7"}, {"account", "owner"}, {"password", "pw-owner"}, {"mobile", "13800138000"}},
      {{"user_id", "11"}, {"account", "13900139001"}, {"mobile", "13900139001"}}}},
    {"gateways",
     {{{"node_id", "1"},
       {"node_no", "10.9.0.1"},
       {"owner", "7"},
       {"remark_name", "客厅网关"},
       {"region_code", "110108"}}}},
    {"operators", {{{"code", "OP01"}, {"name", "安居运营"}}, {{"code", "OP02"}, {"name", "乐居公寓"}}}},
    {"work_orders",
     {handoverWorkOrder("WO260000001", {{"transfer_user_mobile", "13900139001"},
                                        {"operator_code", "OP01"},
                                        {"house_code", "HC-0101"},
                                        {"house_id", "H-01"},
                                        {"region_code", "310115"},
                                        {"order_address", "张江路88号"}}),
      handoverWorkOrder("WO260000002", {{"operator_code", "OP09"}}),
      handoverWorkOrder("WO260000003", {{"transfer_user_mobile", "13900139001"}, {"operator_code", "OP02"}}),
      handoverWorkOrder("WO260000004", {{"operator_code", ""}})}}};

using Texts = std::vector<std::string>;

// Every test calls open() itself, because some must change a reply, the stored region or the
// details record before the form is built.
class GatewayHandoverTest : public handover_test::HandoverFormTest<HFTurnGatewayOverViewController> {
  protected:
    // The base is set up first. The stored region 110108 differs from the 310115 of work order
    // WO260000001, so a test can tell which of the two was sent.
    void SetUp() override {
        HandoverFormTest::SetUp();
        regions = std::make_unique<testing_support::RegionFixture>();
        service.seed(kHandoverSeed);
        registerGatewayScreens();
        signIn("owner", "7");
        SaveUserDataHelp::saveUserMessage("110108", "regionCode");
    }
    // The base goes down first, so the region data outlives whatever the base still tears down.
    void TearDown() override {
        HandoverFormTest::TearDown();
        regions.reset();
    }
    // The guide page over the details above the device list, then the form by the guide's button.
    void open(Json options = {{"dataModel", {{"node_id", "1"}, {"remark_name", "客厅网关"}}}}) {
        // The finished stack is root, list, a blank page in place of the details, guide, form. The
        // extra root under the list matters: a hand-over that popped all the way down would end on
        // the root and not on the list, and the test would notice.
        list = ViewController::create<HFBaseViewController>();
        nav = HFBaseNavigationController::create(ViewController::create<HFBaseViewController>());
        nav->setNavigationBarHidden(true);
        show(nav);
        nav->push(list, false);
        nav->push(ViewController::create<HFBaseViewController>(), false);
        // This push is animated, so the page has to settle before its button can be tapped.
        nav->push(ScreenMakers::make("HFGuideToTurnGatewayViewController", options), true);
        ui.settle();
        ASSERT_TRUE(ui.tap("changeBtn")) << ui.error();
        ui.settle();
        // The cast gives null when the button opened some other screen. The ASSERT macros return
        // from the function they stand in, so this helper has to stay void.
        form = std::dynamic_pointer_cast<HFTurnGatewayOverViewController>(nav->topViewController());
        ASSERT_TRUE(form);
    }
    // Only for a form whose fields pass the checks. Otherwise no pop-up opens and the tap on its
    // button fails the test.
    void confirmInPopUp() {
        confirm();
        ASSERT_TRUE(ui.tap("确定")) << ui.error();
        ui.settle();
    }
    // Puts the same number in both fields, so the check for equal entries passes. On a form that
    // already has entries, clear both fields first, as the refusal test does.
    void typeMobiles(const char* mobile) {
        ASSERT_TRUE(ui.type("mobileField", mobile)) << ui.error();
        ASSERT_TRUE(ui.type("mobileAgainField", mobile)) << ui.error();
    }
    // Reads the owner from the emulator's own table, so the result does not depend on what the
    // screen shows.
    std::int64_t ownerOfGateway1() {
        return service.withDatabase([](SQLite::Database& db) {
            return db.execAndGet("SELECT owner FROM gateways WHERE node_id = 1").getInt64();
        });
    }

    // Held by pointer so that TearDown can drop it at a chosen moment, after the base.
    std::unique_ptr<testing_support::RegionFixture> regions;
};

}  // namespace

// Checks the untouched form: the record passed through the guide page, nine empty rows, and the
// two house rows found at positions 4 and 5 by their titles.
TEST_F(GatewayHandoverTest, TheGuidePageHandsTheRecordToANineRowForm) {
    open();
    ASSERT_TRUE(form->dataModel);
    EXPECT_EQ(form->dataModel->node_id, "1");
    EXPECT_EQ(shown(), Texts(9, ""));
    EXPECT_EQ(form->arrayCellContent.size(), 9u);
    EXPECT_EQ(form->indexOf("房屋编号:"), 4);
    EXPECT_EQ(form->indexOf("房源编码:"), 5);
    EXPECT_EQ(form->indexOf("房间编号:"), -1);
    // Opening the form asks for the operators once. Both seeded operators arrive, before any work
    // order is typed.
    EXPECT_EQ(count(kOperators), 1);
    EXPECT_EQ(lastForms[kOperators]["type"], "0");
    EXPECT_EQ(form->arrayProvider.size(), 2u);
    EXPECT_NE(ui.dump().find("移交网关"), std::string::npos);
}

TEST_F(GatewayHandoverTest, AFailedOperatorListShowsTheStandardAlert) {
    // Set before open(), because the form asks for the operator list as it opens.
    canned[kOperators] = {{"rlt_code", "SY0001"}, {"rlt_msg", "系统繁忙"}};
    open();
    EXPECT_EQ(ui.alertText(), alert("系统繁忙"));
    EXPECT_TRUE(form->arrayProvider.empty());
}

// "WO26000000" has ten characters and sends nothing. The added "1" completes WO260000001, the
// eleventh character, and sends the one look-up.
TEST_F(GatewayHandoverTest, TheLookUpGoesOnceAtTheEleventhCharacter) {
    open();
    lookUp("WO26000000");
    EXPECT_EQ(count(kHandoverLookUp), 0);
    lookUp("1");
    EXPECT_EQ(count(kHandoverLookUp), 1);
    EXPECT_EQ(lastForms[kHandoverLookUp]["send_no"], "WO260000001");
    form->workNum->becomeFirstResponder();
    // Inserting at offset 11 would make a twelfth character. The field refuses the edit, so no
    // second look-up goes out.
    EXPECT_FALSE(form->workNum->replace({11, 0}, "9"));
    EXPECT_EQ(count(kHandoverLookUp), 1);
}

// Each number replaces the last, whose fill the edit empties first.
TEST_F(GatewayHandoverTest, TheWorkOrdersFillTheFormAndLockItByTheirOperator) {
    open();
    struct Case {
        const char* number;
        // The expected texts from top to bottom: work order, mobile, mobile again, operator name,
        // house_id, house_code, a row no order here fills, region name, address. The order's one
        // phone number fills both mobile rows.
        Texts rows;
        // nullptr means the form must hold no region code at all.
        const char* regionCode;
        bool locked;  // the house fields closed and the drop-down gone
    };
    // The order of the cases counts. WO260000002 follows a full, locked form, so its empty rows,
    // missing region code and open house fields show that the earlier fill and lock were undone. A
    // listed operator locks the form: OP01 and OP02 do, while OP09 and an empty code give "个人" and
    // leave it open.
    const Case cases[] = {
        {"WO260000001",
         {"WO260000001", "13900139001", "13900139001", "安居运营", "H-01", "HC-0101", "",
          "上海市市辖区浦东新区", "张江路88号"},
         "310115",
         true},
        // No phone, an operator nobody lists.
        {"WO260000002", {"WO260000002", "", "", "个人", "", "", "", "", ""}, nullptr, false},
        {"WO260000003",
         {"WO260000003", "13900139001", "13900139001", "乐居公寓", "", "", "", "", ""},
         nullptr,
         true},
        {"WO260000004", {"WO260000004", "", "", "个人", "", "", "", "", ""}, nullptr, false},
    };
    for (const auto& c : cases) {
        form->workNum->becomeFirstResponder();
        // Replaces the whole text in one edit, as a paste would. The range is counted in UTF-16
        // units; on the first pass it is {0, 0}.
        ASSERT_TRUE(form->workNum->replace({0, utf16Length(form->workNum->text())}, c.number));
        ui.settle();
        EXPECT_EQ(shown(), c.rows) << c.number;
        // A std::string must not be built from a null pointer, so nullptr is turned into an empty
        // optional before the comparison.
        EXPECT_EQ(form->regionCode, c.regionCode ? std::optional<std::string>(c.regionCode) : std::nullopt)
            << c.number;
        EXPECT_EQ(field(4)->isEnabled(), !c.locked) << c.number;
        EXPECT_EQ(field(5)->isEnabled(), !c.locked) << c.number;
        // The operator row takes no typing whether the form is locked or not. When unlocked, it is
        // the drop-down that remains.
        EXPECT_FALSE(field(3)->isEnabled()) << c.number;
        EXPECT_EQ(ui.exists("downPullBtn"), !c.locked) << c.number;
    }
}

TEST_F(GatewayHandoverTest, TheNextEditAfterALookUpEmptiesTheNineRowsOnScreen) {
    open();
    // The steps are in the shared support; 9 is the number of rows this form has.
    expectTheNextEditEmptiesTheForm(9);
}

// Walks one form through the checks in turn: empty, unequal in the last digit, then equal. The
// prompt is emptied both by typing and by merely tapping into a field.
TEST_F(GatewayHandoverTest, TheChecksInThePromptLabelAndTheCancel) {
    open();
    confirm();
    EXPECT_EQ(form->promptLabel->text(), "手机号码输入不能为空");
    ASSERT_TRUE(ui.type("mobileField", "13900139001")) << ui.error();
    EXPECT_EQ(form->promptLabel->text(), "");
    ASSERT_TRUE(ui.type("mobileAgainField", "13900139002")) << ui.error();
    confirm();
    EXPECT_EQ(form->promptLabel->text(), "两次输入不一致，请确认");
    ASSERT_TRUE(ui.tap("mobileField")) << ui.error();
    EXPECT_EQ(form->promptLabel->text(), "");
    // Only the second entry was wrong, so the first stays and both now read 13900139001.
    ASSERT_TRUE(ui.clear("mobileAgainField")) << ui.error();
    ASSERT_TRUE(ui.type("mobileAgainField", "13900139001")) << ui.error();
    confirm();
    EXPECT_EQ(ui.find<Label>("tips")->text(), "确认移交网关给用户");
    EXPECT_EQ(ui.find<Label>("phoneNum")->text(), "13900139001");
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ui.wait(1);
    // Cancelling must neither send the request nor leave the form.
    EXPECT_EQ(count(kGatewayTransfer), 0);
    EXPECT_EQ(nav->topViewController(), form);
}

TEST_F(GatewayHandoverTest, TheHandOverSendsNineParametersAndTheDeviceListComesBack) {
    open();
    lookUp("WO260000001");
    // The counter is set up before the hand-over, so a notification posted too early would be
    // counted too.
    auto told = countPosts(kBackLockerListViewNotification);
    confirmInPopUp();
    ASSERT_TRUE(ui.waitFor("移交成功")) << ui.dump();
    // The whole form is compared, so an unexpected key fails as well as a missing one. Besides the
    // nine parameters it holds access_token and user_id. The work order number travels as
    // rcv_house_id, and the order's region 310115 wins over the stored 110108.
    const lockservice::Form expected = {{"access_token", SaveUserDataHelp::readUserText("token").value()},
                                        {"node_id", "1"},
                                        {"mobile", "13900139001"},
                                        {"rcv_house_id", "WO260000001"},
                                        {"operator_code", "OP01"},
                                        {"house_code", "HC-0101"},
                                        {"region_code", "310115"},
                                        {"address", "张江路88号"},
                                        {"house_id", "H-01"},
                                        {"phone_sn", "SN"},
                                        {"user_id", "7"}};
    EXPECT_EQ(lastForms[kGatewayTransfer], expected);
    // The success alert alone changes nothing; the notification and the return to the list wait
    // until it is dismissed.
    EXPECT_EQ(*told, 0);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(*told, 1);
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_EQ(ownerOfGateway1(), 11);
    // info is a column of JSON text. The hand-over replaces the region and adds the house, while
    // the remark name from the seed must survive.
    const auto info = service.withDatabase([](SQLite::Database& db) {
        return Json::parse(db.execAndGet("SELECT info FROM gateways WHERE node_id = 1").getString());
    });
    EXPECT_EQ(info.value("house_id", ""), "H-01");
    EXPECT_EQ(info.value("region_code", ""), "310115");
    EXPECT_EQ(info.value("remark_name", ""), "客厅网关");
}

// No work order is used here, so the region can come only from the wheel or the store. With both
// present the wheel wins: 310101 is sent although 110108 is stored.
TEST_F(GatewayHandoverTest, TheRegionSentComesFromTheWheelOrTheStore) {
    struct Case {
        const char* chosen;  // on the wheel, or none
        const char* stored;  // "regionCode", or none
        const char* sent;
    };
    const Case cases[] = {
        {"上海市", "110108", "310101"}, {nullptr, "110108", "110108"}, {nullptr, nullptr, ""}};
    for (const auto& c : cases) {
        // SetUp has stored a region already, so the case without one must remove it.
        if (c.stored)
            SaveUserDataHelp::saveUserMessage(c.stored, "regionCode");
        else
            SaveUserDataHelp::removeUser("regionCode");
        // The previous pass gave the gateway to user 11. Without this seed user 7 would no longer
        // own it, and the next hand-over would not start from the same state.
        service.seed({{"gateways", {{{"node_id", "1"}, {"node_no", "10.9.0.1"}, {"owner", "7"}}}}});
        open();
        typeMobiles("13900139001");
        if (c.chosen) {
            ASSERT_TRUE(ui.pickRow("地区信息:")) << ui.error();
            ui.wait(0.5);
            // Only the province is chosen; city and district stay on the first entries under it,
            // which gives 黄浦区 and the code 310101.
            ASSERT_TRUE(ui.choose(c.chosen)) << ui.error();
            ASSERT_TRUE(ui.tap("sureBtn")) << ui.error();
            ui.wait(0.5);
            EXPECT_EQ(field(7)->text(), "上海市市辖区黄浦区");
        }
        confirmInPopUp();
        ASSERT_TRUE(ui.waitFor("移交成功")) << ui.dump();
        EXPECT_EQ(lastForms[kGatewayTransfer]["region_code"], c.sent) << (c.chosen ? c.chosen : "-");
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
    }
}

// The first number is the sender's own, the second belongs to no seeded user. The service refuses
// both, after the form's own checks have passed.
TEST_F(GatewayHandoverTest, ARefusedHandOverKeepsTheEntries) {
    const std::pair<const char*, const char*> cases[] = {{"13800138000", "不能移交给自己"},
                                                         {"13700137000", "该用户不存在"}};
    open();
    for (const auto& [mobile, refusal] : cases) {
        // The entries stay after a refusal, so the second pass would otherwise type behind the
        // first number.
        ASSERT_TRUE(ui.clear("mobileField")) << ui.error();
        ASSERT_TRUE(ui.clear("mobileAgainField")) << ui.error();
        typeMobiles(mobile);
        confirmInPopUp();
        ASSERT_TRUE(ui.waitFor(refusal)) << ui.dump();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        EXPECT_EQ(nav->topViewController(), form);
        EXPECT_EQ(shown()[1], mobile);
        // User 7 still owns the gateway in the emulator's table, so the refusal left no partial
        // change.
        EXPECT_EQ(ownerOfGateway1(), 7);
    }
}

TEST_F(GatewayHandoverTest, WithoutADetailsRecordNothingIsSent) {
    // An empty options object leaves the form without a gateway to name in the request.
    open(Json::object());
    typeMobiles("13900139001");
    // Plain confirm(), because the missing record is reported in an alert before any pop-up opens.
    confirm();
    EXPECT_EQ(ui.alertText(), alert("输入不能为空"));
    EXPECT_FALSE(ui.exists("HFBleTransferView"));
    EXPECT_EQ(count(kGatewayTransfer), 0);
}
