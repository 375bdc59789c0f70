// "消息提醒设置" through the driver against the lock service in process: the load and its mapping into
// the preferences, the computed all-off row and what it writes, the save on leaving by either back
// button, and the failures (no session, a failed load that then sends nothing, a failed save).
#include "tests/support/ServiceScreenTest.h"

#include <map>

#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/ViewControllers/LockSettings/HFRemindSettingViewController.h"
#include "Classes/Views/RemindCells.h"
#include "Platform/Services/StatisticsClient.h"

using namespace platform::ui;
using lockservice::Json;

namespace {

using RemindScreen = HFRemindSettingViewController;

// The two paths are also the keys by which the tests hold, replace, count and look up the screen's
// requests.
constexpr const char* kRemindList = "lock/lock_push_config_list.do";
constexpr const char* kRemindEdit = "lock/lock_push_config_edit.do";

// Runs the reminder screen against the service for lock 3. Three places hold the settings and the
// tests compare them: the service (serverSettings), the preferences that the switches write at
// once (pref), and the form sent on leaving (sentConf).
class RemindSettingScreenTest : public testing_support::ServiceScreenTest {
  protected:
    // Signs in the owner of lock 3 and also gives the service a second account, "8", the one that
    // signs in on this phone in the last test.
    void SetUp() override {
        ServiceScreenTest::SetUp();
        signInOwnerOfLock3({{{"user_id", "8"}, {"account", "member"}, {"password", "pw-member"}}});
        ScreenMakers::registerScreens<RemindScreen>();
    }

    // The screen over a plain root, on the application's navigation controller (bar hidden unless
    // `systemBar`).
    std::shared_ptr<RemindScreen> open(bool systemBar = false) {
        // Each call builds a new root and controller, so a test that opens the screen several
        // times starts every round with a fresh stack. Leaving is recognised by root being on top
        // again.
        root = ViewController::create<HFBaseViewController>();
        nav = HFBaseNavigationController::create(root);
        show(nav);
        nav->setNavigationBarHidden(!systemBar);
        // Made by name through the makers, as the application does it. If they give anything but
        // the real screen, the cast is null, nothing is pushed and the caller gets null.
        auto screen = std::dynamic_pointer_cast<RemindScreen>(
            ScreenMakers::make("HFRemindSettingViewController", {{"remindType", 1}}));
        if (screen) nav->push(screen, true);
        ui.settle();
        return screen;
    }
    // A switch that is not on the screen reads as off too. A false result therefore means
    // something only once the rows are known to be shown.
    bool switchOn(const std::string& title) {
        auto toggle = ui.find<Switch>("selectSwitch-" + title);
        return toggle && toggle->isOn();
    }
    // Settles after the tap, so that the all-off row, which depends on the other switches, is up
    // to date when the caller looks.
    bool flip(const std::string& title) {
        if (!ui.tap("selectSwitch-" + title)) return false;
        ui.settle();
        return true;
    }
    // The text "<absent>" keeps a removed key apart from one stored as an empty string or "0".
    static std::string pref(const std::string& key) {
        return SaveUserDataHelp::readUserText(key).value_or("<absent>");
    }
    // The settings the service holds for the owner and lock 3.
    Json serverSettings() {
        // Asks the service directly and not through the screen, so replies set in canned do not
        // change what it returns. It needs a stored token and cannot be used after a test has
        // removed it.
        auto answer = service.call(
            kRemindList,
            {{"access_token", *SaveUserDataHelp::storedToken()}, {"lock_id", "3"}, {"phone_sn", "SN"}});
        return answer["data"];
    }
    // The "msg_conf" of the last save, parsed.
    Json sentConf() {
        // Nothing sent gives a null value, and a text that does not parse gives a discarded one
        // instead of an exception. Neither is an object, so one is_object check covers both.
        auto form = lastForms.find(kRemindEdit);
        return form == lastForms.end() ? Json() : Json::parse(form->second["msg_conf"], nullptr, false);
    }
    // Gives -1 when the reminder screen is not on top, so a sum of 0 over the three sections
    // really means an empty list on the right screen.
    int rows(int section) {
        auto screen = std::dynamic_pointer_cast<RemindScreen>(nav->topViewController());
        return screen ? screen->numberOfRows(*screen->remindSetTableView, section) : -1;
    }

