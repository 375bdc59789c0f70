// Edges of the opening: the lock's answers, the cache's two hours, a cancel, the pending-deletion list,
// and the older lock list's effect on the command cache.
#include "tests/Classes/ViewControllers/Home/UnlockFixture.h"

#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Utils/Base64.h"
#include "tests/support/ServiceTestSupport.h"

using namespace unlock_test;

namespace sc = server_commands;

// Sends openings, command fetches, a cancel and list requests through the models and checks what
// each leaves behind: the dialog, the result given to the finish block, and the rows in the local
// tables. The first tests run on the fixture's lock service and simulated lock, where time moves
// only as the test runs it. The older list's test uses canned replies instead, so that the
// requested page number is the one thing that differs between two good requests. Each test sets up
// its stored rows before the call whose effect on them it checks.
TEST_F(UnlockTest, TheLocksAnswerDecidesTheEnding) {
    auto lock = addLock(16, 1);
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* dialog;
        bool success;
        bool cacheKept;
    };
    // The cases run in this order on one lock and one key. A failed ending removes the cached
    // command, so the case after it starts from a newly fetched one.
    const Case cases[] = {
        {"opened again",
         [&] { lock->engine().faults().statusFor[kBleCmdUnlock] = kBleStatusDoorOpenedAgain; }, "开锁成功",
         true, true},
        {"other status", [&] { lock->engine().faults().statusFor[kBleCmdUnlock] = kBleStatusFailed; },
         "开锁失败，其他错误", false, false},
        {"wrong reply",
         [&] {
             // A deletion where the open-door command should be: the lock answers 0x200E.
             auto command = fetchCommand(front);
             CMD_VALUES values;
             values.lock_id = 0x0A000201u;
             // The changed command is saved under the same key, so the fetch inside open() finds
             // it in the cache and sends it in place of a good one.
             command->command = base64Encode(sc::deletePassword(values, {sc::kCustomPassword, 1}));
             MainModel::saveKeyCmd(command);
         },
         "开锁失败", false, false},
        {"no answer", [&] { lock->engine().faults().dropReplies = 1; }, "开锁失败", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults are cleared before arrange, which sets the one fault of the case. In the other
        // order the new fault would be wiped, and without the clearing the last case's fault would
        // still act.
        lock->engine().faults() = {};
        c.arrange();
        Finished finished;
        EXPECT_EQ(open(front, finished), c.dialog);
        // The comparison is with a list of one, so an opening that reported its end twice would
        // fail here even if both results were right.
        EXPECT_EQ(finished.oks(), std::vector<bool>{c.success});
        EXPECT_EQ(cachedCommand("5") != nullptr, c.cacheKept);
        runFor(6);
    }
    // The events are counted over all four cases together, so a count of 1 also shows that none of
    // the other three logged it.
    EXPECT_EQ(eventCount("030203"), 1);  // the wrong reply
    EXPECT_EQ(eventCount("030204"), 1);  // no answer
}

TEST_F(UnlockTest, ACachedCommandServesTwoHours) {
    addLock(16, 1);
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    auto first = fetchCommand(front);
    ASSERT_TRUE(first);
    // At 7200 seconds the stored command is still served; the further 1.5 seconds below take its
    // age past the limit and the next fetch brings a new one. The creation time tells the two
    // apart.
    runFor(7200);
    auto same = fetchCommand(front);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->cmd_create_time, first->cmd_create_time);
    runFor(1.5);
    auto fresh = fetchCommand(front);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh->cmd_create_time, first->cmd_create_time);
}

TEST_F(UnlockTest, ACancelEndsTheOpeningOnceAsFailed) {
    addLock(16, 1);
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    auto command = fetchCommand(front);
    Finished finished;
    ASSERT_TRUE(model->openLockWith(front, command, finished.handler()));
    model->cancelUnlock();
    // The clock has not run since the cancel, so the finish block must have been called inside
    // cancelUnlock itself.
    EXPECT_EQ(finished.oks(), std::vector<bool>{false});
    EXPECT_FALSE(model->isUnlocking());
    // Thirty more seconds let late answers from the lock or timers arrive; none may call the
    // finish block again.
    runFor(30);
    EXPECT_EQ(finished.calls.size(), 1u);
    EXPECT_EQ(eventCount("030301"), 0);
}

