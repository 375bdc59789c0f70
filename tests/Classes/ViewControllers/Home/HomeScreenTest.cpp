// The lock home screen against the service: the details request and what it stores, the door
// states, the network states and the battery bands, the way back, and the menus.
#include "Classes/Core/Screens/ScreenMakers.h"
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/StandInViewController.h"
#include "Classes/Core/Store/AddressDB.h"
#include "Classes/Core/Store/KXDBManager.h"
#include "Classes/Domain/HomePagePoperContentViewCtr.h"
#include "Classes/ViewControllers/Home/HFHomeViewController.h"
#include "Classes/ViewControllers/LockSettings/HFLockerSettingViewController.h"
#include "Classes/ViewControllers/LockSettings/HFWIFISettingHelpViewCtr.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace home_test;

namespace {

// Homes are opened in two ways: openLock alone gets its details from the seeded service, while
// openWithDetails cans the reply, so that a test decides the fields. The session is user 7's.
class HomeScreenTest : public HomeTest {
  protected:
    void SetUp() override {
        HomeTest::SetUp();
        signIn("owner", "7");
    }
    std::shared_ptr<HFHomeViewController> homeOf(const std::shared_ptr<HFMainTabberViewCtr>& tabs) {
        auto tab = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers().front());
        return std::dynamic_pointer_cast<HFHomeViewController>(tab->viewControllers().front());
    }
    // Opens lock 5 (door sensors) with the given details in the reply.
    std::shared_ptr<HFHomeViewController> openWithDetails(const Json& details,
                                                          const std::string& kind = "2") {
        // Writes lock_id 5 over whatever the details say, so the reply is for the lock being
        // opened. The canned reply stays for later requests, which is how a test can edit it and
        // pull again.
        Json data = details;
        data["lock_id"] = "5";
        canned["lock/view.do"] = {{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}, {"data", data}};
        auto home = homeOf(openLock(lockRow("5", kind), 1));
        // Counts requests since `paths` was last cleared; loops clear it at the end of a round, or
        // an earlier request would end this wait at once.
        runUntil([&] { return count("lock/view.do") > 0; });
        ui.settle();
        return home;
    }
};

// lock, bias, anti, door and comu are the arguments of doorStateFor in its order. An empty row
// text means that the label must show nothing.
struct DoorCase {
    const char *lock, *bias, *anti, *door, *comu;
    int state;
    const char* picture;
    const char *row1, *row2, *row3;
};

}  // namespace

TEST_F(HomeScreenTest, OpensWithTheServiceDetails) {
    auto tabs = openLock(lockRow("5", "2"), 1);
    ASSERT_TRUE(ui.waitFor("前门")) << ui.dump() << ui.error();
    EXPECT_EQ(text("lockerPowerLabel"), "85%");
    // 85 is above 80, so it falls in the band whose picture ends in 100; BatteryBands has the
    // borders.
    EXPECT_EQ(image("lockerPowerImageView"), "HF_lock_home_power_100");
    EXPECT_EQ(text("lockerStatusLabel"), "正常");
    EXPECT_EQ(text("doorStatusLabel"), "已关闭");
    EXPECT_EQ(text("mainLockerStatusLabel"), "已上锁");
    EXPECT_EQ(image("lockerImageView"),
              "HF_lock_home_door_close_bias_lock_close_main_lcok_close_inverse_lock_close");
    EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), "前门");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_kind"), "2");
    auto current = SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData();
    EXPECT_EQ(current->remark_name, "前门");
    EXPECT_EQ(homeOf(tabs)->navBarView->isHidden(), false);
    EXPECT_TRUE(ui.exists("back"));
}

