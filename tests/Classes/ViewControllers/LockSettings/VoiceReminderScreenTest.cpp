// "门锁语音提醒设置" through the driver against the lock service and the simulated lock of the front door
// (lock 5, type 16): the load with and without "data", the operation switch (lock first, then the
// service, then a reload), the mode already right, an unreachable lock, "设置成功" held back until the
// service has taken the update and a refused or unanswered update, and a failed or unreadable load.
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

#include "Classes/ViewControllers/LockSettings/HFRemindSoundViewController.h"
#include "Classes/Views/RemindCells.h"
#include "Peers/LockService/LockSettingsRoutes.h"

using namespace home_test;

namespace {

using VoiceScreen = HFRemindSoundViewController;

constexpr const char* kVoiceList = "lock/lock_voice_config_list.do";
constexpr const char* kVoiceEdit = "lock/lock_voice_config_edit.do";
constexpr const char* kOperationSwitch = "selectSwitch-操作提醒 (密码操作、用户/门卡管理)";

class VoiceReminderScreenTest : public HomeTest {
  protected:
    void SetUp() override {
        HomeTest::SetUp();
        signIn("owner", "7");
        SaveUserDataHelp::saveUserMessage("5", "lock_id");
        ScreenMakers::registerScreens<VoiceScreen>();
    }
    std::shared_ptr<VoiceScreen> open() {
        showListWithCurrentLock("5");
        auto screen = pushMade<VoiceScreen>(*nav, ui, "HFRemindSoundViewController");
        ui.settle();
        return screen;
    }
    void storeVoice(const Json& config) {
        service.withDatabase([&](SQLite::Database& db) { lockservice::storeVoiceConfig(db, 5, config); });
    }
    Json voiceOnService() {
        return service.withDatabase([](SQLite::Database& db) { return lockservice::voiceConfigOf(db, 5); });
    }
    // The stored preference of each reminder, in the screen's order.
    static std::vector<std::string> prefs() {
        std::vector<std::string> out;
        for (const auto& reminder : VoiceScreen::kReminders)
            out.push_back(SaveUserDataHelp::readUserText(reminder.preferenceKey).value_or("<absent>"));
        return out;
    }
    bool operationOn() {
        auto toggle = ui.find<Switch>(kOperationSwitch);
        return toggle && toggle->isOn();
    }
    // Flips the operation switch and answers the model's dialog, which must say `dialogText`.
    void flipAndConfirm(const std::string& dialogText) {
        ASSERT_TRUE(ui.tap(kOperationSwitch)) << ui.error();
        ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 120)) << ui.dump();
        EXPECT_EQ(dialog(), dialogText) << ui.alertText();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
    }
    std::size_t sentToLock(std::uint16_t code) { return lock->engine().receivedPackets(code).size(); }
};

}  // namespace

TEST_F(VoiceReminderScreenTest, ALockNeverEditedShowsEveryReminderOnAndAMissingKeyReadsOff) {
    // Values of another lock from an earlier visit.
    for (const auto& reminder : VoiceScreen::kReminders)
        SaveUserDataHelp::saveUserMessage("0", reminder.preferenceKey);
    auto screen = open();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(ScreenMakers::isStandIn("HFRemindSoundViewController"));
    ASSERT_TRUE(ui.waitFor(kOperationSwitch)) << ui.dump();
    EXPECT_EQ(lastForms[kVoiceList]["lock_id"], "5");
    EXPECT_EQ(prefs(), std::vector<std::string>(5, "1"));
    EXPECT_TRUE(operationOn());
    auto& table = *screen->remindSoundTableView;
    EXPECT_EQ(screen->numberOfRows(table, 0), 1);
    EXPECT_EQ(screen->numberOfRows(table, 1), 4);
    EXPECT_EQ(screen->numberOfRows(table, 2), 1);
    // The four always-on rows show "必开" and no switch.
    const auto dump = ui.dump();
    for (const char* title : {"低电量提醒", "暴力撬锁", "多次密码错误", "添加门卡步骤引导"}) {
        EXPECT_NE(dump.find(std::string("\"") + title + "\" \"必开\""), std::string::npos) << title << dump;
        EXPECT_FALSE(ui.exists(std::string("selectSwitch-") + title)) << title;
    }

    // Stored without "card_add" and with the operation off: those two read "0" after the next load.
    storeVoice(
        {{"operation", "N"}, {"lock_no_power", "Y"}, {"lock_broken", "N"}, {"pwd_manytimes_error", "Y"}});
    screen->loadData();
    ui.settle();
    EXPECT_EQ(prefs(), (std::vector<std::string>{"0", "1", "0", "1", "0"}));
    EXPECT_FALSE(operationOn());
}