TEST_F(UnlockTest, AnEmptyPendingListForgetsTheLocksStoredDeletions) {
    // The seeded server holds deletions for lock 5 only, so this row for lock 6 exists just on the
    // phone and the server's empty list must remove it.
    auto stored = std::make_shared<DeleteKeyCMDModel>();
    stored->lock_id = "6";
    stored->Id = "99";
    stored->command_val = "AA==";
    MorvaneDeleteUnlockKeyHelper().saveDeleteUnlockKeyModel(stored);
    // Empty means no answer yet, which differs from a refusal. It is reset before each further
    // request, or the wait would end at once on the old answer.
    std::optional<bool> ok;
    model->requestAndSaveDeletePWDCmdListForLockId("6", [&](platform::Status result) { ok = result.ok(); });
    runUntil([&] { return ok.has_value(); }, 30);
    EXPECT_EQ(ok, true);
    EXPECT_TRUE(MorvaneDeleteUnlockKeyHelper().getAllDeleteKeyCommandsForLockId(std::string("6")).empty());

    // Lock 5 has two waiting on the server; a lock id it does not know is refused and stores nothing.
    ok.reset();
    model->requestAndSaveDeletePWDCmdListForLockId("5", [&](platform::Status result) { ok = result.ok(); });
    runUntil([&] { return ok.has_value(); }, 30);
    EXPECT_EQ(MorvaneDeleteUnlockKeyHelper().getAllDeleteKeyCommandsForLockId(std::string("5")).size(), 2u);
    ok.reset();
    model->requestAndSaveDeletePWDCmdListForLockId("", [&](platform::Status result) { ok = result.ok(); });
    // Nothing runs the loop after the call, so an empty lock id must be refused before the call
    // returns.
    EXPECT_EQ(ok, false);
}

namespace {

class OlderListTest : public testing_support::ServiceTest {};

}  // namespace

TEST_F(OlderListTest, ARefreshedListEmptiesTheCommandCacheAndALaterPageDoesNot) {
    replies["blm/lock/list.do"] = {
        {"rlt_code", "KX0000"},
        {"rlt_msg", ""},
        {"data", {{"rows", {{{"Id", "5"}, {"lock_no", "10.0.2.1"}, {"name", "前门"}}}}}}};
    // Puts a command for key 5 into the cache. It is called again after a refresh has emptied the
    // table, since the last check needs a row that could be lost.
    auto fill = [] {
        KeyCMDModel command;
        command.key_id = "5";
        command.command = "AA==";
        MainModel::saveKeyCmd(std::make_shared<KeyCMDModel>(command));
    };
    // Requests one page and waits for its rows. If the block is not called within 30 seconds the
    // result is an error, so the caller's check fails instead of reading an empty optional.
    auto page = [&](int number) {
        std::optional<platform::Result<nlohmann::json>> rows;
        MainModel::create()->gainLockListMassageWithDic(
            {{"current_page", number}, {"page_size", 500}},
            [&](platform::Result<nlohmann::json> r) { rows = r; });
        runUntil([&] { return rows.has_value(); }, 30);
        return rows.value_or(platform::quietError("no answer"));
    };
    fill();
    // Page 1 goes first because it must leave the cache alone; page 0 is the refresh that empties
    // it.
    auto rows = page(1);
    ASSERT_TRUE(rows);
    EXPECT_TRUE(cachedCommand("5"));
    auto locks = MainModel::parsegainLockListMassageWithData(*rows);
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0]->name, "前门");
    ASSERT_TRUE(page(0));
    EXPECT_FALSE(cachedCommand("5"));

    fill();
    replies["blm/lock/list.do"] = {{"rlt_code", "XX0001"}, {"rlt_msg", "失败"}};
    // This is page 0 again, but refused: the cache is emptied only when a refresh succeeds.
    EXPECT_FALSE(page(0));
    EXPECT_TRUE(cachedCommand("5"));
}
