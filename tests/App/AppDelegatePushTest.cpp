/*
 * Hands remote and local notifications to a launched delegate and checks where their effects show:
 * the lock tables, the notifications posted inside the application, the push client and the alert.
 * The fixture stores locks "12" and "13", makes "12" the current and first used one, and records
 * the names of posted notifications in order. A payload's action and lock index decide what is
 * deleted and posted. The last tests change the bundle identifier setting, under which the
 * delegate leaves pushes and device tokens alone, and put it back afterwards.
 */
#include <gtest/gtest.h>

#include "App/AppDelegate.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UIKit/Driver.h"
#include "tests/App/AppDelegateTest.h"

namespace {

using platform::ui::Application;

class AppDelegatePushTest : public AppDelegateTest {
  protected:
    void SetUp() override {
        AppDelegateTest::SetUp();
        for (const char* name :
             {AppDelegate::kLockDeletedNotification, AppDelegate::kCardDeletedNotification,
              AppDelegate::kMemberLogoutNotification, AppDelegate::kCloseViewNotification}) {
            // Names are appended as they are posted, so a comparison with the recorded list checks
            // their order and number as well as their presence.
            platform::NotificationCenter::defaultCenter().addObserver(
                owner, name, [this](const platform::Notification& n) { posted.push_back(n.name); });
        }
        // Two locks are stored so that a deletion test can also show that the other lock kept its
        // rows.
        for (const char* lockId : {"12", "13"}) storeLock(lockId);
        storeFirstUsed("12");
        // Makes "12" the current lock, the same one that is marked as first used. Deleting it
        // closes its screens, while ending access to "13" does not.
        platform::Preferences::standard().setObject("lock_id", "12");
    }

    static void storeFirstUsed(const std::string& lockId) {
        HFUserFirstUsedLockerDB first;
        first.createDataBase();
        auto model = std::make_shared<HFUserLockerModel>();
        model->Id = lockId;
        first.addFirstUsedLocker(model);
    }

    static void storeLock(const std::string& lockId) {
        HFUserLockersListDB lockers;
        lockers.createDataBase();
        HFUserLockerModel model;
        model.Id = lockId;
        model.lock_no = "10.1.2." + lockId;
        lockers.updateLockerInfoWithEntity(model);
        KeyCmdDB commands;
        commands.createDataBase();
        KeyCMDModel command;
        command.key_id = lockId;
        command.lock_id = lockId;
        command.command = "AAEC";
        command.cmd_create_time = std::to_string(platform::RunLoop::main().nowSeconds());
        commands.updateKeyCMDWithKeyCMDModel(command);
    }
    // True needs a row in both tables, so a true result shows that neither the lock nor its cached
    // command was touched.
    static bool lockStored(const std::string& lockId) {
        HFUserLockersListDB lockers;
        lockers.createDataBase();
        KeyCmdDB commands;
        commands.createDataBase();
        return lockers.lockerIsExist(lockId) && commands.cmdIsExist(lockId);
    }
    static bool firstUsedStored() {
        HFUserFirstUsedLockerDB first;
        first.createDataBase();
        return first.getFirstUsedLocker() != nullptr;
    }
    // The alert as the driver reads it; a missing message leaves the title alone.
    static std::string pushAlert(const std::string& message) {
        return "<alert>\n  \"岚启推送\"\n" + (message.empty() ? "" : "  \"" + message + "\"\n") +
               "  [确定]\n";
    }
    // Calls the delegate directly, then lets the interface settle so that the alert can be read as
    // soon as this returns.
    void push(const nlohmann::json& payload) {
        delegate->didReceiveRemoteNotification(payload);
        ui.settle();
    }