    std::shared_ptr<HFBaseViewController> root;
    std::shared_ptr<HFBaseNavigationController> nav;
};

// The rows with a switch of their own, title to preference key. The all-off row is left out, since
// its state follows from these four.
const std::map<std::string, std::string> kSwitchableKeys = {{"多日未开锁", "manyDaysNotUnlock_RemindSetting"},
                                                            {"门锁断网", "offWifiNetwork_RemindSetting"},
                                                            {"钥匙开锁", "unlockWithKey_RemindSetting"},
                                                            {"门未关好", "theDoorOfUnlatched_RemindSetting"}};

}  // namespace

TEST_F(RemindSettingScreenTest, TheLoadMapsYesToOnAndAnythingElseToOffAndShowsTheRows) {
    // Another lock's values from an earlier visit.
    for (const auto& kind : RemindScreen::kKinds) SaveUserDataHelp::saveUserMessage("1", kind.preferenceKey);
    // Only the exact text "Y" means on. Small "y", the number 1, an empty text and "YES" all mean
    // off, and so does "user_delete", which the reply leaves out.
    const Json reply = {{"rlt_code", "KX0000"},
                        {"data",
                         {{"lock_longtimes_no_open", "Y"},
                          {"lock_no_network", "N"},
                          {"key_open_door", "y"},
                          {"door_no_close", 1},
                          {"lock_exit", "Y"},
                          {"card_delete", ""},
                          {"pwd_manytimes_error", "Y"},
                          {"lock_broken", "YES"},
                          {"lock_no_power", "Y"}}}};
    // Keeps the answer back until release, so the screen can be examined while it is still waiting
    // for its list.
    hold(kRemindList);
    auto screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->remindType, 1);
    ASSERT_TRUE(ui.waitFor(RemindScreen::kTitle)) << ui.dump();
    EXPECT_EQ(rows(0) + rows(1) + rows(2), 0);  // nothing until the list comes
    EXPECT_EQ(lastForms[kRemindList]["lock_id"], "3");
    release(kRemindList, reply);
    ui.settle();

    // All ten preferences were "1" before the load, so each "0" here was written by it.
    // "theLeverToRemind_RemindSetting", for example, got its "0" from "YES" under "lock_broken".
    const std::map<std::string, std::string> expected = {
        {"manyDaysNotUnlock_RemindSetting", "1"}, {"offWifiNetwork_RemindSetting", "0"},
        {"unlockWithKey_RemindSetting", "0"},     {"theDoorOfUnlatched_RemindSetting", "0"},
        {"memberLogOut_RemindSetting", "1"},      {"delectUser_RemindSetting", "0"},
        {"delectDoorCard_RemindSetting", "0"},    {"wrongPasswordForManyTimes_RemindSetting", "1"},
        {"theLeverToRemind_RemindSetting", "0"},  {"lowBatteryAlert_RemindSetting", "1"}};
    for (const auto& [key, value] : expected) EXPECT_EQ(pref(key), value) << key;
    // One all-off row, four rows with a switch and six that are always on: the ten kinds and the
    // computed row.
    EXPECT_EQ(rows(0), 1);
    EXPECT_EQ(rows(1), 4);
    EXPECT_EQ(rows(2), 6);
    EXPECT_TRUE(switchOn("多日未开锁"));
    EXPECT_FALSE(switchOn("门锁断网"));
    // Off because "多日未开锁" is on; one switchable row is enough.
    EXPECT_FALSE(switchOn(RemindScreen::kAllOffTitle));
    // The always-on rows show "必开" and no switch.
    const auto dump = ui.dump();
    // The row reads "必开" although two of the always-on kinds, "lock_exit" and "card_delete", came
    // as on and off: the text does not depend on the value.
    EXPECT_NE(dump.find("- \"成员退出\" \"必开\""), std::string::npos) << dump;
    EXPECT_FALSE(ui.exists("selectSwitch-暴力撬锁"));
    EXPECT_TRUE(ui.exists(RemindScreen::kAlwaysOnText));
}