// In the first case an empty comu gives 0 although the door fields are known; in the second an
// open door gives 1. The other states count up as 2 + 2 * lock + anti, plus 4 when bias is 0: lock
// 1, bias 0, anti 1 gives 2 + 2 + 1 + 4 = 9. The table keeps that order, so a missing or swapped
// combination is easy to spot.
TEST_F(HomeScreenTest, DoorStates) {
    const DoorCase cases[] = {
        {"1", "1", "1", "1", "", 0, "HF_lock_home_door_unknown", "未知", "未知", "未知"},
        {"1", "1", "1", "0", "00", 1, "HF_lock_home_door_open", "", "未关闭", ""},
        {"0", "1", "0", "1", "00", 2,
         "HF_lock_home_door_close_bias_lock_close_main_lcok_open_inverse_lock_open", "已关闭", "未上锁",
         "未反锁"},
        {"0", "1", "1", "1", "00", 3,
         "HF_lock_home_door_close_bias_lock_close_main_lcok_open_inverse_lock_close", "已关闭", "未上锁",
         "已反锁"},
        {"1", "1", "0", "1", "00", 4,
         "HF_lock_home_door_close_bias_lock_close_main_lcok_close_inverse_lock_open", "已关闭", "已上锁",
         "未反锁"},
        {"1", "1", "1", "1", "01", 5,
         "HF_lock_home_door_close_bias_lock_close_main_lcok_close_inverse_lock_close", "已关闭", "已上锁",
         "已反锁"},
        {"0", "0", "0", "1", "00", 6,
         "HF_lock_home_door_close_bias_lock_open_main_lcok_open_inverse_lock_open", "未关好", "未上锁",
         "未反锁"},
        {"0", "0", "1", "1", "00", 7,
         "HF_lock_home_door_close_bias_lock_close_main_lcok_open_inverse_lock_close", "已关闭", "未上锁",
         "已反锁"},
        {"1", "0", "0", "1", "00", 8,
         "HF_lock_home_door_close_bias_lock_close_main_lcok_close_inverse_lock_open", "已关闭", "已上锁",
         "未反锁"},
        {"1", "0", "1", "1", "7", 9,
         "HF_lock_home_door_close_bias_lock_close_main_lcok_close_inverse_lock_close", "已关闭", "已上锁",
         "已反锁"},
    };
    const auto red = HFColorsHelper::colorForType(0);
    for (const auto& c : cases) {
        EXPECT_EQ(HFHomeViewController::doorStateFor(c.lock, c.bias, c.anti, c.door, c.comu), c.state);
        SCOPED_TRACE("state " + std::to_string(c.state));
        auto home = openWithDetails({{"lock_status", c.lock},
                                     {"lock_bias_status", c.bias},
                                     {"anti_lock_status", c.anti},
                                     {"door_status", c.door},
                                     {"comu_status", c.comu}});
        EXPECT_EQ(image("lockerImageView"), c.picture);
        EXPECT_EQ(text("doorStatusLabel"), c.row1);
        EXPECT_EQ(text("mainLockerStatusLabel"), c.row2);
        EXPECT_EQ(text("invrseLockStatusLabel"), c.row3);
        // With bias 0 this is the one state shown as not properly closed, in red. In 7 to 9 one of
        // the other two locks is on, and the door reads as closed.
        if (c.state == 6) {
            EXPECT_EQ(home->lockerInfoHeaderView->doorStatusLabel->textColor, red);
        }
        // The colour goes by row and not by state: the closed door stays black while the open
        // inverse lock is red.
        if (c.state == 2) {
            EXPECT_EQ(home->lockerInfoHeaderView->doorStatusLabel->textColor, Color::black());
            EXPECT_EQ(home->lockerInfoHeaderView->invrseLockStatusLabel->textColor, red);
        }
        // An open door leaves the outer two rows empty and uses the middle row for the door, so
        // that row's title has to change as well.
        if (c.state == 1) {
            EXPECT_EQ(home->lockerInfoHeaderView->mainLockTitleLabel->text(), "门：");
        }
        nav->popToRoot(false);
        paths.clear();
    }
    // Missing door fields with a known network state: the door counts as open.
    EXPECT_EQ(
        HFHomeViewController::doorStateFor(std::nullopt, std::nullopt, std::nullopt, std::nullopt, "00"), 1);
}

