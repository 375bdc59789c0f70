// One phone, two accounts taking turns, driven as the terminal drives the demo: the owner (演示用户)
// and the installer (安装师傅), who both hold keys to the courtyard gate "院门". Each account sees its own
// feedback thread, the log one uploads holds nothing of the other, and an opening is credited to the
// account it was made for: one whose upload failed waits on the phone for that account's next session.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Services/FeedbackClient.h"
#include "tests/App/DemoTerminalTest.h"
#include "tests/support/FileText.h"
#include "tests/support/LoggedText.h"

// Named: a unity build joins this file with the other tests of the folder.
namespace shared_phone_test {

using testing_support::fileText;
using namespace demo_terminal_test;

constexpr const char* kOwner = "演示用户";
constexpr const char* kInstaller = "安装师傅";
constexpr const char* kFeedback = "前门的锁舌有点卡";

class SharedPhoneTest : public DemoTerminalTest {};

// The owner leaves feedback with his number and signs out; the installer's feedback screen is empty,
// and the log he uploads holds none of the owner's requests. The owner, back, finds his thread.
TEST_F(SharedPhoneTest, EachAccountHasItsOwnFeedbackAndLog) {
    run(signIn(DemoEnvironment::kMobile, DemoEnvironment::kPassword, "前门"));
    run({"open FeedbackViewController", "wait-for 用户反馈",
         std::string("type contactField ") + DemoEnvironment::kMobile,
         std::string("type inputTextField ") + kFeedback, "tap 发送", std::string("wait-for ") + kFeedback});
    run(signOut(false));

    installerSignsIn();
    EXPECT_EQ(testing_support::loggedText().find(DemoEnvironment::kMobile), std::string::npos)
        << testing_support::loggedText();
    run({"open FeedbackViewController", "wait-for 用户反馈"});
    const auto screen = session->dump();
    EXPECT_EQ(screen.find(DemoEnvironment::kMobile), std::string::npos) << screen;
    EXPECT_EQ(screen.find(kFeedback), std::string::npos) << screen;
    run({"tap 一键反馈", "wait-for 上传日志成功", "alert 确定"});
    const auto files = platform::FeedbackClient::shared().savedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].metaData.value("user_name", ""), DemoEnvironment::kInstallerMobile);
    const auto uploaded = fileText(files[0].dataPath);
    EXPECT_NE(uploaded.find("login开始"), std::string::npos) << "the installer's own sign-in is his";
    for (const char* foreign :
         {DemoEnvironment::kMobile, DemoEnvironment::kPassword, DemoEnvironment::kInstallerPassword})
        EXPECT_EQ(uploaded.find(foreign), std::string::npos) << foreign << " in\n" << uploaded;
    run({"back", "wait-for unlockButton"});
    run(signOut(true));

    run(signIn(DemoEnvironment::kMobile, DemoEnvironment::kPassword, "前门"));
    run({"open FeedbackViewController", "wait-for 用户反馈"});
    const auto again = session->dump();
    EXPECT_NE(again.find(std::string("field contactField \"") + DemoEnvironment::kMobile), std::string::npos)
        << again;
    EXPECT_NE(again.find(kFeedback), std::string::npos) << again;
}

struct TurnCase {
    const char* name;
    bool offline;        // the owner's second opening is made without network, else its upload is refused
    bool installerNext;  // the installer signs in after the owner, else the owner again
    // Who the service names for the gate's openings after the next account's opening, and after the
    // owner's opening at last.
    std::vector<std::string> afterNext, atLast;
};

void PrintTo(const TurnCase& c, std::ostream* out) {
    *out << c.name;
}

class TurnsAtTheGateTest : public SharedPhoneTest, public testing::WithParamInterface<TurnCase> {};

// The owner's opening waits on the phone (its upload refused, or made offline after one that went
// up); he signs out; the next account opens the gate; at last the owner opens it again.
TEST_P(TurnsAtTheGateTest, AnOpeningIsCreditedToTheAccountThatMadeIt) {
    const auto& c = GetParam();
    ownerSignsIn();
    if (c.offline) {
        run(kOpen);
        run({"network off"});
    } else {
        run({"service refuse lock/open_lock_his_upload.do KX9999 服务繁忙"});
    }
    run(kOpen);
    run({"network on"});
    run(signOut(false));

    if (c.installerNext) {
        installerSignsIn();
    } else {
        ownerSignsIn();
    }
    run(kOpen);
    EXPECT_EQ(gateOpeners(), c.afterNext);

    if (c.installerNext) {
        run(signOut(true));
        ownerSignsIn();
    }
    run({"wait 6"});  // the repeat guard
    run(kOpen);
    EXPECT_EQ(gateOpeners(), c.atLast);
}

const TurnCase kTurns[] = {
    {"RefusedThenInstaller", false, true, {kInstaller}, {kOwner, kInstaller, kOwner}},
    {"OfflineThenInstaller", true, true, {kOwner, kInstaller}, {kOwner, kOwner, kInstaller, kOwner}},
    {"RefusedThenOwner", false, false, {kOwner, kOwner}, {kOwner, kOwner, kOwner}},
    {"OfflineThenOwner", true, false, {kOwner, kOwner, kOwner}, {kOwner, kOwner, kOwner, kOwner}},
};

INSTANTIATE_TEST_SUITE_P(Turns, TurnsAtTheGateTest, testing::ValuesIn(kTurns),
                         [](const testing::TestParamInfo<TurnCase>& info) { return info.param.name; });