TEST_F(RemindSettingScreenTest, TheAllOffRowIsOnExactlyWhenNoSwitchableRowIsOnAndSetsEightKinds) {
    // Prepares the service before the screen opens: the four switchable kinds and "user_delete"
    // off, the rest left as they were. The call goes to the service directly, so it does not add
    // to the edits counted at the end.
    ASSERT_EQ(service.call(kRemindEdit, {{"access_token", *SaveUserDataHelp::storedToken()},
                                         {"lock_id", "3"},
                                         {"phone_sn", "SN"},
                                         {"msg_conf", R"({"lock_longtimes_no_open":"N","lock_no_network":"N",
                                           "key_open_door":"N","door_no_close":"N","user_delete":"N"})"}})
                  ["rlt_code"],
              "KX0000");
    auto screen = open();
    ASSERT_TRUE(ui.waitFor("selectSwitch-门锁断网")) << ui.dump();
    // All four switchable rows came as "N", so the row is on without having been touched, and
    // kinds that are always on have no say in it.
    EXPECT_TRUE(switchOn(RemindScreen::kAllOffTitle));
    EXPECT_EQ(pref("delectUser_RemindSetting"), "0");

    // One switchable row on turns the all-off row off; back off, it is on again.
    ASSERT_TRUE(flip("门锁断网")) << ui.error();
    // A flip is written to the preferences at once, together with the all-off row's own key; the
    // service hears of it only on leaving.
    EXPECT_EQ(pref("offWifiNetwork_RemindSetting"), "1");
    EXPECT_FALSE(switchOn(RemindScreen::kAllOffTitle));
    EXPECT_EQ(pref(RemindScreen::kAllOffKey), "0");
    ASSERT_TRUE(flip("门锁断网")) << ui.error();
    EXPECT_TRUE(switchOn(RemindScreen::kAllOffTitle));

    // The all-off row off: the eight kinds it covers on; "删除成员" and "删除门卡" keep theirs.
    ASSERT_TRUE(flip(RemindScreen::kAllOffTitle)) << ui.error();
    // Eight kinds follow the all-off row: the four with switches and four of the always-on ones.
    // "删除成员" stays at the "0" loaded from "user_delete" and "删除门卡" at its loaded "1", so the two
    // show different values and any write to them would be seen.
    for (const auto& kind : RemindScreen::kKinds) {
        const auto expected = kind.setByAllOff ? "1" : std::string(kind.title) == "删除成员" ? "0" : "1";
        EXPECT_EQ(pref(kind.preferenceKey), expected) << kind.title;
    }
    for (const auto& [title, key] : kSwitchableKeys) EXPECT_TRUE(switchOn(title)) << title;
    EXPECT_FALSE(switchOn(RemindScreen::kAllOffTitle));

    // And on: all eight off, the two untouched.
    ASSERT_TRUE(flip(RemindScreen::kAllOffTitle)) << ui.error();
    // The opposite direction for the same eight. "删除门卡" still at "1" shows that this direction
    // leaves the two alone as well.
    for (const auto& kind : RemindScreen::kKinds) {
        const auto expected = kind.setByAllOff ? "0" : std::string(kind.title) == "删除成员" ? "0" : "1";
        EXPECT_EQ(pref(kind.preferenceKey), expected) << kind.title;
    }
    EXPECT_EQ(pref(RemindScreen::kAllOffKey), "1");
    EXPECT_TRUE(switchOn(RemindScreen::kAllOffTitle));
    // Nothing went to the service while switching.
    EXPECT_EQ(count(kRemindEdit), 0);
}

TEST_F(RemindSettingScreenTest, BothBackButtonsSaveTheMappedSettingsThenPop) {
    // The rounds build on each other: the first loads "门锁断网" as on, flips it and saves "N"; the
    // second loads that "N" and flips it back to "Y". Hence the value expected below depends on
    // the round.
    for (bool systemBar : {false, true}) {
        SCOPED_TRACE(systemBar ? "system bar" : "own bar");
        // Drops the first round's form, which would otherwise pass for the second round's save.
        lastForms.clear();
        auto screen = open(systemBar);
        ASSERT_TRUE(ui.waitFor("selectSwitch-门锁断网")) << ui.dump();
        ASSERT_TRUE(flip("门锁断网")) << ui.error();
        // A key gone from the preferences and one holding neither text are sent as "N".
        SaveUserDataHelp::removeUser("theLeverToRemind_RemindSetting");
        // The preferences use "1" and "0", so the service's own "Y" is not understood as on here
        // and goes out as "N".
        SaveUserDataHelp::saveUserMessage("Y", "lowBatteryAlert_RemindSetting");
        ViewPtr back = screen->leftBarButton;
        // The system bar has its back button as the custom view of the last left item; the
        // screen's own bar has it in leftBarButton. Both must lead to the same save.
        if (systemBar) {
            ASSERT_FALSE(screen->navigationItem.leftBarButtonItems.empty());
            back = screen->navigationItem.leftBarButtonItems.back()->customView;
        }
        ASSERT_TRUE(back);
        ASSERT_TRUE(ui.tap(back)) << ui.error();
        ASSERT_TRUE(ui.waitUntil([&] { return nav->topViewController() == root; })) << ui.dump();

        auto conf = sentConf();
        ASSERT_TRUE(conf.is_object()) << lastForms[kRemindEdit]["msg_conf"];
        // One entry for each of the ten kinds. The all-off row is not among them: it is worked out
        // on the phone and the service has no setting for it.
        EXPECT_EQ(conf.size(), 10u);
        EXPECT_EQ(lastForms[kRemindEdit]["lock_id"], "3");
        EXPECT_EQ(conf["lock_no_network"], systemBar ? "Y" : "N");
        EXPECT_EQ(conf["lock_longtimes_no_open"], "Y");
        // Off because its preference was removed, while "lock_no_power" below is off because its
        // preference held "Y".
        EXPECT_EQ(conf["lock_broken"], "N");
        EXPECT_EQ(conf["lock_no_power"], "N");
        // The service holds what was sent.
        EXPECT_EQ(serverSettings(), conf);
    }
}

// Another phone of the owner turns "门锁断网" off while this one shows it on. Leaving after turning
// "钥匙开锁" off must not turn the other back on, nor go as if saved: the screen stays, tells that the
// settings changed elsewhere and shows the service's, and leaving again keeps both changes.
TEST_F(RemindSettingScreenTest, LeavingNeverPutsBackWhatAnotherPhoneChanged) {
    auto screen = open();
    ASSERT_TRUE(ui.waitFor("selectSwitch-门锁断网")) << ui.dump();
    // Starts from everything the service holds, so the other phone's save differs in
    // "lock_no_network" alone and the later comparison with conf covers the other kinds too.
    auto conf = serverSettings();
    ASSERT_EQ(conf["lock_no_network"], "Y");
    conf["lock_no_network"] = "N";
    ASSERT_EQ(otherPhoneCall("owner", kRemindEdit, {{"lock_id", "3"}, {"msg_conf", conf.dump()}})["rlt_code"],
              "KX0000");
    // Made on top of values that are already out of date: this screen still has "门锁断网" as on.
    ASSERT_TRUE(flip("钥匙开锁")) << ui.error();
    ASSERT_TRUE(ui.tap(screen->leftBarButton)) << ui.error();
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 5));
    EXPECT_EQ(ui.alertText(), alert(fresh_save::kChangedElsewhere));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), screen);
    // No edit came from this phone, so the difference was noticed before anything was sent.
    EXPECT_EQ(count(kRemindEdit), 0);
    EXPECT_EQ(serverSettings(), conf);
    // The switches now show the service's values. The flip of "钥匙开锁" is dropped with the rest and
    // has to be made again, this time on current settings.
    EXPECT_FALSE(switchOn("门锁断网"));
    EXPECT_TRUE(switchOn("钥匙开锁"));
    ASSERT_TRUE(flip("钥匙开锁")) << ui.error();
    ASSERT_TRUE(ui.tap(screen->leftBarButton)) << ui.error();
    ASSERT_TRUE(ui.waitUntil([&] { return nav->topViewController() == root; })) << ui.dump();
    // The second leaving carries both changes: the other phone's "N", taken over by the reload,
    // and this phone's own.
    EXPECT_EQ(serverSettings()["lock_no_network"], "N");
    EXPECT_EQ(serverSettings()["key_open_door"], "N");
}