TEST_F(HomeScreenTest, NetworkStates) {
    // comu tells two things apart: nullopt leaves the key out of the reply, an empty string sends
    // it empty. The door fields are for the header of lock 5, the ble fields for that of lock 6,
    // opened with the same details.
    struct Case {
        const char* authType;
        std::optional<std::string> comu;
        const char* rssi;
        const char *doorLabel, *doorImage, *bleLabel, *bleImage;
    };
    // With auth_type 20 and an empty state the door header offers to add WIFI, while 30 without a
    // state reads as offline. States 0 and 00 both count as connected, and 01 as offline. On the
    // Bluetooth header a connected lock's signal picks the picture: 3 gives wifi_3, but 5 gives
    // wifi_0.
    const Case cases[] = {
        {"20", "", "", "添加WIFI", "HF_lock_home_add_WIFI", "离线", "HF_lock_home_wifi_disconnect"},
        {"30", std::nullopt, "", "离线", "HF_lock_home_wifi_disconnect", "离线",
         "HF_lock_home_wifi_disconnect"},
        {"20", "00", "3", "正常", "HF_lock_home_connect_to_net_sucess", "正常", "TTV_dev_list_wifi_3"},
        {"20", "0", "5", "正常", "HF_lock_home_connect_to_net_sucess", "正常", "TTV_dev_list_wifi_0"},
        {"30", "01", "2", "离线", "HF_lock_home_wifi_disconnect", "离线", "HF_lock_home_wifi_disconnect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.authType) + "/" + c.comu.value_or("(none)"));
        Json details = {{"auth_type", c.authType}, {"rssi_node_rcv", c.rssi}};
        if (c.comu) details["comu_status"] = *c.comu;
        openWithDetails(details);
        EXPECT_EQ(text("lockerStatusLabel"), c.doorLabel);
        EXPECT_EQ(image("lockerStatusImageView"), c.doorImage);
        EXPECT_EQ(ui.exists("addLockerWIFIButton"), std::string(c.doorLabel) == "添加WIFI");
        nav->popToRoot(false);

        // The same on a Bluetooth-only lock (kind "1").
        details["lock_id"] = "6";
        // Canned by hand, because openWithDetails is tied to lock 5.
        canned["lock/view.do"] = {{"rlt_code", "KX0000"}, {"data", details}};
        openLock(lockRow("6", "1"), 1);
        // The count already stands at 1 from lock 5 in this round, so the second request is the
        // one to wait for.
        runUntil([&] { return count("lock/view.do") > 1; });
        ui.settle();
        EXPECT_EQ(text("morvaneGatewayLabel"), c.bleLabel);
        EXPECT_EQ(image("morvaneGatewayImageView"), c.bleImage);
        EXPECT_FALSE(ui.exists("morvaneAddGatewayView"));
        nav->popToRoot(false);
        paths.clear();
    }
    // An unknown state changes nothing that shows.
    openWithDetails({{"comu_status", "00"}});
    // Changes the canned reply under the open home; the pull below fetches 7, and the label must
    // still read 正常 from the 00 before it.
    canned["lock/view.do"]["data"]["comu_status"] = "7";
    ASSERT_TRUE(ui.pullToRefresh("tableView")) << ui.error();
    runUntil([&] { return count("lock/view.do") > 1; });
    EXPECT_EQ(text("lockerStatusLabel"), "正常");
}

// The upper border belongs to its band: 20 gives power_20 and 21 gives power_40, 80 gives power_80
// and 81 gives power_100. Zero, a negative number and text that is no number share power_0.
TEST_F(HomeScreenTest, BatteryBands) {
    const std::pair<const char*, const char*> bands[] = {
        {"-5", "HF_lock_home_power_0"},  {"0", "HF_lock_home_power_0"},     {"1", "HF_lock_home_power_20"},
        {"20", "HF_lock_home_power_20"}, {"21", "HF_lock_home_power_40"},   {"40", "HF_lock_home_power_40"},
        {"60", "HF_lock_home_power_60"}, {"80", "HF_lock_home_power_80"},   {"81", "HF_lock_home_power_100"},
        {"abc", "HF_lock_home_power_0"}, {"100", "HF_lock_home_power_100"},
    };
    for (const auto& [power, picture] : bands) {
        SCOPED_TRACE(power);
        auto home = openWithDetails({{"power", power}, {"comu_status", "00"}});
        EXPECT_EQ(image("lockerPowerImageView"), picture);
        // The Bluetooth header is read through the home's own pointer and not by the driver: both
        // headers are filled from the one reply.
        EXPECT_EQ(home->morvaneInfoHeaderView->powerImageView->image->name(), picture);
        const std::string shown = std::to_string(BaseModel::integerValue(std::string(power)));
        EXPECT_EQ(text("lockerPowerLabel"), shown + "%");
        EXPECT_EQ(home->morvaneInfoHeaderView->powerLabel->text(), "剩余 " + shown + "%");
        nav->popToRoot(false);
        paths.clear();
    }
}

// The reply carries a value for keys that the phone keeps for itself, such as token, password,
// lock_no and lockerStratTime. Copying a reply's fields without a check would replace the session
// and the lock's validity window.
TEST_F(HomeScreenTest, DetailsNeverOverwriteSessionSecurityOrAccessKeys) {
    const std::string token = *SaveUserDataHelp::readUserText("token");
    SaveUserDataHelp::saveUserMessage("13800138000", "iphoneNumber");
    Json details = {{"remark_name", "前门"}, {"comu_status", "00"}};
    for (const char* key :
         {"token", "userId", "uniqueIdentification", "password", "tokeState", "getTokenTime", "iphoneNumber",
          "securityVerifyStatusKey", "CoreLockPWDKey", "CoreLockFirstTempPWDKey", "pw", "lockerStratTime",
          "lockerEndTime", "lock_no", "ScanBeforeConnectDevice", "AutoUnlockTestSwitch", "AutoUnlockTestTime",
          "auth_time_start", "auth_time_end"})
        details[key] = "evil";
    // Nor the phone's own record of whose data it holds, nor the list of the details' keys.
    details[SaveUserDataHelp::kDataOwnerKey] = "evil";
    details[SaveUserDataHelp::kLockDetailKeys] = "evil";
    SaveUserDataHelp::saveUserMessage("7", SaveUserDataHelp::kDataOwnerKey);
    // An unknown field is stored, so the protection rests on naming the keys to leave out: a new
    // key that the phone keeps for itself has to join them, or a reply can overwrite it.
    details["not_a_field"] = "kept";
    openWithDetails(details);
    EXPECT_EQ(SaveUserDataHelp::readUserText("token"), token);
    EXPECT_EQ(SaveUserDataHelp::readUserText("userId"), "7");
    EXPECT_EQ(SaveUserDataHelp::readUserText("uniqueIdentification"), "SN");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lockerStratTime"), "1000");
    EXPECT_EQ(SaveUserDataHelp::readUserText("iphoneNumber"), "13800138000");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "5");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_no"), "10.0.2.5");
    EXPECT_EQ(SaveUserDataHelp::readUserText(SaveUserDataHelp::kDataOwnerKey), "7");
    // The list of detail keys is written by the app itself, so an array must stand here and not
    // the string from the reply.
    EXPECT_TRUE(SaveUserDataHelp::readUserMessage(SaveUserDataHelp::kLockDetailKeys)->is_array());
    for (const char* key :
         {"password", "pw", "CoreLockPWDKey", "securityVerifyStatusKey", "AutoUnlockTestSwitch"})
        EXPECT_NE(SaveUserDataHelp::readUserText(key), "evil") << key;
    EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), "前门");
    EXPECT_EQ(SaveUserDataHelp::readUserText("not_a_field"), "kept");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lockerEndTime"), "4102444800000");
    // The lock keeps its number and window, so the next save of the current lock keeps them too.
    auto current = std::dynamic_pointer_cast<HFUserLockerModel>(
        SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    EXPECT_EQ(current->lock_no, "10.0.2.5");
    EXPECT_EQ(current->auth_time_start, "1000");
    EXPECT_EQ(current->remark_name, "前门");
}

