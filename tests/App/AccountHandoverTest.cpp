// One phone, two accounts: the demo owner uses the phone, his session ends, and the installer signs in
// next. However the owner's session ended, the installer meets nothing of his: no lock, command,
// record, key, card, password, feedback thread or logged request. The owner signing in again finds
// what the phone keeps for him.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "App/AppDelegate.h"
#include "App/ApplicationLife.h"
#include "App/DemoEnvironment.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/FeedbackClient.h"
#include "Platform/UIKit/Driver.h"
#include "Platform/UIKit/UIKit.h"
#include "Platform/UIKit/WebImage.h"
#include "tests/support/InProcessService.h"
#include "tests/support/LoggedText.h"

namespace {

using platform::ui::Application;

constexpr const char* kFrontDoorId = "1";
constexpr const char* kOwnersCard = "card-1";
constexpr const char* kGarbled = "<html>502 Bad Gateway</html>";
constexpr const char* kFeedback = "前门的锁舌有点卡";
constexpr const char* kOwnersHeadImage = "http://127.0.0.1:1/upload/head/1.jpg";

class AccountHandoverTest : public testing_support::LockAppTest, protected testing_support::InProcessService {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        platform::Settings::shared().set(kStatisticsAppKeySetting, "0123456789");
        service.seed(
            DemoEnvironment::seed(static_cast<std::int64_t>(platform::phone_clock::nowSeconds()) * 1000));
        installService();
        application_life::launch();
        ui.settle();
    }
    void TearDown() override {
        platform::Reachability::setOverride(std::nullopt);
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        application_life::end();
        uninstallService();
        LockAppTest::TearDown();
    }

    // Killed and opened again over the same home (the URL session is the new application's).
    void relaunch() {
        application_life::end();
        installService();
        application_life::launch();
        ui.settle();
    }
    std::vector<std::string> stack() {
        std::vector<std::string> names;
        auto delegate = std::static_pointer_cast<AppDelegate>(Application::shared().delegate());
        auto nav = delegate && delegate->window
                       ? std::dynamic_pointer_cast<platform::ui::NavigationController>(
                             delegate->window->rootViewController())
                       : nullptr;
        if (nav)
            for (auto& vc : nav->viewControllers()) names.push_back(vc->className());
        return names;
    }
    bool loginAlone() {
        return runUntil([&] { return stack() == std::vector<std::string>{"LogInViewController"}; }, 30);
    }
    // Opened again while the service refuses the token check: the login screen alone, which tells the
    // session's end; closed.
    void relaunchWithTheTokenRefused() {
        canned["blm/token/checktoken"] = {{"rlt_code", "KX4101"}, {"rlt_msg", "令牌无效"}};
        relaunch();
        ASSERT_TRUE(loginAlone()) << ui.dump();
        ASSERT_TRUE(ui.waitFor("登录已失效，请重新登录")) << ui.dump();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    }
    void typeAndSignIn(const std::string& mobile, const std::string& password) {
        ASSERT_TRUE(ui.waitFor("iphoneField")) << ui.dump();
        ASSERT_TRUE(ui.clear("iphoneField")) << ui.error();
        ASSERT_TRUE(ui.type("iphoneField", mobile)) << ui.error();
        ASSERT_TRUE(ui.type("passwordField", password)) << ui.error();
        ASSERT_TRUE(ui.tap("登录")) << ui.error();
    }
    void signInOwner() {
        typeAndSignIn(DemoEnvironment::kMobile, DemoEnvironment::kPassword);
        ASSERT_TRUE(ui.waitFor("前门")) << ui.dump();
    }
    // The front door's home screen keeps the lock's details the service gives (its name, battery,
    // door state); back on the device list.
    void visitFrontDoor() {
        ASSERT_TRUE(ui.tap("前门")) << ui.error();
        ASSERT_TRUE(ui.waitFor("unlockButton")) << ui.dump();
        ASSERT_TRUE(runUntil([] { return SaveUserDataHelp::readUserText("power").has_value(); }))
            << ui.dump();
        detailKeys.clear();
        const auto listed = SaveUserDataHelp::readUserMessage(SaveUserDataHelp::kLockDetailKeys);
        ASSERT_TRUE(listed && listed->is_array());
        for (const auto& key : *listed) detailKeys.push_back(key.get<std::string>());
        ASSERT_NE(std::find(detailKeys.begin(), detailKeys.end(), "power"), detailKeys.end());
        ASSERT_TRUE(ui.goBack()) << ui.error();
        ASSERT_TRUE(ui.waitFor("设备列表")) << ui.dump();
        ui.settle();
    }
    // The installer signs in and his first lock list fails (a proxy's page instead of JSON).
    void signInInstallerWhoseListFails() {
        hold("lock/list.do");
        typeAndSignIn(DemoEnvironment::kInstallerMobile, DemoEnvironment::kInstallerPassword);
        ASSERT_TRUE(runUntil([&] { return !held["lock/list.do"].empty(); })) << ui.dump();
        releaseText("lock/list.do", kGarbled);
        ASSERT_TRUE(ui.waitFor("设备列表")) << ui.dump();
        ui.settle();
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        ui.settle();
    }