TEST_F(RemindSettingScreenTest, AfterAFailedLoadLeavingSendsNothing) {
    // Replaces the list's answer with a refusal. Only the screen's request sees it; the service's
    // settings stay as they are.
    canned[kRemindList] = {{"rlt_code", "ST0003"}, {"rlt_msg", "无权操作该门锁"}};
    SaveUserDataHelp::saveUserMessage("1", "offWifiNetwork_RemindSetting");
    auto screen = open();
    ASSERT_TRUE(ui.waitFor("无权操作该门锁")) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    // Without rows there is nothing to switch, so leaving has nothing of the user's to lose.
    // Sending the old preferences instead would overwrite settings that this phone never got to
    // see.
    EXPECT_EQ(rows(0) + rows(1) + rows(2), 0);
    EXPECT_EQ(pref("offWifiNetwork_RemindSetting"), "1");  // kept
    ASSERT_TRUE(ui.tap(screen->leftBarButton)) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(count(kRemindEdit), 0);
    EXPECT_EQ(serverSettings()["lock_no_network"], "Y");
}

// A success whose settings cannot be read is a failed load: told as one, no rows, the preferences
// kept, and leaving sends nothing, so the service keeps what it holds.
TEST_F(RemindSettingScreenTest, ASuccessWithoutReadableSettingsIsAFailedLoadAndLeavingSendsNothing) {
    // The result code says success in all three. The data is missing, a list or a text, and only
    // an object can be read as settings.
    const std::pair<const char*, Json> cases[] = {
        {"no data", {{"rlt_code", "KX0000"}}},
        {"data a list", {{"rlt_code", "KX0000"}, {"data", Json::array({{{"lock_no_network", "Y"}}})}}},
        {"data a text", {{"rlt_code", "KX0000"}, {"data", "Y"}}},
    };
    const auto held = serverSettings();
    // Makes sure that held really has settings in it. Two empty answers would also be equal in the
    // comparison after each case.
    ASSERT_EQ(held["lock_exit"], "Y");
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        canned[kRemindList] = reply;
        SaveUserDataHelp::saveUserMessage("1", "offWifiNetwork_RemindSetting");
        auto screen = open();
        // The service gave no message of its own, so the general failure text is shown.
        ASSERT_TRUE(ui.waitFor("请求异常，请稍后重试！")) << ui.dump();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        EXPECT_EQ(rows(0) + rows(1) + rows(2), 0);
        EXPECT_EQ(pref("offWifiNetwork_RemindSetting"), "1");
        ASSERT_TRUE(ui.tap(screen->leftBarButton)) << ui.error();
        ui.settle();
        EXPECT_EQ(nav->topViewController(), root);
        EXPECT_EQ(count(kRemindEdit), 0);
        EXPECT_EQ(serverSettings(), held);
    }
}