TEST_F(VoiceReminderScreenTest, SwitchingOffSetsTheLockThenTellsTheServiceWithAllFiveKeysAndReloads) {
    lockInRange();
    auto screen = open();
    ASSERT_TRUE(ui.waitFor(kOperationSwitch)) << ui.dump();
    const int loads = count(kVoiceList);
    flipAndConfirm(HFLockerSoundVCModel::kSetDone);
    EXPECT_EQ(lock->engine().state().audioMode, 1u);
    EXPECT_EQ(sentToLock(kBleCmdSetLockAudioMode), 1u);
    const auto conf = Json::parse(lastForms[kVoiceEdit]["params_conf"], nullptr, false);
    EXPECT_EQ(conf, (Json{{"operation", "N"},
                          {"card_add", "Y"},
                          {"pwd_manytimes_error", "Y"},
                          {"lock_broken", "Y"},
                          {"lock_no_power", "Y"}}));
    EXPECT_EQ(voiceOnService(), conf);
    EXPECT_EQ(count(kVoiceList), loads + 1);
    EXPECT_EQ(prefs()[0], "0");
    EXPECT_FALSE(operationOn());
}

TEST_F(VoiceReminderScreenTest, SwitchingOnWithTheLockAlreadyInModeZeroSendsNoSetButStillTellsTheService) {
    lockInRange();
    storeVoice({{"operation", "N"}});
    open();
    ASSERT_TRUE(ui.waitFor(kOperationSwitch)) << ui.dump();
    ASSERT_FALSE(operationOn());
    flipAndConfirm(HFLockerSoundVCModel::kSetDone);
    EXPECT_EQ(sentToLock(kBleCmdQueryLockAudioMode), 1u);
    EXPECT_EQ(sentToLock(kBleCmdSetLockAudioMode), 0u);
    EXPECT_EQ(Json::parse(lastForms[kVoiceEdit]["params_conf"])["operation"], "Y");
    EXPECT_EQ(voiceOnService()["operation"], "Y");
    EXPECT_TRUE(operationOn());
}

TEST_F(VoiceReminderScreenTest, AnUnreachableLockLeavesTheServiceUntoldAndTheReloadPutsItsValueBack) {
    open();
    ASSERT_TRUE(ui.waitFor(kOperationSwitch)) << ui.dump();
    const int loads = count(kVoiceList);
    ASSERT_TRUE(ui.tap(kOperationSwitch)) << ui.error();
    // Stored at once, before the lock is looked for.
    EXPECT_EQ(prefs()[0], "0");
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 120)) << ui.dump();
    EXPECT_EQ(dialog(), HFLockerSoundVCModel::kNotFound);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(count(kVoiceEdit), 0);
    EXPECT_EQ(count(kVoiceList), loads + 1);
    EXPECT_EQ(prefs()[0], "1");
    EXPECT_TRUE(operationOn());
}