// A remark that is present but empty is shown as it is, and the lock number stands in when the key
// is missing. Treating empty as missing would break the first half.
TEST_F(HomeScreenTest, TitleFollowsTheRemarkEvenWhenEmpty) {
    openWithDetails({{"remark_name", ""}, {"lock_no", "10.0.2.5"}});
    EXPECT_EQ(text("titleLabel"), "");
    nav->popToRoot(false);
    openWithDetails({{"lock_no", "10.0.2.5"}});
    EXPECT_EQ(text("titleLabel"), "10.0.2.5");
}

// The reply is held, so the first checks see what came with the lock row before any answer. The
// refusal must then leave that text alone and take the HUD away, or the screen would seem to go on
// loading.
TEST_F(HomeScreenTest, FailedDetailsKeepTheLastDisplay) {
    auto lock = lockRow("5", "2");
    lock->setValuesForKeys({{"remark_name", "存着的"}, {"power", "50"}, {"comu_status", "00"}});
    hold("lock/view.do");
    auto home = homeOf(openLock(lock, 1));
    EXPECT_EQ(text("titleLabel"), "存着的");
    EXPECT_EQ(text("lockerPowerLabel"), "50%");
    release("lock/view.do", Json{{"rlt_code", "LK0003"}, {"rlt_msg", "无权操作该门锁"}});
    ui.settle();
    EXPECT_EQ(text("titleLabel"), "存着的");
    EXPECT_FALSE(home->xtHud());
}

// When the reply for lock 5 arrives, the current lock is 6. Neither the current lock's model nor
// the separate user keys may take 前门 from it, or lock 6 would carry the wrong name.
TEST_F(HomeScreenTest, ALateReplyForAnotherLockChangesNothing) {
    hold("lock/view.do");
    openLock(lockRow("5", "2"), 1);
    ASSERT_EQ(count("lock/view.do"), 1);
    // The user went back and picked lock 6 meanwhile.
    nav->popToRoot(false);
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(lockRow("6", "1"));
    release("lock/view.do");
    ui.settle();
    auto current = std::dynamic_pointer_cast<HFUserLockerModel>(
        SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    EXPECT_EQ(current->Id, "6");
    EXPECT_FALSE(current->remark_name);
    EXPECT_NE(SaveUserDataHelp::readUserText("remark_name"), "前门");
}

TEST_F(HomeScreenTest, LeavingWithTheDetailsInFlightFreesTheScreenAndCancelsTheRequest) {
    const auto url = serviceURL(HFHomeVCModel::kViewURL);
    auto pending = [&] { return LKNetworkManagerHelper::shareHelper()->isPending(url); };
    hold("lock/view.do");
    // A home pushed on its own goes the moment it is popped.
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(lockRow("5", "2"));
    list = ViewController::create<home_test::HFLockerListViewCtr>();
    nav = HFBaseNavigationController::create(list);
    show(nav);
    // A weak pointer, and `own` ends with the block: a strong one kept here would hold the screen
    // alive, and expired() could not become true.
    std::weak_ptr<HFHomeViewController> home;
    {
        auto own = ViewController::create<HFHomeViewController>();
        own->setHomeViewType(1);
        own->setLockerType(1);
        home = own;
        nav->push(own, false);
        ui.settle();
    }
    // Without a request in flight at this point, the check for none after the pop would prove
    // nothing.
    ASSERT_TRUE(pending());
    nav->popToRoot(false);
    EXPECT_TRUE(home.expired());
    EXPECT_FALSE(pending());

    // A tab screen's home goes when the tab screen is let go, when the next lock is opened.
    home = homeOf(openLock(lockRow("5", "2"), 1));
    ASSERT_TRUE(pending());
    nav->popToRoot(false);
    openLock(lockRow("6", "1"), 1);
    EXPECT_TRUE(home.expired());
    // The late answer for the lock left reaches nobody; the lock shown now gets its own.
    release("lock/view.do");
    ui.settle();
    // 后门 is lock 6's remark in the service; 前门 here would mean that the cancelled request still
    // wrote its answer.
    EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), "后门");
}