    // A table as the application opens it.
    template <class Table>
    static Table table() {
        Table opened;
        opened.createDataBase();
        return opened;
    }

    // What using the phone leaves besides the lock list, the lock's details and the logged requests:
    // the front door's open-door command, an unlock record and a clear-records command waiting for
    // upload, a password deletion and a card waiting for the lock, profile keys, a feedback thread with
    // his number and his head image as downloaded.
    static void leaveOwnersTraces() {
        KeyCMDModel command;
        command.key_id = command.lock_id = kFrontDoorId;
        command.lock_no = DemoEnvironment::kLockAddress;
        command.command = "AAEC";
        command.cmd_create_time = TokenVaild::nowText();
        table<KeyCmdDB>().updateKeyCMDWithKeyCMDModel(command);
        UnlockHistoryModel record;
        record.lockerId = kFrontDoorId;
        record.userId = SaveUserDataHelp::readUserText("userId");
        record.unlockerType = 0;
        record.unlockTime = static_cast<std::int64_t>(platform::phone_clock::nowSeconds());
        table<UnlockHistoryDB>().insertUnlockHistoryModel(record);
        HFUnlockHisClearModel clear;
        clear.lock_id = kFrontDoorId;
        clear.base64DataString = "AQID";
        table<HFUnlockHisClearModelDB>().updateModelInfoWithEntity(clear);
        DeleteKeyCMDModel deletion;
        deletion.lock_id = kFrontDoorId;
        deletion.Id = "71";
        deletion.command_val = "AQID";
        table<DeleteKeyCmdDB>().updateKeyCMDWithKeyCMDModel(deletion);
        HFCardDataModel card;
        card.ID = kOwnersCard;
        card.name = "张三的卡";
        table<HFNeedDeleteCardCacheDB>().updateCardInfoWithEntity(card);
        SaveUserDataHelp::saveUserMessage("owner@example.com", "email");
        SaveUserDataHelp::saveUserMessage("110101199001011234", "certificate_id");
        SaveUserDataHelp::saveUserMessage("张三", "authorUserRemark");
        platform::FeedbackClient::shared().sendMessage(kFeedback, DemoEnvironment::kMobile,
                                                       [](platform::Status) {});
        std::ifstream photo(testing_support::sourceDir() / "tests/e2e/head-image.jpg", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(photo), std::istreambuf_iterator<char>()};
        platform::ui::WebImageCache::shared()->store(kOwnersHeadImage, platform::ui::Image::fromData(bytes));
    }