// The settings loaded are this lock's: when another lock has become the current one under the screen
// (its preferences went with the switch), leaving sends nothing onto either lock.
TEST_F(RemindSettingScreenTest, LeavingAfterTheCurrentLockChangedSendsNothing) {
    // Gives the owner a second lock for the phone to switch to. What lock 3 holds is noted right
    // after it, as the state that must survive.
    service.seed({{"locks", {{{"lock_id", "4"}, {"address", "10.1.2.6"}, {"kind", 1}, {"owner", "7"}}}}});
    const auto held = serverSettings();
    auto screen = open();
    ASSERT_TRUE(ui.waitFor("selectSwitch-门锁断网")) << ui.dump();
    // An unsaved change, so that leaving would have something to send if the lock were still the
    // same.
    ASSERT_TRUE(flip("门锁断网")) << ui.error();
    auto other = std::make_shared<HFUserLockerModel>();
    other->Id = "4";
    // Switches the current lock while the screen for lock 3 is open. Sent now, the loaded values
    // could land on lock 4, which they were never meant for.
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(other);
    ASSERT_TRUE(ui.tap(screen->leftBarButton)) << ui.error();
    ui.settle();
    // The screen goes at once with no alert to confirm, and the flip made for lock 3 is given up.
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(count(kRemindEdit), 0);
    EXPECT_EQ(serverSettings(), held);
}

TEST_F(RemindSettingScreenTest, AFailedSaveShowsItsAlertThenPops) {
    // Only the save is refused; the load gets the service's real answer, so the rows and their
    // switches are there.
    canned[kRemindEdit] = {{"rlt_code", "ST0004"}, {"rlt_msg", "设置格式错误"}};
    auto screen = open();
    ASSERT_TRUE(ui.waitFor("selectSwitch-门锁断网")) << ui.dump();
    ASSERT_TRUE(flip("门锁断网")) << ui.error();
    ASSERT_TRUE(ui.tap(screen->leftBarButton)) << ui.error();
    ASSERT_TRUE(ui.waitFor("设置格式错误")) << ui.dump();
    // The screen waits under the alert and goes once it is confirmed. A refused save thus does not
    // hold the user, unlike settings changed elsewhere or a lost token, where the screen stays.
    EXPECT_EQ(nav->topViewController(), screen);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(RemindSettingScreenTest, WithoutASessionTokenNothingIsAskedAndLeavingJustPops) {
    // Removed before the screen opens, so already the load lacks its input: the alert comes from
    // the phone itself and no request goes out.
    SaveUserDataHelp::removeUser("token");
    auto screen = open();
    ASSERT_TRUE(ui.waitFor(RemindScreen::kMissingInput)) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    EXPECT_EQ(count(kRemindList), 0);
    ASSERT_TRUE(ui.tap(screen->leftBarButton)) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), root);
    // No path at all was asked, neither while opening nor while leaving.
    EXPECT_TRUE(paths.empty());
}

