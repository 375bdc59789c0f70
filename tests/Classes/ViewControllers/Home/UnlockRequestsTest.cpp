// The opening's server requests against canned replies: the command request's fields for every op
// type, the command's receipt time, the server's messages, and the older list's failures.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/Ble/MainModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/GetUnlockHistoryModel.h"
#include "Classes/Domain/UnlockVCModel.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/support/ServiceTestSupport.h"

using nlohmann::json;

namespace {

// Sends the models' requests to canned replies and checks three things: the fields sent, what the
// caller's block receives, and which alert the user sees. A path with no canned reply stands for a
// request that gets no answer, so tests remove the entry to produce that failure. The screen is
// made for each test but takes part only when a test hands it to a model, which is how the cases
// with and without a screen differ. Tests that loop over cases clear the alerts first, because the
// list is shared by the whole test.
class UnlockRequestsTest : public testing_support::ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // These stored values stand for a signed-in user. The userId comes back as user_id in the
        // command request's fields.
        SaveUserDataHelp::saveUserMessage("T0K", "token");
        SaveUserDataHelp::saveUserMessage("7", "userId");
        screen = platform::ui::ViewController::create<BaseViewController>();
    }
    // The command request; (reply handed to the block, whether the block was called).
    std::pair<std::optional<json>, bool> command(const std::shared_ptr<MainModel>& model,
                                                 const std::string& opType) {
        // The flag starts as false, so a block that was never called can be told from one called
        // without a reply; both leave the first part empty.
        std::pair<std::optional<json>, bool> out;
        model->gainKeyCmdForLockId("5", opType, [&](platform::Result<json> reply) {
            out = {reply ? std::optional<json>(*reply) : std::nullopt, true};
        });
        runUntil([&] { return out.second; }, 10);
        return out;
    }
    std::shared_ptr<BaseViewController> screen;
};

}  // namespace

TEST_F(UnlockRequestsTest, EveryCommandRequestCarriesTheVersionAndSource) {
    replies["command/get_command.do"] = {
        {"rlt_code", "KX0000"}, {"rlt_msg", ""}, {"data", {{"command_val", "AQI="}}}};
    // The two stored times are sent as auth_time_start and auth_time_end; the request takes them
    // from the store, not from its arguments.
    SaveUserDataHelp::saveUserMessage("1000", "lockerStratTime");
    SaveUserDataHelp::saveUserMessage("2000", "lockerEndTime");
    auto model = MainModel::create();
    std::size_t index = 0;
    for (const char* opType : {MainModel::kOpenDoor, MainModel::kAddCard, MainModel::kResetSecret}) {
        SCOPED_TRACE(opType);
        EXPECT_TRUE(command(model, opType).first);
        // The index grows by one for each command, so this also relies on a command making a
        // single request. An extra one would shift the fields read in the next round.
        const auto fields = fieldsOf(index++);
        // Whole maps are compared, so an added field fails the test just as a missing one does.
        // Only op_type changes between the rounds.
        EXPECT_EQ(fields, (std::map<std::string, std::string>{{"lock_id", "5"},
                                                              {"op_type", opType},
                                                              {"version", "1.0"},
                                                              {"source", "21"},
                                                              {"user_id", "7"},
                                                              {"auth_time_start", "1000"},
                                                              {"auth_time_end", "2000"}}));
    }
}

TEST_F(UnlockRequestsTest, ACommandReceivedAtTReadsAsTAndIsCached) {
    // The quarter second gives the clock a fraction, which the check for a decimal point below
    // depends on.
    runFor(12.25);
    const double t = platform::RunLoop::main().nowSeconds();
    MainDataModel lock;
    lock.Id = "5";
    lock.lock_no = "10.0.2.1";
    auto built = MainModel::parseKeyCMDModelForLock(&lock, {{"data", {{"command_val", "AQI="}}}});
    ASSERT_TRUE(built && built->cmd_create_time);
    // The reply holds no time of its own. The receipt time is read from the run loop's clock while
    // parsing, and the clock does not move between reading t and this call.
    EXPECT_NEAR(std::stod(*built->cmd_create_time), t, 1e-3);
    EXPECT_NE(built->cmd_create_time->find('.'), std::string::npos);  // the fraction is kept
    // The key id and lock number come from the lock passed in, since the reply carries only
    // command_val.
    EXPECT_EQ(built->key_id, "5");
    EXPECT_EQ(built->lock_no, "10.0.2.1");
    // Without a command_val, or without a lock to name the key, nothing is built, so there is no
    // half-filled command to save.
    EXPECT_FALSE(MainModel::parseKeyCMDModelForLock(&lock, {{"data", json::object()}}));
    EXPECT_FALSE(MainModel::parseKeyCMDModelForLock(nullptr, {{"data", {{"command_val", "AQI="}}}}));
    MainModel::saveKeyCmd(built);
    // The lookup needs only the lock's Id to match the saved key, and no time has passed, so the
    // command is still fresh.
    auto again = MainModel::getKeyCommandFromDBWithKey(lock);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->command, "AQI=");
}