    // What of the owner the phone still gives: every trace by name.
    std::vector<std::string> ownersTraces() {
        std::vector<std::string> found;
        auto note = [&](bool present, const std::string& what) {
            if (present) found.push_back(what);
        };
        for (const auto& lock : table<HFUserLockersListDB>().getAllLockers())
            note(lock->Id != "4", "lock in the list");  // 院门 is the installer's too
        note(table<HFUserFirstUsedLockerDB>().getFirstUsedLocker() != nullptr, "first-used lock");
        note(!table<MianViewLockerListDB>().getAllUsers().empty(), "lock in the older list");
        note(!table<KeyCmdDB>().getAllKeyCommands().empty(), "open-door command");
        // The owner's opening waits on the phone for his own session; no other uploads it.
        note(!table<UnlockHistoryDB>()
                  .getUnlockHistoryToUploadFor(kFrontDoorId, SaveUserDataHelp::readUserText("userId"))
                  .empty(),
             "unlock record");
        note(table<HFUnlockHisClearModelDB>().modelIsExist(kFrontDoorId), "clear-records command");
        note(!table<DeleteKeyCmdDB>().getAllDeleteKeyCommandsForLockId(kFrontDoorId).empty(),
             "password deletion");
        note(table<HFNeedDeleteCardCacheDB>().cardIsExist(kOwnersCard), "card");
        note(SaveUserDataHelp::readUserText("password") == DemoEnvironment::kPassword, "password");
        note(SaveUserDataHelp::readUserText("lock_id") == kFrontDoorId, "current lock");
        for (const char* key : {"email", "certificate_id", "authorUserRemark"})
            note(SaveUserDataHelp::readUserText(key).has_value(), key);
        for (const auto& key : detailKeys)
            note(SaveUserDataHelp::readUserText(key).has_value(), "detail " + key);
        note(SaveUserDataHelp::readUserMessage(SaveUserDataHelp::kLockDetailKeys).has_value(), "detail list");
        note(platform::ui::WebImageCache::shared()->imageFor(kOwnersHeadImage) != nullptr,
             "cached head image");
        const auto thread = platform::FeedbackClient::shared().thread();
        note(!thread.messages.empty() || !thread.contact.empty(), "feedback thread");
        note(testing_support::loggedText().find(DemoEnvironment::kMobile) != std::string::npos,
             "logged request");
        const auto screen = ui.dump();
        for (const char* name : {"前门", "侧门", "后门"}) note(screen.find(name) != std::string::npos, name);
        return found;
    }

    platform::ui::Driver ui;
    // The keys the front door's details went under, as the stored list named them on the visit.
    std::vector<std::string> detailKeys;
};

// The owner opened the front door (its command is stored); at the next launch the token check is
// refused. The installer signs in on the same phone and his first list fails: he sees none of the
// owner's locks and the owner's command is gone.
TEST_F(AccountHandoverTest, ALaunchRefusalLeavesNothingOfTheOwnerToTheInstaller) {
    signInOwner();
    visitFrontDoor();
    leaveOwnersTraces();
    ASSERT_NO_FATAL_FAILURE(relaunchWithTheTokenRefused());
    // The same account would sign in again: its number stays on the login screen.
    ASSERT_TRUE(ui.waitFor("iphoneField")) << ui.dump();
    EXPECT_NE(ui.dump().find(DemoEnvironment::kMobile), std::string::npos) << ui.dump();
    signInInstallerWhoseListFails();
    EXPECT_EQ(ownersTraces(), std::vector<std::string>{}) << ui.dump();
    EXPECT_EQ(SaveUserDataHelp::readUserText("userId"), "3");
}

// After the launch's refusal a sign-in is tried with no network; the launch after it shows the login
// screen alone, not the refused session's list.
TEST_F(AccountHandoverTest, AnOfflineSignInAfterALaunchRefusalKeepsTheNextLaunchOnTheLoginScreen) {
    signInOwner();
    ASSERT_NO_FATAL_FAILURE(relaunchWithTheTokenRefused());
    platform::Reachability::setOverride(false);
    typeAndSignIn(DemoEnvironment::kMobile, DemoEnvironment::kPassword);
    ASSERT_TRUE(runUntil([&] { return !ui.alertText().empty(); })) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定"));
    platform::Reachability::setOverride(std::nullopt);
    canned.clear();
    relaunch();
    runFor(5);
    EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"}) << ui.dump();
}

// Each way a session ends, then the installer's sign-in.
enum class Ending { StoredState, TokenCheck, SignInAtLaunch, SessionCodeInReply, SignOut, SilentSignIn };