TEST_F(VoiceReminderScreenTest, SuccessShowsOnlyOnceTheServiceTookTheEditAndAFailedEditShowsOnlyItsFailure) {
    lockInRange();
    const auto standard = [](const std::string& message) {
        return "<alert>\n  \"温馨提示\"\n  \"" + message + "\"\n  [确定]\n";
    };
    struct Case {
        const char* what;
        std::optional<Json> reply;  // none: the service's own answer; null: the transfer fails
        bool hangs;                 // never answered: the request times out
        std::vector<std::string> shown;  // every alert, in order
        const char* onService;           // "operation" as the service holds it afterwards
        bool reloadFails = false;        // the list read after the update fails in transfer too
    };
    const Case cases[] = {
        {"taken", std::nullopt, false, {"<alert>\n  \"设置成功\"\n  [确定]\n"}, "N"},
        {"refused", Json{{"rlt_code", "ST0003"}, {"rlt_msg", "无权操作该门锁"}}, false,
         {standard("无权操作该门锁")}, "Y"},
        {"refused without a message", Json{{"rlt_code", "ST0003"}}, false, {standard("请求异常，请稍后重试！")},
         "Y"},
        // The request layer says the time-out itself; the screen says the failure.
        {"never answered", std::nullopt, true, {standard("请求超时"), standard("网络请求出错啦!")}, "Y"},
        // The network gone for both: the reload's failure is the one already told. The switch keeps
        // the state stored at the touch, which the lock has.
        {"failed, and the reload too", Json(nullptr), false, {standard("网络请求出错啦!")}, "Y", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lock->engine().state().audioMode = 0;
        storeVoice({{"operation", "Y"},
                    {"card_add", "Y"},
                    {"pwd_manytimes_error", "Y"},
                    {"lock_broken", "Y"},
                    {"lock_no_power", "Y"}});
        open();
        ASSERT_TRUE(ui.waitFor(kOperationSwitch)) << ui.dump();
        const int edits = count(kVoiceEdit);
        const int loads = count(kVoiceList);
        hold(kVoiceEdit);
        if (c.reloadFails) hold(kVoiceList);
        ASSERT_TRUE(ui.tap(kOperationSwitch)) << ui.error();
        ASSERT_TRUE(ui.waitUntil([&] { return count(kVoiceEdit) == edits + 1; }, 120)) << ui.dump();
        // The lock has taken it; the service has not answered yet, so nothing is said.
        EXPECT_EQ(lock->engine().state().audioMode, 1u);
        EXPECT_EQ(ui.alertText(), "");
        if (c.hangs)
            ASSERT_TRUE(ui.waitUntil([&] { return count(kVoiceList) == loads + 1; }, 60)) << ui.dump();
        else
            release(kVoiceEdit, c.reply);
        if (c.reloadFails) {
            ASSERT_TRUE(ui.waitUntil([&] { return count(kVoiceList) == loads + 1; }, 60)) << ui.dump();
            release(kVoiceList, Json(nullptr));
        }
        ui.settle();
        std::vector<std::string> shown;
        for (int i = 0; i < 5 && !ui.alertText().empty(); ++i) {
            shown.push_back(ui.alertText());
            ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
            ui.settle();
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(count(kVoiceList), loads + 1);
        // The lock is not switched back; the switch shows what the service holds.
        EXPECT_EQ(lock->engine().state().audioMode, 1u);
        EXPECT_EQ(voiceOnService()["operation"], c.onService);
        EXPECT_EQ(operationOn(), std::string(c.onService) == "Y" && !c.reloadFails);
        held.erase(kVoiceEdit);
        nav.reset();
    }
}

TEST_F(VoiceReminderScreenTest, AFailedLoadShowsItsTextAndTheRowsComeFromWhatIsStored) {
    struct Case {
        const char* what;
        std::optional<Json> reply;  // null: the transfer fails
        const char* shown;
        const char* page = nullptr;  // a reply that is not JSON instead
    };
    const Case cases[] = {
        {"refused", Json{{"rlt_code", "ST0003"}, {"rlt_msg", "无权操作该门锁"}}, "无权操作该门锁"},
        {"transport", Json(nullptr), "offline"},
        {"not JSON", std::nullopt, "请求异常，请稍后重试！", "<html>502 Bad Gateway</html>"},
        // Settings that are there but no object are unreadable, not the defaults of a lock never edited.
        {"data a list", Json{{"rlt_code", "KX0000"}, {"data", Json::array({{{"operation", "Y"}}})}},
         "请求异常，请稍后重试！"},
        {"data a text", Json{{"rlt_code", "KX0000"}, {"data", "Y"}}, "请求异常，请稍后重试！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveUserDataHelp::saveUserMessage("0", VoiceScreen::kOperationKey);
        SaveUserDataHelp::removeUser(VoiceScreen::kReminders[4].preferenceKey);
        hold(kVoiceList);
        auto screen = open();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->numberOfRows(*screen->remindSoundTableView, 0), 0);  // nothing until the answer
        if (c.page)
            releaseText(kVoiceList, c.page);
        else
            release(kVoiceList, c.reply);
        ASSERT_TRUE(ui.waitFor(c.shown)) << ui.dump();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        EXPECT_FALSE(operationOn());
        EXPECT_EQ(VoiceScreen::readNotNullStr(VoiceScreen::kReminders[4].preferenceKey), "1");
        EXPECT_EQ(screen->numberOfRows(*screen->remindSoundTableView, 1), 4);
        nav.reset();
    }
}

// The lock's reminders as one account loaded them are not what another account's failed load shows.
TEST_F(VoiceReminderScreenTest, AnotherAccountsFailedLoadShowsNoneOfWhatTheFirstLoaded) {
    storeVoice({{"operation", "N"}});
    open();
    ASSERT_TRUE(ui.waitFor(kOperationSwitch)) << ui.dump();
    ASSERT_FALSE(operationOn());
    nav.reset();

    // The member signs in on the same phone; the front door is his too.
    TokenVaild::signedInAs(std::string("8"));
    signIn("member", "8");
    SaveUserDataHelp::saveUserMessage("5", "lock_id");
    EXPECT_EQ(prefs(), std::vector<std::string>(5, "<absent>"));
    canned[kVoiceList] = {{"rlt_code", "ST0003"}, {"rlt_msg", "无权操作该门锁"}};
    open();
    ASSERT_TRUE(ui.waitFor("无权操作该门锁")) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_TRUE(operationOn());
}