TEST_F(HomeScreenTest, HeaderAreasLogTheirTaps) {
    struct Case {
        const char* kind;  // "2": door sensors, "1": Bluetooth only
        const char* target;
        const char* event;
    };
    const Case cases[] = {
        {"2", "doorStatusLabel", "060502"},       {"2", "lockerImageView", "060502"},
        {"2", "lockerPowerLabel", "060503"},      {"2", "lockerPowerImageView", "060503"},
        {"1", "morvaneGatewayLabel", "060301"},   {"1", "morvanePowerLabel", "060302"},
        {"1", "morvanePowerImageView", "060302"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string id = std::string(c.kind) == "2" ? "5" : "6";
        openLock(lockRow(id, c.kind), 1);
        runUntil([&] { return count("lock/view.do") > 0; });
        ui.settle();
        // Taken after the screen has settled, so events logged while opening are not counted
        // against the tap.
        const auto before = events().size();
        ASSERT_TRUE(ui.tap(c.target)) << ui.error() << ui.dump();
        const auto after = events();
        // One event each: the header's own tap does not log a second.
        ASSERT_EQ(after.size(), before + 1);
        EXPECT_EQ(after.back(), c.event);
        nav->popToRoot(false);
        paths.clear();
    }
    // Elsewhere on the header with door sensors its own tap logs the door event.
    openLock(lockRow("5", "2"), 1);
    ui.settle();
    const auto before = events().size();
    auto header = ui.find<View>("lockerInfoHeaderView");
    ASSERT_TRUE(header);
    // A point 5 in from the left edge and 3 above the bottom, in window coordinates, away from the
    // labels and pictures tapped above.
    const Rect f = header->frameInWindow();
    ASSERT_TRUE(ui.tapAt({f.minX() + 5, f.maxY() - 3})) << ui.error();
    ASSERT_EQ(events().size(), before + 1);
    EXPECT_EQ(events().back(), "060502");
}

TEST_F(HomeScreenTest, WrongTypeOrNoLockGoesBackToTheList) {
    // A lock of kind "0" opened as a lock with its own network goes back, once.
    openLock(lockRow("5", "0"), 1);
    ui.settle();
    EXPECT_EQ(nav->topViewController(), list);
    // The stack must hold just the list, so the tab screen that was pushed is gone and not merely
    // covered.
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    SaveUserDataHelp::sharedLockDataHelper()->clearCurrentLockerData();
    // Goes round openLock, which takes a lock row, to get a tab screen with no current lock.
    auto tabs = HFMainTabbarViewCtrHelper::sharedInstance()->loadNormalMainViewWith(1);
    nav->push(tabs, false);
    ui.settle();
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(count("lock/view.do"), 0);
}

TEST_F(HomeScreenTest, BackButtonReturnsToTheList) {
    openLock(lockRow("5", "2"), 1);
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), list);
}