TEST_F(RemindSettingScreenTest, ATokenLostAfterTheLoadKeepsTheScreenWithItsAlert) {
    auto screen = open();
    ASSERT_TRUE(ui.waitFor("selectSwitch-门锁断网")) << ui.dump();
    // Here the settings are loaded and could be saved. Unlike the case without any load, leaving
    // without a token shows the alert and keeps the screen.
    SaveUserDataHelp::removeUser("token");
    ASSERT_TRUE(ui.tap(screen->leftBarButton)) << ui.error();
    ASSERT_TRUE(ui.waitFor(RemindScreen::kMissingInput)) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(count(kRemindEdit), 0);
}

TEST_F(RemindSettingScreenTest, ABlankLockIdPreferenceFallsBackToTheCurrentLock) {
    // An empty text counts as no id. The id sent must then be that of the current lock, "3", and
    // not the empty preference.
    SaveUserDataHelp::saveUserMessage("", "lock_id");
    auto current = std::make_shared<HFUserLockerModel>();
    current->Id = "3";
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(current);
    open();
    ASSERT_TRUE(ui.waitFor("selectSwitch-门锁断网")) << ui.dump();
    EXPECT_EQ(lastForms[kRemindList]["lock_id"], "3");
}

TEST_F(RemindSettingScreenTest, TheSwitchableRowsRecordTheirUsageEvents) {
    open();
    ASSERT_TRUE(ui.waitFor("selectSwitch-门锁断网")) << ui.dump();
    // A copy taken once the rows are there, so events recorded earlier are part of the expectation
    // and only the new ones are compared.
    auto events = platform::StatisticsClient::shared().eventIds();
    for (const char* title : {"多日未开锁", "门锁断网", "钥匙开锁", "门未关好", RemindScreen::kAllOffTitle})
        ASSERT_TRUE(flip(title)) << title << ui.error();
    // Five flips but four events: the all-off row records none. The order is that of the flips, so
    // "钥匙开锁" with "060517" comes before "门未关好" with "060516".
    for (const char* event : {"060514", "060515", "060517", "060516"}) events.push_back(event);
    EXPECT_EQ(platform::StatisticsClient::shared().eventIds(), events);
    EXPECT_EQ(HFRemindTableViewCell::eventIdForName("操作提醒 (密码操作、用户/门卡管理)"), "060519");
    // An always-on kind has no switch to flip and so no event, told as an empty optional and not
    // as an empty text.
    EXPECT_EQ(HFRemindTableViewCell::eventIdForName("暴力撬锁"), std::nullopt);
}

// The owner's reminder choices for his lock are his: another account's sign-in on the phone leaves
// none of them stored, the all-off row's neither.
TEST_F(RemindSettingScreenTest, AnotherAccountsSignInLeavesNoneOfTheLoadedChoices) {
    auto screen = open();
    ASSERT_TRUE(ui.waitFor("selectSwitch-门锁断网")) << ui.dump();
    // The flip makes sure that the all-off row's key has been written too; otherwise its absence
    // below would prove nothing.
    ASSERT_TRUE(flip("门锁断网")) << ui.error();
    // Lets go of the fixture's controller before the other account signs in; the local pointer
    // still holds the screen itself.
    nav.reset();
    // Account "8" is not the owner who loaded the settings. Every kind's key must be gone, not
    // merely "0", which would still read as a stored choice.
    TokenVaild::signedInAs(std::string("8"));
    EXPECT_EQ(pref(RemindScreen::kAllOffKey), "<absent>");
    for (const auto& kind : RemindScreen::kKinds)
        EXPECT_EQ(pref(kind.preferenceKey), "<absent>") << kind.preferenceKey;
}
