// The gateway details through the driver against the lock service emulator in process, over a small
// region table: the rows a details reply fills, the row-0 image and the region name as tables, a reply
// without a number, the save with what it keeps, sends and stores, its refusals, the delete pop-up,
// the deletion, its refusal and a deletion nobody answered, and the records handed to the Wi-Fi list
// and the hand-over.
#include <gtest/gtest.h>

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/ViewControllers/Gateway/GatewayScreens.h"
#include "Classes/ViewControllers/Gateway/HFGatewayDetailsViewController.h"
#include "Classes/ViewControllers/LockSettings/HFTurnOverFormViewController.h"
#include "Platform/Services/StatisticsClient.h"
#include "tests/support/RegionFixture.h"
#include "tests/support/ServiceScreenTest.h"

namespace {

using namespace platform::ui;
using lockservice::Json;

constexpr const char* kDetails = "HFGatewayDetailsViewController";

Json gatewayRow(const char* id, const char* owner, Json fields) {
    fields["node_id"] = id;
    fields["node_no"] = std::string("10.9.0.") + id;
    fields["owner"] = owner;
    return fields;
}

// The owner (7) of gateways 1, 3 to 7; the other user (9) of gateway 2.
const Json kGatewaySeed = {
    {"users",
     {{{"user_id", "7"}, {"account", "owner"}, {"password", "pw-owner"}},
      {{"user_id", "9"}, {"account", "other"}, {"password", "pw-other"}}}},
    {"gateways",
     {gatewayRow("1", "7",
                 {{"remark_name", "客厅网关"},
                  {"region_code", "110108"},
                  {"address", "中关村大街1号"},
                  {"comu_status", "00"},
                  {"wifi_rssi", "2"}}),
      gatewayRow("2", "9", {{"remark_name", "邻居网关"}, {"region_code", "110108"}, {"address", "别处"}}),
      gatewayRow("3", "7", {{"comu_status", "01"}, {"wifi_rssi", "2"}, {"region_code", "130104"}}),
      gatewayRow("4", "7", {{"comu_status", "00"}, {"wifi_rssi", "-1"}}),
      gatewayRow("5", "7", {{"comu_status", "00"}, {"wifi_rssi", "../x"}, {"region_code", "310101"}})}}};

class GatewayDetailsTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        regions = std::make_unique<testing_support::RegionFixture>();
        service.seed(kGatewaySeed);
        registerGatewayScreens();
        for (const char* page : {"HFGatewayWIFIListViewCtr", "HFGuideToTurnGatewayViewController"}) {
            ScreenMakers::registerMaker(page, [this, page = std::string(page)](const Json& options) {
                opened.emplace_back(page, options);
                return ViewController::create<HFBaseViewController>();
            });
        }
        signIn("owner", "7");
        reloads = countPosts(kBackLockerListViewNotification);
    }
    void TearDown() override {
        nav.reset();
        ServiceScreenTest::TearDown();
        regions.reset();
    }
    // The details of the gateway pushed over a list screen, once its details have come (when any).
    std::shared_ptr<HFGatewayDetailsViewController> open(const std::string& gatewayId) {
        list = ViewController::create<HFBaseViewController>();
        nav = HFBaseNavigationController::create(list);
        nav->setNavigationBarHidden(true);
        show(nav);
        Json model = {{"node_id", gatewayId}, {"node_no", "10.9.0." + gatewayId}};
        nav->push(ScreenMakers::make(kDetails, {{"gatewayId", gatewayId}, {"model", model}}), false);
        ui.settle();
        auto screen = std::dynamic_pointer_cast<HFGatewayDetailsViewController>(nav->topViewController());
        EXPECT_TRUE(screen);
        if (screen) ui.waitUntil([&] { return screen->dataModel != nullptr; }, 5);
        return screen;
    }
    static std::string rowImage(HFGatewayDetailsViewController& screen) {
        auto cell =
            std::dynamic_pointer_cast<HFGatewayDetailsCommonCell>(screen.tableView->cellForRow({0, 0}));
        return cell && cell->arrowView->image ? cell->arrowView->image->name() : "(none)";
    }
    // The gateway's row as the service keeps it: {remark, region code, address}, or none.
    std::optional<std::vector<std::string>> onService(const char* id) {
        return service.withDatabase([&](SQLite::Database& db) -> std::optional<std::vector<std::string>> {
            SQLite::Statement q(db, "SELECT info FROM gateways WHERE node_id = ?");
            q.bind(1, id);
            if (!q.executeStep()) return std::nullopt;
            const auto info = Json::parse(q.getColumn(0).getString());
            return std::vector<std::string>{info.value("remark_name", ""), info.value("region_code", ""),
                                            info.value("address", "")};
        });
    }
    static std::string stored(const char* key) {
        return SaveUserDataHelp::readUserText(key).value_or("(absent)");
    }
    static bool recorded(const char* eventId) {
        const auto events = platform::StatisticsClient::shared().eventIds();
        return std::find(events.begin(), events.end(), eventId) != events.end();
    }
    std::string topClass() { return nav->topViewController()->className(); }
    // Taps "删除网关" and presses the pop-up's button.
    void answerDeletePopUp(const char* button) {
        ASSERT_TRUE(ui.pickRow("删除网关")) << ui.error();
        ui.settle();
        ASSERT_TRUE(ui.exists("HFDeleteGatewayView")) << ui.dump();
        ASSERT_TRUE(ui.tap(button)) << ui.error();
        // The button's tap ripple ends before the pop-up is torn down.
        ui.wait(1);
    }

    std::unique_ptr<testing_support::RegionFixture> regions;
    ViewControllerPtr list;
    std::shared_ptr<HFBaseNavigationController> nav;
    std::vector<std::pair<std::string, Json>> opened;
    std::shared_ptr<int> reloads;
};

}  // namespace