// The walk goes from a code up through p_code and joins the names with the topmost first. It gives
// nullopt when a code or a parent is not found or the chain loops, so no partial address is
// returned.
TEST_F(HomeScreenTest, RegionPathWalk) {
    {
        AddressDB shipped;
        EXPECT_EQ(HFHomeViewController::getRegionChangeWithCode("330106", shipped), "浙江省杭州市西湖区");
        EXPECT_EQ(HFHomeViewController::getRegionChangeWithCode("999999", shipped), std::nullopt);
    }
    // A damaged region table: a cycle, a parent that is missing, a chain deeper than any real one.
    testing_support::TempDir dir;
    {
        auto file = StoreDatabase::create(dir.path() / "address.sqlite");
        ASSERT_TRUE(file->open());
        ASSERT_TRUE(file->executeUpdate(
            "CREATE TABLE region (id, code, name, p_code, level, \"order\", flag, created_by, created_time,"
            " last_updated_by, last_updated_time)"));
        auto add = [&](const std::string& code, const std::string& parent, const std::string& level) {
            ASSERT_TRUE(file->executeUpdate("INSERT INTO region (code, name, p_code, level) VALUES (?,?,?,?)",
                                            {code, "区" + code, parent, level}));
        };
        add("100001", "100002", "3");
        add("100002", "100001", "2");  // cycle
        add("200001", "299999", "3");  // missing parent
        // Twenty rows that each name the next code as parent, 300000 to 300001 and so on, all of
        // level 5.
        for (int i = 0; i < 20; ++i) add(std::to_string(300000 + i), std::to_string(300001 + i), "5");
        // An empty parent ends the walk, so this pair is an intact chain in the same table and
        // shows that the damaged rows affect their own codes and not the rest.
        add("400000", "", "1");
        add("400001", "400000", "2");
    }
    // The directory is set first, then the open database closed, then the AddressDB made: one made
    // earlier could still read the shipped table.
    platform::Settings::shared().set("resourcesDir", dir.path().string());
    KXSQLiteManager::close();
    AddressDB damaged;
    EXPECT_EQ(HFHomeViewController::getRegionChangeWithCode("100001", damaged), std::nullopt);
    EXPECT_EQ(HFHomeViewController::getRegionChangeWithCode("200001", damaged), std::nullopt);
    EXPECT_EQ(HFHomeViewController::getRegionChangeWithCode("300000", damaged), std::nullopt);
    EXPECT_EQ(HFHomeViewController::getRegionChangeWithCode("400001", damaged), "区400000区400001");
    // The home screen stores no address for such a lock, and still shows it.
    openWithDetails({{"region_code", "100001"}, {"address", "某路1号"}, {"comu_status", "00"}});
    // The code and the street line are stored as they came; the joined region text is missing,
    // since the walk over the cycle gives nullopt.
    EXPECT_EQ(SaveUserDataHelp::readUserText("regionCode"), "100001");
    EXPECT_EQ(SaveUserDataHelp::readUserText("detailAddress"), "某路1号");
    EXPECT_EQ(SaveUserDataHelp::readUserText("regionAddress"), std::nullopt);
    EXPECT_EQ(text("lockerStatusLabel"), "正常");
}

// The address the details store is named as this lock's, for the editors that send it back; details
// that cannot be read store nothing and name nothing.
TEST_F(HomeScreenTest, TheDetailsNameTheLockTheirAddressIsOf) {
    // The code reports success, but data is an array around the object, so there are no fields to
    // read. The region inside must not be picked up.
    canned["lock/view.do"] = {{"rlt_code", "KX0000"}, {"data", Json::array({{{"region_code", "310101"}}})}};
    homeOf(openLock(lockRow("5", "2"), 1));
    runUntil([&] { return count("lock/view.do") > 0; });
    ui.settle();
    EXPECT_EQ(SaveUserDataHelp::readUserText("regionCode"), std::nullopt);
    EXPECT_EQ(SaveUserDataHelp::readUserText("addressLockId"), std::nullopt);
    nav->popToRoot(false);
    ui.settle();

    openWithDetails({{"region_code", "110108"}, {"address", "中关村大街1号"}, {"comu_status", "00"}});
    EXPECT_EQ(SaveUserDataHelp::readUserText("regionCode"), "110108");
    EXPECT_EQ(SaveUserDataHelp::readUserText("addressLockId"), "5");
}

// View type 0 has a menu button in place of the back button. While the home is covered, the
// notification must not send a request, and three posts end in a single one when it shows again:
// the count goes from 1 to 2, not to 4.
TEST_F(HomeScreenTest, FirstUsedLockRefreshesOnceWhenShownAgain) {
    auto tabs = openLock(lockRow("5", "2"), 0);
    auto home = homeOf(tabs);
    EXPECT_TRUE(home->backButton->isHidden());
    EXPECT_FALSE(home->rightActionButton->isHidden());
    runUntil([&] { return count("lock/view.do") == 1; });
    // The menu's lock list covers the home.
    ASSERT_TRUE(ui.tap("rightActionButton")) << ui.error();
    ASSERT_TRUE(ui.waitFor("锁列表")) << ui.dump();
    ASSERT_TRUE(ui.pickRow("锁列表")) << ui.error();
    ui.settle();
    EXPECT_FALSE(home->lkPopverCtr());
    ASSERT_EQ(nav->topViewController()->className(), "HFLockerListViewCtr");
    for (int i = 0; i < 3; ++i)
        platform::NotificationCenter::defaultCenter().post("changeFirstUsedLockerNotificationName");
    // A full second passes so that a request sent too early would be counted; the wait after the
    // pop does the same for a surplus one.
    runFor(1);
    EXPECT_EQ(count("lock/view.do"), 1);
    nav->pop(false);
    ui.settle();
    runFor(1);
    EXPECT_EQ(count("lock/view.do"), 2);
}