    // Passed as the observers' owner when they are registered; the fixture holds it for the whole
    // test, as it does the list they write to.
    std::shared_ptr<int> owner = std::make_shared<int>();
    std::vector<std::string> posted;
};

TEST_F(AppDelegatePushTest, LockDeletedForTheCurrentLock) {
    push({{"action", 7}, {"locker_index", "12"}, {"aps", {{"alert", "门锁已被删除"}}}});
    EXPECT_FALSE(lockStored("12"));
    EXPECT_FALSE(firstUsedStored());
    EXPECT_TRUE(lockStored("13"));
    // The deletion is posted before the request to close the screens. The trailing space belongs
    // to the first name and has to match.
    EXPECT_EQ(posted, (std::vector<std::string>{"ZKDelectSuccessNotificationName ",
                                                "closeViewControllerSuccessNotificationName"}));
    EXPECT_EQ(ui.alertText(), pushAlert("门锁已被删除"));
    EXPECT_EQ(platform::PushClient::shared().payloads().size(), 1u);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    EXPECT_EQ(ui.alertText(), "");
}

// Nothing of the lock changed: the user stays on its screens.
TEST_F(AppDelegatePushTest, CardDeletedKeepsTheLocalDataAndTheScreens) {
    // The action comes as text here and as a number in the neighbouring tests: both forms must be
    // understood.
    push({{"action", "9"}, {"locker_index", "12"}, {"aps", {{"alert", "门卡已删除"}}}});
    EXPECT_TRUE(lockStored("12"));
    EXPECT_TRUE(firstUsedStored());
    EXPECT_EQ(posted, (std::vector<std::string>{"ZKdelecCardSuccessNotificationName"}));
    EXPECT_EQ(ui.alertText(), pushAlert("门卡已删除"));
}

TEST_F(AppDelegatePushTest, MemberAccessEndedForAnotherLock) {
    // Lock "13" is not the current one, so its rows go, but the first used lock stays and no
    // request to close the screens is posted.
    push({{"action", 10}, {"locker_index", "13"}, {"aps", {{"alert", "您的授权已结束"}}}});
    EXPECT_FALSE(lockStored("13"));
    EXPECT_TRUE(lockStored("12"));
    EXPECT_TRUE(firstUsedStored());
    EXPECT_EQ(posted, (std::vector<std::string>{"ZKMemberLogoutSuccessNotificationName"}));
    EXPECT_EQ(ui.alertText(), pushAlert("您的授权已结束"));
}

TEST_F(AppDelegatePushTest, OtherActionsOnlyShowTheAlert) {
    // Without an "aps" part there is no message, and the alert shows its title and button alone.
    push({{"action", 3}, {"locker_index", "12"}});
    EXPECT_TRUE(lockStored("12"));
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(ui.alertText(), pushAlert(""));
}

// An action past an int's range is no known action, as a number or as text: never one that deletes a
// lock because its low bits read so.
TEST_F(AppDelegatePushTest, AnActionPastTheRangeOfAnIntIsNoKnownAction) {
    // Cut to 32 bits, the first two would read as 7: 4294967296 + 7 = 4294967303, and -4294967296
    // + 7 = -4294967289. The third has 10 in its low bits and is too large even for a signed
    // 64-bit integer. The last is the first number as text.
    const nlohmann::json actions[] = {std::int64_t{1} << 32 | 7, -(std::int64_t{1} << 32) + 7,
                                      (std::uint64_t{1} << 63) | 10, "4294967303"};
    for (const auto& action : actions) {
        SCOPED_TRACE(action.dump());
        // The rows are stored again and the record emptied for each value, so one round cannot
        // influence the result of the next.
        storeLock("12");
        storeFirstUsed("12");
        posted.clear();
        push({{"action", action}, {"locker_index", "12"}, {"aps", {{"alert", "门锁已被删除"}}}});
        EXPECT_TRUE(lockStored("12"));
        EXPECT_TRUE(firstUsedStored());
        EXPECT_TRUE(posted.empty());
        EXPECT_EQ(ui.alertText(), pushAlert("门锁已被删除"));
        // A shown alert stays until its button is pressed; left open, its text would be read in
        // the next round in place of the new one.
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    }
}

TEST_F(AppDelegatePushTest, TheDeviceTokenGoesToThePushClientInTheStoreBuildOnly) {
    // The explicit length makes this a string of raw bytes, which must reach the push client
    // unchanged.
    delegate->didRegisterForRemoteNotifications(std::string("\x01\x02\x03", 3));
    EXPECT_EQ(platform::PushClient::shared().deviceToken(), (platform::Bytes{1, 2, 3}));
    platform::Settings::shared().set("bundleIdentifier", "cn.quorvex.locker.beta");
    delegate->didRegisterForRemoteNotifications(std::string("\x04", 1));
    // The token given under the other identifier was dropped, so the first one is still in place.
    EXPECT_EQ(platform::PushClient::shared().deviceToken(), (platform::Bytes{1, 2, 3}));
    platform::Settings::shared().remove("bundleIdentifier");
}

TEST_F(AppDelegatePushTest, ABuildWithAnotherIdentifierIgnoresPushes) {
    platform::Settings::shared().set("bundleIdentifier", "cn.quorvex.locker.beta");
    // The same action and lock delete the rows of "12" under the production identifier; here the
    // push client is not given the payload either.
    push({{"action", 7}, {"locker_index", "12"}, {"aps", {{"alert", "x"}}}});
    EXPECT_TRUE(lockStored("12"));
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_TRUE(platform::PushClient::shared().payloads().empty());
    platform::Settings::shared().remove("bundleIdentifier");
}

TEST_F(AppDelegatePushTest, FetchAndLocalNotificationsInEitherBuild) {
    using Fetch = platform::ui::ApplicationDelegate::FetchResult;
    struct Case {
        const char* identifier;  // empty: the production one
        bool handled;
    };
    // The empty identifier leaves the setting untouched, so the first round runs as the production
    // build.
    for (const Case& c : {Case{"", true}, Case{"cn.quorvex.locker.beta", false}}) {
        SCOPED_TRACE(c.identifier);
        if (*c.identifier) platform::Settings::shared().set("bundleIdentifier", c.identifier);
        posted.clear();
        // The push client's calls add up over the rounds. Remembering their number here lets the
        // comparison below take just the calls of this round.
        const auto calls = platform::PushClient::shared().calls().size();
        std::vector<Fetch> fetched;
        delegate->didReceiveRemoteNotificationForFetch({{"action", 9}, {"locker_index", "12"}},
                                                       [&](Fetch result) { fetched.push_back(result); });
        delegate->didReceiveLocalNotification({{"alertBody", "本地通知"}});
        ui.settle();
        // The fetch always completes with new data; the rest happens in the store build only.
        EXPECT_EQ(fetched, std::vector<Fetch>{Fetch::NewData});
        // The single post comes from the remote notification, whose action 9 announces a deleted
        // card; the local notification adds none.
        EXPECT_EQ(posted.size(), c.handled ? 1u : 0u);
        const std::vector<std::string> expected =
            c.handled ? std::vector<std::string>{"payload", "local"} : std::vector<std::string>{};
        EXPECT_EQ(std::vector<std::string>(platform::PushClient::shared().calls().begin() + calls,
                                           platform::PushClient::shared().calls().end()),
                  expected);
        if (c.handled) {
            ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        }
        // The setting is shared by the whole process; left behind, it would make the delegate
        // ignore the pushes of later tests.
        platform::Settings::shared().remove("bundleIdentifier");
    }
}

}  // namespace