TEST_F(GatewayDetailsTest, TheDetailsFillTheRowsWithTheCurrentValuesAsTexts) {
    auto screen = open("1");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "网关详情");
    EXPECT_EQ(screen->gatewayId(), "1");
    ASSERT_TRUE(screen->model());
    EXPECT_EQ(screen->model()->node_no.value_or(""), "10.9.0.1");
    EXPECT_EQ(screen->arrayTextFieldContent,
              (std::array<std::string, 7>{"10.9.0.1", "客厅网关", "", "北京市市辖区海淀区", "中关村大街1号",
                                          "", ""}));
    EXPECT_EQ(screen->remarkNameTextField->text(), "客厅网关");
    EXPECT_EQ(screen->regionTextField->text(), "北京市市辖区海淀区");
    EXPECT_EQ(screen->addressTextField->text(), "中关村大街1号");
    EXPECT_EQ(screen->editing.regionCode.value_or("(absent)"), "110108");
    EXPECT_EQ(rowImage(*screen), "TTV_dev_list_wifi_2");
    EXPECT_TRUE(ui.exists("10.9.0.1"));
    EXPECT_FALSE(screen->remarkNameTextField->isEnabled() && screen->regionTextField->isEnabled());
}

TEST_F(GatewayDetailsTest, TheRowZeroImageAndTheRegionNameFollowTheDetails) {
    struct Case {
        const char* gatewayId;
        const char* image;
        const char* region;
    };
    const Case cases[] = {
        {"1", "TTV_dev_list_wifi_2", "北京市市辖区海淀区"},  // a municipality with its district
        {"3", "TTV_dev_list_wifi_offline", "河北省"},        // offline; a city first in its list
        {"4", "TTV_dev_list_wifi_0", ""},                    // no reading; no region code
        {"5", "TTV_dev_list_wifi_0", "上海市市辖区黄浦区"},  // a reading that is no level
        {"2", "TTV_dev_list_wifi_3", ""},                    // a stranger's: no details
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gatewayId);
        auto screen = open(c.gatewayId);
        ASSERT_TRUE(screen);
        EXPECT_EQ(rowImage(*screen), c.image);
        EXPECT_EQ(screen->regionTextField->text(), c.region);
        nav.reset();
        ui.settle();
    }
}

TEST_F(GatewayDetailsTest, AReplyWithoutANodeNumberChangesNothing) {
    auto screen = open("4");
    ASSERT_TRUE(screen);
    const auto before = screen->arrayTextFieldContent;
    screen->showGatewayDetail(Json{
        {"rlt_code", "KX0000"},
        {"data",
         {{"remark_name", "别名"}, {"region_code", "110108"}, {"comu_status", "01"}, {"address", "别处"}}}});
    EXPECT_EQ(screen->arrayTextFieldContent, before);
    EXPECT_EQ(screen->remarkNameTextField->text(), "");
    EXPECT_EQ(rowImage(*screen), "TTV_dev_list_wifi_0");
    EXPECT_FALSE(screen->editing.regionCode);
}