// The owner signs out and the application is killed while "退出成功" shows: the phone holds neither his
// password nor his session, the next start is the login screen alone, quiet, and the installer signs in
// to his own gate.
TEST_F(SharedPhoneTest, QuittingUnderTheSignOutsAlertLeavesNothingOfTheAccount) {
    ownerSignsIn();
    Lines out = signOut(false);
    out.resize(static_cast<std::size_t>(std::find(out.begin(), out.end(), "wait-for 退出成功") - out.begin()) + 1);
    run(out);
    for (const char* key : {"password", "token"})
        EXPECT_EQ(platform::SecureStore::shared().get(key), std::nullopt) << key;
    EXPECT_FALSE(SaveUserDataHelp::readUserText("userId"));
    run({"relaunch", "wait-for iphoneField", "wait 5"});
    EXPECT_EQ(session->driver().alertText(), "") << session->dump();
    EXPECT_FALSE(session->driver().exists("设备列表")) << session->dump();
    installerSignsIn();
    EXPECT_FALSE(session->driver().exists("前门")) << session->dump();
}

// The installer's preferences and secure store beside the owner's documents (files restored or swapped
// while the application was closed): an offline launch lists none of the owner's locks, and the next
// reply lists the installer's own.
TEST_F(SharedPhoneTest, AnotherAccountsDocumentsShowNoneOfItsLocks) {
    namespace fs = std::filesystem;
    const auto documents = platform::Paths::documents();
    const auto ownersDocuments = home() / "owners-documents";
    ownerSignsIn();
    relaunchAfter([&] { fs::copy(documents, ownersDocuments, fs::copy_options::recursive); });
    run({"wait-for 院门", "tap 院门", "wait-for unlockButton"});
    run(signOut(false));

    installerSignsIn();
    run({"network off"});
    relaunchAfter([&] {
        fs::remove_all(documents);
        fs::rename(ownersDocuments, documents);
    });
    run({"wait 5"});
    const auto offline = session->dump();
    for (const char* owners : {"前门", "侧门"})
        EXPECT_EQ(offline.find(owners), std::string::npos) << owners << " in\n" << offline;

    run({"network on", "relaunch", "wait-for unlockButton"});
    EXPECT_EQ(session->dump().find("前门"), std::string::npos) << session->dump();
}

// A session the service has ended while the application was closed: refused once at the relaunch by
// the device list's read and the token check alike, or a token it no longer holds (every request of
// the owner's list, and of the gate's screen the installer's list opens by itself, answers
// "登录已失效，请重新登录", the token check "令牌已过期"). The end is told once, whichever reply comes
// first; the login screen is then free at once, and the account signs in again.
struct EndedWhileClosed {
    const char* name;
    bool installer;
    Lines beforeRelaunch;  // none: the service lets the token expire
};

void PrintTo(const EndedWhileClosed& c, std::ostream* out) {
    *out << c.name;
}

class SessionEndedWhileClosedTest : public SharedPhoneTest, public testing::WithParamInterface<EndedWhileClosed> {
  protected:
    // Presses every alert the next 40 seconds bring; their texts.
    Lines alertsTold() {
        Lines told;
        for (int second = 0; second < 40; ++second) {
            run({"wait 1"});
            const auto alert = session->driver().alertText();
            if (alert.empty()) continue;
            told.push_back(alert);
            if (!session->driver().pressAlert("确定")) return told;
        }
        return told;
    }
};

TEST_P(SessionEndedWhileClosedTest, IsToldOnceAndTheLoginIsFree) {
    const auto& c = GetParam();
    if (c.installer) {
        installerSignsIn();
    } else {
        ownerSignsIn();
    }
    if (c.beforeRelaunch.empty()) {
        demo->service()->withDatabase([](SQLite::Database& db) { db.exec("UPDATE sessions SET expires_at = 0"); });
    } else {
        run(c.beforeRelaunch);
    }
    run({"relaunch"});
    const auto told = alertsTold();
    // Both reads went out at the launch: a refusal left waiting would end the next sign-in's session.
    for (const char* path : {"lock/list.do", "blm/token/checktoken"})
        EXPECT_FALSE(demo->service()->nextReplyWaits(path)) << path << " never reached the service";
    EXPECT_EQ(told.size(), 1u) << testing::PrintToString(told);
    for (const auto& alert : told) EXPECT_NE(alert.find("登录已失效，请重新登录"), std::string::npos) << alert;
    // Settled, with nothing of the ended session on the phone.
    EXPECT_TRUE(session->settle(2)) << session->dump();
    EXPECT_FALSE(SaveUserDataHelp::storedToken());
    EXPECT_FALSE(SaveUserDataHelp::readUserText("password"));
    if (c.installer) {
        installerSignsIn();
    } else {
        ownerSignsIn();
    }
    EXPECT_EQ(alertsTold(), Lines{});
}

const EndedWhileClosed kEndedWhileClosed[] = {
    {"Refused", false,
     {"service refuse lock/list.do CM0001 登录已失效，请重新登录",
      "service refuse blm/token/checktoken CM0001 登录已失效，请重新登录"}},
    {"Expired", false, {}},
    {"ExpiredOnTheGate", true, {}},
};

INSTANTIATE_TEST_SUITE_P(Ended, SessionEndedWhileClosedTest, testing::ValuesIn(kEndedWhileClosed),
                         [](const testing::TestParamInfo<EndedWhileClosed>& info) { return info.param.name; });

}  // namespace shared_phone_test