TEST_F(HomeScreenTest, MainMenuOpensAndClosesAndLeadsOn) {
    auto home = homeOf(openLock(lockRow("5", "2"), 0));
    runUntil([&] { return count("lock/view.do") == 1; });
    ui.settle();
    ASSERT_TRUE(ui.tap("rightActionButton")) << ui.error() << ui.dump();
    ASSERT_TRUE(home->lkPopverCtr());
    // Two entries, 锁列表 and 系统设置, take 80 in height; the gateway menu with its one entry takes 40.
    EXPECT_EQ(home->lkPopverCtr()->popoverContentSize(), (Size{150, 80}));
    ASSERT_TRUE(ui.exists("系统设置"));
    // A second press of the button closes it without opening another.
    home->rightActionButtomClicked(*home->rightActionButton);
    ui.wait(1);
    EXPECT_FALSE(home->lkPopverCtr());
    EXPECT_FALSE(ui.exists("系统设置"));
    // So does a tap outside the panel.
    ASSERT_TRUE(ui.tap("rightActionButton")) << ui.error();
    ASSERT_TRUE(home->lkPopverCtr());
    ASSERT_TRUE(ui.tapAt({10, Screen::height() - 100})) << ui.error();
    ui.wait(1);
    EXPECT_FALSE(home->lkPopverCtr());

    ASSERT_TRUE(ui.tap("rightActionButton")) << ui.error();
    ASSERT_TRUE(ui.pickRow("系统设置")) << ui.error();
    ui.settle();
    auto settings = std::dynamic_pointer_cast<StandInViewController>(nav->topViewController());
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isFromFirstUsedLocker());
    EXPECT_FALSE(home->hidesBottomBarWhenPushed);
    ASSERT_TRUE(ui.goBack()) << ui.error();
    ui.settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<HFMainTabberViewCtr>(nav->topViewController()));
}

TEST_F(HomeScreenTest, AddGatewayMenuTurnsItsArrow) {
    // The row stays only while the network state has never been a known one.
    canned["lock/view.do"] = {{"rlt_code", "KX0000"}, {"data", {{"lock_id", "6"}, {"comu_status", "7"}}}};
    // The lock row carries the state 7 as well as the reply, so no known state reaches the screen
    // at any time.
    auto home = homeOf(openLock(lockRow("6", "1", "20", "7"), 1));
    runUntil([&] { return count("lock/view.do") == 1; });
    ui.settle();
    ASSERT_TRUE(ui.exists("morvaneAddGatewayView")) << ui.dump();
    ASSERT_TRUE(ui.tap("morvaneAddGatewayButton")) << ui.error();
    ASSERT_TRUE(home->lkPopverCtr());
    EXPECT_EQ(home->lkPopverCtr()->popoverContentSize(), (Size{100, 40}));
    // The arrow is unturned while the menu is open and turned once it has closed.
    EXPECT_TRUE(home->morvaneInfoHeaderView->addGatewayArrowImageView->transform().isIdentity());
    ASSERT_TRUE(ui.pickRow("添加网关")) << ui.error();
    ui.wait(1);
    EXPECT_FALSE(home->lkPopverCtr());
    EXPECT_FALSE(home->morvaneInfoHeaderView->addGatewayArrowImageView->transform().isIdentity());
}

TEST_F(HomeScreenTest, AddWifiButtonOpensTheHelpOnlyWhenAsked) {
    ScreenMakers::registerScreens<HFWIFISettingHelpViewCtr>();
    openWithDetails({{"comu_status", ""}, {"auth_type", "20"}});
    ASSERT_TRUE(ui.tap("addLockerWIFIButton")) << ui.error();
    ui.settle();
    EXPECT_TRUE(ui.exists(HFWIFISettingHelpViewCtr::kTitle)) << ui.dump();
    // The help page is pushed inside the first tab, so the way to it leads through the tab screen
    // and not through `nav` alone.
    auto top = std::dynamic_pointer_cast<NavigationController>(
        std::dynamic_pointer_cast<HFMainTabberViewCtr>(nav->topViewController())->viewControllers()[0]);
    auto help = std::dynamic_pointer_cast<HFWIFISettingHelpViewCtr>(top->topViewController());
    ASSERT_TRUE(help);
    EXPECT_FALSE(help->lockerModel);
}

// The method's own arguments win over the same keys in the extra fields: lock_id is sent as 6 and
// not 5, op_type as 2 and not 0, while software_version passes through.
TEST_F(HomeScreenTest, EditRequestKeepsItsOwnKeys) {
    auto model = HFHomeVCModel::create();
    std::optional<Json> reply;
    bool done = false;
    model->requestForEditLockInfoWithLock_id("6", "2",
                                             {{"software_version", "9"}, {"lock_id", "5"}, {"op_type", "0"}},
                                             [&](service::Answer r) {
                                                 if (r) reply = *r;
                                                 done = r.ok();
                                             });
    runUntil([&] { return reply.has_value(); });
    EXPECT_TRUE(done);
    auto fields = testing_support::decodeForm(transport->requests().back().body);
    EXPECT_EQ(fields["lock_id"], "6");
    EXPECT_EQ(fields["op_type"], "2");
    EXPECT_EQ(fields["software_version"], "9");

    // Without a token the callback comes with an empty answer before the call returns: the loop is
    // not run in between, so a later callback would leave `called` false.
    SaveUserDataHelp::removeUser("token");
    bool called = false;
    model->requestForLockInfoWithLock_id(
        "6", [&](service::Answer r) { called = !r; });
    EXPECT_TRUE(called);
}