TEST_F(GatewayDetailsTest, ARegionChangeAloneKeepsTheRemarkAndAddressAndStoresOnceDismissed) {
    SaveUserDataHelp::saveUserMessage("110108", "regionCode");
    auto screen = open("1");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui.pickRow("地区信息:")) << ui.error();
    ui.wait(0.5);
    EXPECT_TRUE(recorded("060404"));
    ASSERT_TRUE(ui.choose("河北省")) << ui.error();
    EXPECT_EQ(screen->regionTextField->text(), "河北省石家庄市长安区");
    ASSERT_TRUE(ui.tap("sureBtnForPV")) << ui.error();
    ui.wait(0.5);
    ASSERT_TRUE(ui.tap("saveButton")) << ui.error();
    ASSERT_TRUE(ui.waitFor("修改成功", 5)) << ui.dump();
    EXPECT_EQ(onService("1"), (std::vector<std::string>{"客厅网关", "130102", "中关村大街1号"}));
    // Nothing is stored, posted or popped until the dialog goes.
    EXPECT_EQ(stored("regionCode"), "110108");
    EXPECT_EQ(*reloads, 0);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(stored("regionCode"), "130102");
    EXPECT_EQ(stored("regionAddress"), "河北省石家庄市长安区");
    EXPECT_EQ(stored("detailAddress"), "中关村大街1号");
    EXPECT_EQ(*reloads, 1);
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(GatewayDetailsTest, ANewRemarkShowsInTheListAndAnEmptiedAddressIsSentEmpty) {
    auto screen = open("1");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui.clear("remarkNameTextField")) << ui.error();
    ASSERT_TRUE(ui.type("remarkNameTextField", "书房网关")) << ui.error();
    ASSERT_TRUE(ui.clear("addressTextField")) << ui.error();
    EXPECT_TRUE(recorded("060404"));
    ASSERT_TRUE(ui.tap("saveButton")) << ui.error();
    ASSERT_TRUE(ui.waitFor("修改成功", 5)) << ui.dump();
    EXPECT_EQ(onService("1"), (std::vector<std::string>{"书房网关", "110108", ""}));
    const auto rows = service.call("node/list.do", {{"access_token", stored("token")},
                                                    {"phone_sn", "SN"},
                                                    {"current_page", "1"},
                                                    {"page_size", "10"}})["data"]["rows"];
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].value("remark_name", ""), "书房网关");
}

// Another phone of the account renames the gateway while its details show the old name. A save of the
// address alone must not put the old name back, nor say "修改成功" over the new one: the screen tells
// that the gateway changed elsewhere and shows the service's values, and the next save keeps both.
TEST_F(GatewayDetailsTest, ASaveNeverPutsBackWhatAnotherPhoneChanged) {
    auto screen = open("1");
    ASSERT_TRUE(screen);
    ASSERT_EQ(otherPhoneCall("owner", "node/edit.do",
                             {{"node_id", "1"},
                              {"op_type", "1"},
                              {"remark_name", "书房网关"},
                              {"region_code", "110108"},
                              {"address", "中关村大街1号"}})["rlt_code"],
              "KX0000");
    expectHeldBack("addressTextField", "中关村大街2号", "saveButton");
    EXPECT_EQ(count("node/edit.do"), 0);
    EXPECT_EQ(onService("1"), (std::vector<std::string>{"书房网关", "110108", "中关村大街1号"}));
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->remarkNameTextField->text(), "书房网关");
    EXPECT_EQ(screen->addressTextField->text(), "中关村大街1号");
    retype("addressTextField", "中关村大街2号");
    ASSERT_TRUE(ui.tap("saveButton")) << ui.error();
    ASSERT_TRUE(ui.waitFor("修改成功", 5)) << ui.dump();
    EXPECT_EQ(onService("1"), (std::vector<std::string>{"书房网关", "110108", "中关村大街2号"}));
}