struct EndCase {
    const char* name;
    Ending ending;
    const char* code;
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionEndingTest : public AccountHandoverTest, public testing::WithParamInterface<EndCase> {
  protected:
    void endOwnersSession(const EndCase& c) {
        const lockservice::Json refused = {{"rlt_code", c.code}, {"rlt_msg", "会话已结束"}};
        switch (c.ending) {
            case Ending::StoredState:
                SaveUserDataHelp::saveUserMessage(c.code, "tokeState");
                relaunch();
                break;
            case Ending::TokenCheck:
                canned["blm/token/checktoken"] = refused;
                relaunch();
                break;
            case Ending::SignInAtLaunch:
                SaveUserDataHelp::saveUserMessage("1.000000", "getTokenTime");
                canned["system/user/login"] = refused;
                relaunch();
                break;
            case Ending::SessionCodeInReply:
                canned["lock/list.do"] = refused;
                ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
                break;
            case Ending::SignOut:
                TokenVaild::create()->logOutWithToken();
                break;
            case Ending::SilentSignIn:
                canned["common/user/login"] = refused;
                TokenVaild::create()->iphoneBackgroundValid();
                break;
        }
        ASSERT_TRUE(runUntil([&] {
            if (!ui.alertText().empty()) ui.pressAlert("确定");
            return stack() == std::vector<std::string>{"LogInViewController"};
        })) << ui.dump();
        canned.clear();
    }
};

TEST_P(SessionEndingTest, TheNextAccountReadsNothingOfTheOldOne) {
    signInOwner();
    visitFrontDoor();
    leaveOwnersTraces();
    endOwnersSession(GetParam());
    signInInstallerWhoseListFails();
    EXPECT_EQ(ownersTraces(), std::vector<std::string>{}) << ui.dump();
}

const EndCase kEndings[] = {
    {"StoredRefusalAtLaunch", Ending::StoredState, "KX4101"},
    {"StoredSessionCodeAtLaunch", Ending::StoredState, "CM0001"},
    {"TokenCheckKX4100", Ending::TokenCheck, "KX4100"},
    {"TokenCheckKX4101", Ending::TokenCheck, "KX4101"},
    {"TokenCheckCM0001", Ending::TokenCheck, "CM0001"},
    {"TokenCheckCM0003", Ending::TokenCheck, "CM0003"},
    {"SignInAtLaunchU02031", Ending::SignInAtLaunch, "U02031"},
    {"SignInAtLaunchKX4101", Ending::SignInAtLaunch, "KX4101"},
    {"ReplyCM0001", Ending::SessionCodeInReply, "CM0001"},
    {"ReplyCM0003", Ending::SessionCodeInReply, "CM0003"},
    {"SignOut", Ending::SignOut, ""},
    {"SilentSignInU02031", Ending::SilentSignIn, "U02031"},
    {"SilentSignInRefused", Ending::SilentSignIn, "U02032"},
};

INSTANTIATE_TEST_SUITE_P(Endings, SessionEndingTest, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// The lock's details the home screen stored are the session's: gone with it, before anyone signs in.
TEST_F(AccountHandoverTest, TheLockDetailsGoWithTheSession) {
    signInOwner();
    visitFrontDoor();
    ASSERT_TRUE(SaveUserDataHelp::readUserText("power")) << ui.dump();
    ASSERT_NO_FATAL_FAILURE(relaunchWithTheTokenRefused());
    for (const auto& key : detailKeys) EXPECT_FALSE(SaveUserDataHelp::readUserText(key)) << key;
    EXPECT_FALSE(SaveUserDataHelp::readUserMessage(SaveUserDataHelp::kLockDetailKeys));
}

// The same account signing in again after its session ended finds the records and the card it left
// waiting for upload.
TEST_F(AccountHandoverTest, TheSameAccountFindsWhatItLeftWaiting) {
    signInOwner();
    visitFrontDoor();
    leaveOwnersTraces();
    ASSERT_NO_FATAL_FAILURE(relaunchWithTheTokenRefused());
    canned.clear();
    signInOwner();
    const auto traces = ownersTraces();
    for (const char* kept : {"unlock record", "clear-records command", "card", "feedback thread"})
        EXPECT_NE(std::find(traces.begin(), traces.end(), std::string(kept)), traces.end()) << kept;
}

}  // namespace