// The server's refusal reaches the caller as no reply; its message is shown only by a model with a
// screen, and a request that got no answer shows nothing.
TEST_F(UnlockRequestsTest, ARefusedCommandShowsTheServersMessageOnlyWithAScreen) {
    struct Case {
        const char* name;
        json reply;  // null: no answer
        bool withScreen;
        const char* alert;  // "" none
    };
    // The first two cases send the same refusal and differ only in the screen. The third shows
    // that a message of one blank counts as no message, even with a screen.
    const Case cases[] = {
        {"refused, screen",
         {{"rlt_code", "UL0003"}, {"rlt_msg", "您没有该门锁的钥匙"}},
         true,
         "您没有该门锁的钥匙"},
        {"refused, no screen", {{"rlt_code", "UL0003"}, {"rlt_msg", "您没有该门锁的钥匙"}}, false, ""},
        {"refused, blank message", {{"rlt_code", "UL0003"}, {"rlt_msg", " "}}, true, ""},
        {"no answer", nullptr, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screens->alerts.clear();
        // Erasing matters because the case before this one left its refusal under the same path,
        // and the request would receive that instead of no answer.
        if (c.reply.is_null())
            replies.erase("command/get_command.do");
        else
            replies["command/get_command.do"] = c.reply;
        auto model = MainModel::create();
        if (c.withScreen) model->setCurrentViewController(screen);
        auto [reply, called] = command(model, MainModel::kOpenDoor);
        // The block must be called in every case, also when nothing is shown; a caller waiting for
        // the command would otherwise never go on.
        EXPECT_TRUE(called);
        EXPECT_FALSE(reply);
        EXPECT_EQ(screens->alerts.empty() ? std::string() : screens->alerts.front().message, c.alert);
        // The screen records requests made through it, and this list stays empty because the model
        // sends the command request itself.
        EXPECT_TRUE(screen->requestUrls().empty());
    }
}

// A failed refresh leaves the older list and the command cache; a request without an answer says so.
TEST_F(UnlockRequestsTest, AFailedOlderListRefreshKeepsBothTables) {
    // One row in each table is enough: the list row and the cached command share the id 5, and
    // both must survive the two failures below.
    MainDataModel row;
    row.Id = "5";
    MianViewLockerListDB list;
    list.createDataBase();
    list.updateUserLoginInfoWithEntity(row);
    KeyCMDModel cachedCommand;
    cachedCommand.key_id = "5";
    cachedCommand.command = "AA==";
    MainModel::saveKeyCmd(std::make_shared<KeyCMDModel>(cachedCommand));
    auto model = MainModel::create();
    model->setCurrentViewController(screen);
    // The two failures run one after the other on the same model and tables, with no refill
    // between them. A row lost in the first round would therefore also be missed in the second.
    for (const auto& [reply, dialog] : std::vector<std::pair<json, std::string>>{
             {nullptr, "网络请求出错了"}, {{{"rlt_code", "XX0001"}, {"rlt_msg", "失败"}}, ""}}) {
        SCOPED_TRACE(dialog);
        screens->alerts.clear();
        if (reply.is_null())
            replies.erase("blm/lock/list.do");
        else
            replies["blm/lock/list.do"] = reply;
        std::optional<platform::Result<json>> rows;
        // Page 0 is the request that empties the command cache when it succeeds, so it is the one
        // whose failure has to be checked.
        model->gainLockListMassageWithDic({{"current_page", 0}, {"page_size", 500}},
                                          [&](platform::Result<json> r) { rows = r; });
        runUntil([&] { return rows.has_value(); }, 10);
        ASSERT_TRUE(rows);
        // The outer optional only says that the block was called; the result inside it is the
        // failure.
        EXPECT_FALSE(*rows);
        EXPECT_EQ(screens->alerts.empty() ? std::string() : screens->alerts.front().message, dialog);
        EXPECT_TRUE(list.getUser("5"));
        KeyCmdDB cache;
        cache.createDataBase();
        EXPECT_TRUE(cache.getKeyCMDForKeyId("5"));
    }
}

// The pending-deletion request: a refusal with a message is shown over the window's root screen, even
// by a model without a screen, and the block hears NO.
TEST_F(UnlockRequestsTest, ARefusedPendingListShowsTheServersMessage) {
    replies["pwd/del_list.do"] = {{"rlt_code", "UL0003"}, {"rlt_msg", "您没有该门锁的钥匙"}};
    // No screen is given here, unlike the command request's refusal, which stays silent without
    // one.
    auto model = UnlockVCModel::create();
    std::optional<bool> ok;
    model->requestAndSaveDeletePWDCmdListForLockId("5", [&](platform::Status result) { ok = result.ok(); });
    runUntil([&] { return ok.has_value(); }, 10);
    EXPECT_EQ(ok, false);
    // The count is asserted before the first alert is read, as reading from an empty list would be
    // undefined behaviour.
    ASSERT_EQ(screens->alerts.size(), 1u);
    EXPECT_EQ(screens->alerts[0].message, "您没有该门锁的钥匙");
    // The lock id is the only field this request carries; the stored user id is not added, though
    // the command request sends it.
    EXPECT_EQ(fieldsOf(0), (std::map<std::string, std::string>{{"lock_id", "5"}}));
}

// The server's record list: a request that got no answer reaches the caller as the judged failure.
TEST_F(UnlockRequestsTest, AnUnansweredRecordListIsJudged) {
    auto model = GetUnlockHistoryModel::create();
    bool called = false;
    platform::ErrorPtr judged;
    // No reply is set for this path, so the request fails. The error is copied out of the block to
    // be checked once the loop has stopped.
    model->readOpenListFromServersForLockID("5", 0, 1, 1, 20, [&](auto rows) {
        called = true;
        EXPECT_FALSE(rows);
        judged = rows.error();
    });
    runUntil([&] { return called; }, 10);
    ASSERT_TRUE(judged);
    // The caller receives the code that NetWorkRemind defines for a failed request, and is left to
    // decide what to tell the user, since no alert is shown.
    EXPECT_EQ(judged->code, NetWorkRemindResult::kRequestFailed);
    EXPECT_TRUE(screens->alerts.empty());
}

// A lost session is told once, by the session drop's own alert: the requests made around an opening do
// not show the server's message a second time.
TEST_F(UnlockRequestsTest, ALostSessionShowsOnlyTheSessionDropsAlert) {
    struct Case {
        const char* name;
        const char* path;
        // Starts the request with a model over the screen; sets `done` when it has ended.
        std::function<std::shared_ptr<void>(bool& done)> start;
    };
    // Each start returns its model as a plain shared pointer, so the loop can hold models of
    // different classes in one variable. Holding it keeps the model alive until its request has
    // ended.
    const Case cases[] = {
        {"pending deletions", "pwd/del_list.do",
         [&](bool& done) {
             auto model = UnlockVCModel::create(screen);
             model->requestDeletePWDCmdForLockId("5", [&done](auto) { done = true; });
             return std::shared_ptr<void>(model);
         }},
        {"command", "command/get_command.do",
         [&](bool& done) {
             auto model = MainModel::create();
             model->setCurrentViewController(screen);
             model->gainKeyCmdForLockId("5", MainModel::kOpenDoor, [&done](auto) { done = true; });
             return std::shared_ptr<void>(model);
         }},
        {"record upload", "lock/open_lock_his_upload.do",
         [&](bool& done) {
             auto model = GetUnlockHistoryModel::create();
             model->setCurrentViewController(screen);
             // The upload reports its end through this member and not through an argument, so it
             // is set before the upload starts.
             model->uploadFinished = [&done](bool) { done = true; };
             auto row = std::make_shared<UnlockHistoryModel>();
             row->lockerId = "5";
             row->unlockTime = 1000;
             model->uploadOpenHisList({row});
             return std::shared_ptr<void>(model);
         }},
    };
    for (const auto& c : cases) {
        // Both codes are tried on each of the three paths, which makes six runs.
        for (const char* code : {"CM0001", "CM0003"}) {
            SCOPED_TRACE(std::string(c.name) + " " + code);
            screens->alerts.clear();
            replies[c.path] = {{"rlt_code", code}, {"rlt_msg", "登录已失效"}};
            bool done = false;
            auto model = c.start(done);
            ASSERT_TRUE(runUntil([&] { return done; }, 10));
            // The model has a screen and the reply has a message, which for another refusal would
            // bring up the model's own alert. Exactly one alert therefore means that the model
            // kept silent and left the telling to the session drop.
            ASSERT_EQ(screens->alerts.size(), 1u);
            EXPECT_EQ(screens->alerts[0].message, "登录已失效");
            EXPECT_TRUE(screen->requestUrls().empty());
        }
    }
}