// A save's read asked while another request of its address is out (the list behind reading the gateway
// with other fields) is not sent then, as no second request of an address is: it goes once that one has
// ended, and so does the save, rather than nothing at all.
TEST_F(GatewayDetailsTest, ASaveWhoseReadMetAnotherRequestOfItsAddressStillGoes) {
    auto screen = open("1");
    ASSERT_TRUE(screen);
    hold("node/view.do");
    bool otherAnswered = false;
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        std::string(kBase) + "node/view.do", {{"node_id", "3"}},
        [&](platform::Result<nlohmann::json>) { otherAnswered = true; }, nullptr);
    retype("addressTextField", "中关村大街2号");
    ASSERT_TRUE(ui.tap("saveButton")) << ui.error();
    ui.settle();
    EXPECT_EQ(count("node/edit.do"), 0);
    release("node/view.do");
    ASSERT_TRUE(ui.waitFor("修改成功", 5)) << ui.dump();
    EXPECT_TRUE(otherAnswered);
    EXPECT_EQ(onService("1"), (std::vector<std::string>{"客厅网关", "110108", "中关村大街2号"}));
}

TEST_F(GatewayDetailsTest, RefusedSavesShowTheirAlertAndTheScreenStays) {
    // The service refuses the save: its message, the row kept.
    canned["node/edit.do"] = {{"rlt_code", "ST0003"}, {"rlt_msg", "无权操作该网关"}};
    auto screen = open("1");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui.type("remarkNameTextField", "我的")) << ui.error();
    ASSERT_TRUE(ui.tap("saveButton")) << ui.error();
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 5));
    EXPECT_EQ(ui.alertText(), alert("无权操作该网关"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(onService("1"), (std::vector<std::string>{"客厅网关", "110108", "中关村大街1号"}));
    EXPECT_EQ(stored("regionCode"), "(absent)");
    EXPECT_EQ(*reloads, 0);
    canned.clear();
    nav.reset();
    ui.settle();

    // Without a gateway id, or without a token: nothing is sent.
    for (bool withToken : {true, false}) {
        SCOPED_TRACE(withToken);
        if (!withToken) SaveUserDataHelp::removeUser("token");
        auto shown = open(withToken ? "" : "1");
        ASSERT_TRUE(shown);
        ASSERT_TRUE(ui.tap("saveButton")) << ui.error();
        ui.settle();
        EXPECT_EQ(ui.alertText(), alert("输入不能为空"));
        ASSERT_TRUE(ui.pressAlert("确定"));
        EXPECT_EQ(nav->topViewController(), shown);
        nav.reset();
        ui.settle();
    }
    EXPECT_EQ(onService("1"), (std::vector<std::string>{"客厅网关", "110108", "中关村大街1号"}));
}

// Details that were not read leave the fields empty: a save would send them, with the lock's region
// stored on the phone, onto the gateway. It takes no tap until the details have come.
TEST_F(GatewayDetailsTest, WithoutItsDetailsTheGatewayTakesNoSave) {
    SaveUserDataHelp::saveUserMessage("310101", "regionCode");  // the current lock's
    struct Case {
        const char* what;
        const char* gateway;
        std::optional<Json> reply;  // none: the service's own
    };
    const Case cases[] = {
        {"a stranger's gateway, refused", "2", std::nullopt},
        {"details that are a list", "1",
         Json{{"rlt_code", "KX0000"}, {"data", Json::array({{{"node_no", "x"}}})}}},
        {"no details", "1", Json{{"rlt_code", "KX0000"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        canned.clear();
        if (c.reply) canned["node/view.do"] = *c.reply;
        auto screen = open(c.gateway);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->remarkNameTextField->text(), "");
        EXPECT_FALSE(ui.tap("saveButton"));
        ui.settle();
        EXPECT_EQ(count("node/edit.do"), 0);
        nav.reset();
        ui.settle();
    }
    EXPECT_EQ(onService("1"), (std::vector<std::string>{"客厅网关", "110108", "中关村大街1号"}));
    EXPECT_EQ(onService("2"), (std::vector<std::string>{"邻居网关", "110108", "别处"}));
}

TEST_F(GatewayDetailsTest, CancellingTheDeletePopUpSendsNothing) {
    auto screen = open("1");
    ASSERT_TRUE(screen);
    answerDeletePopUp("cancelButton");
    EXPECT_TRUE(recorded("060405"));
    EXPECT_FALSE(ui.exists("HFDeleteGatewayView"));
    EXPECT_TRUE(ui.alertText().empty());
    EXPECT_TRUE(onService("1"));
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(GatewayDetailsTest, ADeletionPopsThenPostsAndTheGatewayLeavesTheList) {
    auto screen = open("1");
    ASSERT_TRUE(screen);
    answerDeletePopUp("ensureButton");
    ASSERT_TRUE(ui.waitFor("删除成功", 5)) << ui.dump();
    EXPECT_FALSE(onService("1"));
    EXPECT_EQ(*reloads, 0);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_EQ(*reloads, 1);
    const auto rows = service.call("node/list.do", {{"access_token", stored("token")},
                                                    {"phone_sn", "SN"},
                                                    {"current_page", "1"},
                                                    {"page_size", "10"}})["data"]["rows"];
    for (const auto& row : rows) EXPECT_NE(row.value("node_id", ""), "1");
}

TEST_F(GatewayDetailsTest, ARefusedDeletionShowsTheServersMessageAndKeepsTheGateway) {
    auto screen = open("2");
    ASSERT_TRUE(screen);
    answerDeletePopUp("ensureButton");
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 5));
    EXPECT_NE(ui.alertText().find("无权操作该网关"), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(onService("2"));
    EXPECT_EQ(*reloads, 0);
}

// A deletion the service never answered says the request failed; one the layer cancelled (nobody
// answered) says nothing. Either way the gateway stays and the busy indicator goes.
TEST_F(GatewayDetailsTest, AnUnansweredDeletionShowsTheRequestFailureOrNothing) {
    struct Case {
        const char* what;
        bool cancelled;
        const char* shown;  // null: nothing
    };
    for (const auto& c :
         {Case{"transfer failed", false, "网络请求出错了"}, Case{"cancelled", true, nullptr}}) {
        SCOPED_TRACE(c.what);
        auto screen = open("1");
        ASSERT_TRUE(screen);
        hold("node/delete.do");
        answerDeletePopUp("ensureButton");
        ASSERT_TRUE(ui.waitUntil([&] { return !held["node/delete.do"].empty(); }, 5));
        if (c.cancelled) {
            LKNetworkManagerHelper::shareHelper()->cancelRequestForBaseUrl(serviceURL("%@node/delete.do"));
            held.erase("node/delete.do");
        } else {
            release("node/delete.do", Json(nullptr));
        }
        ui.wait(1);
        if (c.shown) {
            EXPECT_NE(ui.alertText().find(c.shown), std::string::npos) << ui.alertText();
        } else {
            EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
        }
        EXPECT_EQ(ui.dump().find("<busy>"), std::string::npos);
        if (!ui.alertText().empty()) {
            ASSERT_TRUE(ui.pressAlert("确定"));
        }
        ui.settle();
        EXPECT_EQ(nav->topViewController(), screen);
        EXPECT_TRUE(onService("1"));
        EXPECT_EQ(*reloads, 0);
        nav.reset();
        ui.settle();
    }
}

TEST_F(GatewayDetailsTest, ADeletionWithALostSessionShowsOnlyTheSessionDropsAlert) {
    auto screen = open("1");
    ASSERT_TRUE(screen);
    hold("node/delete.do");
    answerDeletePopUp("ensureButton");
    ASSERT_TRUE(ui.waitUntil([&] { return !held["node/delete.do"].empty(); }, 5));
    release("node/delete.do", Json{{"rlt_code", "CM0001"}, {"rlt_msg", "登录失效"}});
    ui.wait(1);
    EXPECT_NE(ui.alertText().find("登录失效"), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    EXPECT_TRUE(onService("1"));
}

TEST_F(GatewayDetailsTest, WifiAndHandOverGetTheirRecords) {
    auto screen = open("1");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui.pickRow("WiFi设置")) << ui.error();
    ui.settle();
    EXPECT_TRUE(recorded("060403"));
    nav->popTo(screen, false);
    ui.settle();
    ASSERT_TRUE(ui.tap("turnGatewayOverButton")) << ui.error();
    ui.settle();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].first, "HFGatewayWIFIListViewCtr");
    EXPECT_EQ(opened[0].second["nodeModel"]["node_no"], "10.9.0.1");
    EXPECT_EQ(opened[1].first, "HFGuideToTurnGatewayViewController");
    EXPECT_EQ(opened[1].second["dataModel"]["remark_name"], "客厅网关");
    EXPECT_EQ(opened[1].second["dataModel"]["address"], "中关村大街1号");
}