// Another phone of the account changes the lock on the service while this one shows it: after a pull
// the home shows the service's values, and so does the settings tab shown after it (seen once before
// the change), whichever way the tab screen was opened. A field the service holds no more is not kept
// as it was: the name falls back as for a lock that never had a remark, the link state is unknown.
TEST_F(HomeScreenTest, APullShowsWhatAnotherPhoneChangedOnTheHomeAndInTheSettings) {
    ScreenMakers::registerScreens<HFLockerSettingViewController>();
    // Goes to the service with another phone's session for the same account, past the app, so this
    // phone learns of the change by asking.
    auto rename = [&] {
        auto form = *service.otherPhone(testing_support::kOwnerAccount);
        form["lock_id"] = "5";
        form["op_type"] = "0";
        form["remark_name"] = "侧门";
        EXPECT_EQ(service.call("lock/edit.do", form)["rlt_code"], "KX0000");
    };
    // The remark is removed from the profile's JSON and from lock_remarks, so that neither can
    // supply it again.
    auto forgetRemarkAndLink = [&] {
        service.withDatabase([](SQLite::Database& db) {
            db.exec("UPDATE lock_profiles SET info = json_remove(info, '$.remark_name', '$.comu_status') "
                    "WHERE lock_id = 5");
            db.exec("DELETE FROM lock_remarks WHERE lock_id = 5");
        });
    };
    // `remark` and `linkState` are what the stored user keys must hold after the pull; nullopt
    // means that the old value has to be gone, not just hidden.
    struct Case {
        const char* what;
        int viewType;
        std::function<void()> change;
        const char* title;
        const char* nameRow;
        std::optional<std::string> remark, linkState;
    };
    const Case cases[] = {
        {"renamed, from the list", 1, rename, "侧门", "门锁名称：侧门", "侧门", "00"},
        {"renamed, the first-used lock", 0, rename, "侧门", "门锁名称：侧门", "侧门", "00"},
        {"no remark nor link state any more, from the list", 1, forgetRemarkAndLink, "10.0.2.1",
         "门锁名称：10.0.2.1", std::nullopt, std::nullopt},
        {"no remark nor link state any more, the first-used lock", 0, forgetRemarkAndLink, "10.0.2.1",
         "门锁名称：10.0.2.1", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The service as seeded, without the remark another phone gave before.
        service.seed(demoSeed());
        service.withDatabase([](SQLite::Database& db) { db.exec("DELETE FROM lock_remarks"); });
        auto row = lockRow("5", "2");
        // The row brings 前门 with it, so there is an old name on the phone that could wrongly come
        // back. Its number equals the title expected once the remark is gone.
        row->setValuesForKeys({{"lock_no", "10.0.2.1"}, {"name", "10.0.2.1"}, {"remark_name", "前门"}});
        auto tabs = openLock(row, c.viewType);
        auto home = homeOf(tabs);
        runUntil([&] { return count("lock/view.do") == 1; });
        ui.settle();
        ASSERT_EQ(text("titleLabel"), "前门");
        // Switches to the third tab and reads the second row of the first section afresh. A root
        // screen of another type gives an empty row, so the comparison fails instead of the test
        // crashing.
        auto settingsRow = [&] {
            tabs->selectTab(2);
            ui.settle();
            auto tab = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[2]);
            auto menu = std::dynamic_pointer_cast<LockSettingMenuViewController>(tab->viewControllers().front());
            return menu ? menu->sections().at(0).at(1) : LockSettingRow{};
        };
        // Builds the text as one string, such as 门锁名称 + ： + 侧门, and leaves out the colon when the
        // right side is empty.
        auto nameRow = [](const LockSettingRow& row) {
            return row.RightTitleKey.empty() ? row.LeftTitleKey : row.LeftTitleKey + "：" + row.RightTitleKey;
        };
        EXPECT_EQ(nameRow(settingsRow()), "门锁名称：前门");

        c.change();
        // The pull acts on the home's table, so the home has to be the shown tab; settingsRow left
        // the third one selected.
        tabs->selectTab(0);
        ui.settle();
        ASSERT_TRUE(ui.pullToRefresh("tableView")) << ui.error();
        runUntil([&] { return count("lock/view.do") == 2; });
        ui.settle();
        EXPECT_EQ(text("titleLabel"), c.title);
        EXPECT_EQ(nameRow(settingsRow()), c.nameRow);
        // Back on the home and on the settings again: nothing the phone kept of the lock comes back.
        tabs->selectTab(0);
        ui.settle();
        EXPECT_EQ(nameRow(settingsRow()), c.nameRow);
        // Nor for the screens that read the stored keys.
        EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), c.remark);
        EXPECT_EQ(SaveUserDataHelp::readUserText("comu_status"), c.linkState);
        nav->popToRoot(false);
        ui.settle();
        paths.clear();
    }
}
