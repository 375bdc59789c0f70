// Deleting a door card near the lock end to end: the lock service emulator (in process) makes the
// deletion frame, the model relays it to the simulated lock on the simulated radio, and the lock's
// answer decides whether the service is told. The deletion ends once, with one dialog, and
// `finishHandle` runs once.
#include "tests/Classes/Ble/CardModelFixture.h"

#include "Classes/Ble/HFMemberDetailVCModel.h"
#include "Peers/LockService/CardRoutes.h"
#include "Peers/LockService/UnlockRoutes.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Utils/Base64.h"

using namespace ble_test;
using lockservice::Json;

namespace {

namespace sc = server_commands;

// The fixture seeds this number on the service and `addCardLock` puts it in the simulated lock, so
// both sides describe one card. A different number on either side would make the lock answer for a
// card it does not hold.
constexpr std::uint32_t kCardNum = 0xC0FFEE;
// Both paths double as keys: `lastForms`, `canned`, `held` and `count` look a request up by them,
// so a test can read, replace, park or count the same call the model makes.
constexpr const char* kDeleted = "lock/fk_device_del_success.do";
constexpr const char* kCommand = "lock/auth_device.do";

class CardDeletionTest : public CardModelTest<HFMemberDetailVCModel> {
  protected:
    CardDeletionTest() : CardModelTest(kCardNum, "保洁卡") {}

    // The simulated lock holding the card.
    std::shared_ptr<SimLock> addCardLock(int type) {
        // The card is written straight into the engine's state, without a command over the radio,
        // so the packets the lock records later come from the deletion alone. The map is keyed by
        // card number, and assigning again replaces the entry.
        auto simLock = addSimLock(type);
        simLock->engine().state().cards[kCardNum] = locksim::StoredCard{kCardNum, 1, 0, 0xFFFFFFFF};
        return simLock;
    }
    std::shared_ptr<KeyCMDModel> requestCommand(ErrorPtr* error = nullptr) {
        // A flag of its own, because a failed request also leaves `command` null; waiting on the
        // pointer would make a refusal run to the limit.
        bool done = false;
        std::shared_ptr<KeyCMDModel> command;
        // `cardId()` asks the service at the moment of the call, so after a deletion this would
        // ask for "0".
        model->requestForDeleteCardCMDWithLock(lock, cardId(),
                                               [&](platform::Result<std::shared_ptr<KeyCMDModel>> c) {
                                                   done = true;
                                                   command = c.valueOr(nullptr);
                                                   if (error) *error = c.error();
                                               });
        runUntil([&] { return done; }, 30);
        return command;
    }
    // Runs the deletion and presses its dialog; the dialog's text.
    std::string deleteCard(const std::shared_ptr<KeyCMDModel>& command, Finished& finished) {
        // The lock comes from the caller's setup, not from here: with no simulated lock added, the
        // same helper follows the not-found path to its dialog.
        model->deleteCMDModel(lock, command, cardId(), finished.handler());
        runUntil([&] { return !screens->alerts.empty(); }, 120);
        // Read before the press, since a pressed dialog leaves `screens->alerts`. A second dialog
        // would stay in that list, which is why callers check that it is empty afterwards.
        const auto message = screens->lastAlertMessage();
        screens->pressAlert();
        runUntil([&] { return !finished.calls.empty(); }, 10);
        return message;
    }
    // Asks the emulator directly as the owner, past the model, so the assertions see what the
    // service holds and not what the model believes.
    Json serviceCards() {
        return server.call("lock/device_list.do",
                           testing_support::signedIn(server, "owner", {{"lock_id", "5"}}))["data"];
    }
    // The service's id of the lock's card ("0" when it has none).
    std::string cardId() {
        const auto cards = serviceCards();
        return cards.empty() ? "0" : cards[0]["id"].get<std::string>();
    }
};

// Adds the lock type as a parameter to the ordinary fixture, so the tests that need no parameter
// can stay on `CardDeletionTest`.
class CardDeletionByType : public CardDeletionTest, public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(CardDeletionByType, TheLockDropsTheFrameTheServiceMadeAndTheServiceIsTold) {
    auto simLock = addCardLock(GetParam());
    ErrorPtr error;
    auto command = requestCommand(&error);
    ASSERT_TRUE(command);
    EXPECT_FALSE(error);
    EXPECT_EQ(command->key_id, "5");
    EXPECT_EQ(command->lock_id, "5");
    EXPECT_EQ(command->lock_no, testing_support::kFrontLockAddress);
    // What the model posted, as opposed to what came back. `cardId()` can serve as the expected id
    // here because the service still lists the card.
    EXPECT_EQ(lastForms[kCommand].at("op_type"), "1");
    EXPECT_EQ(lastForms[kCommand].at("device_id"), cardId());

    Finished finished;
    EXPECT_EQ(deleteCard(command, finished), "删除门卡成功");
    ASSERT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(finished.calls[0].first);
    EXPECT_TRUE(simLock->engine().state().cards.empty());
    EXPECT_TRUE(serviceCards().empty());
    // A literal is needed this time: the service's list is empty by now, so `cardId()` would give
    // "0" and not the id that was confirmed.
    EXPECT_EQ(lastForms[kDeleted].at("device_id"), "1");
    // The service's own trail is compared with what the engine took in. One entry on each side
    // with equal bytes shows that the model relayed the frame unaltered and sent it once, also for
    // type 16, whose packets travel inside an encrypted frame.
    const auto issued = lockservice::issuedCommands(server, 5, lockservice::kCardDeletionTrail);
    const auto received = simLock->engine().receivedPackets(kBleCmdDeleteCard);
    ASSERT_EQ(issued.size(), 1u);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(issued[0], received[0]);
    EXPECT_EQ(screens->busyVisible, 0);

    // A link lost after the end runs nothing again.
    radio->dropLink(simLock);
    // Leaves time for a late disconnect callback; without it the two checks below would pass
    // before anything could go wrong.
    runFor(5);
    EXPECT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(screens->alerts.empty());
}
// Type 1 takes the packet as it is and type 16 takes it in an encrypted frame, so the deletion is
// run over both ways of sending.
INSTANTIATE_TEST_SUITE_P(LockTypes, CardDeletionByType, testing::Values(1, 16), lockTypeName);

// One lock and one service serve all the cases, so each round has to undo the last: the forced
// status is cleared, the count is taken anew, and the card is put back on both sides. For status 1
// the round gives the failure dialog, a count difference of 0 and a finish with false, and the
// service's card stays where it was.
TEST_F(CardDeletionTest, TheLocksAnswerDecidesWhetherTheServiceIsTold) {
    struct Case {
        std::optional<std::uint32_t> status;  // forced on 0x6018; none: the lock's own answer
        bool holdsCard;
        const char* message;
        bool told;
    };
    const Case cases[] = {
        {std::nullopt, false, "删除门卡成功", true},  // no such card (2) counts as dropped
        {2, true, "删除门卡成功", true},
        {1, true, "删除门卡失败", false},
        {0x1001, true, "删除门卡失败", false},
    };
    auto simLock = addCardLock(16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message + std::string(" ") + std::to_string(c.status.value_or(99)));
        // A reference into the live engine, so clearing the cards here and restoring one at the
        // end of the round act on the lock itself.
        auto& state = simLock->engine().state();
        // With the card gone and no status forced, the engine has to work out "no such card" by
        // itself, which checks the real answer beside the forced 2 of the next case.
        if (!c.holdsCard) state.cards.clear();
        simLock->engine().faults().statusFor.clear();
        if (c.status) simLock->engine().faults().statusFor[kBleCmdDeleteCard] = *c.status;
        // `count` runs on over the whole test, so the round is judged by the difference: 1 when
        // the service was told, otherwise 0.
        const auto before = count(kDeleted);
        auto command = requestCommand();
        ASSERT_TRUE(command);
        Finished finished;
        EXPECT_EQ(deleteCard(command, finished), c.message);
        ASSERT_EQ(finished.calls.size(), 1u);
        EXPECT_EQ(finished.calls[0].first, c.told);
        EXPECT_EQ(count(kDeleted) - before, c.told ? 1 : 0);
        EXPECT_TRUE(screens->alerts.empty());
        // A confirmed deletion has removed the card from the service. Without the new seed, the
        // next `requestCommand` would find no card and ask with "0".
        if (c.told) {
            // Back for the next case.
            server.seed({{"locks",
                          {{{"lock_id", "5"},
                            {"address", testing_support::kFrontLockAddress},
                            {"kind", 2},
                            {"owner", "7"},
                            {"cards", {{{"card_num", kCardNum}}}}}}}});
        }
        // Needed after every round, since the card may have been cleared above or dropped by the
        // lock; where it is still there, the same value is written over it.
        state.cards[kCardNum] = locksim::StoredCard{kCardNum, 1, 0, 0xFFFFFFFF};
    }
}

TEST_F(CardDeletionTest, ARefusedConfirmationFailsAndTheRetrySucceedsThroughNoSuchCard) {
    auto simLock = addCardLock(1);
    auto command = requestCommand();
    ASSERT_TRUE(command);
    // Replaces the service's answer to the confirmation alone. The frame was requested before
    // this, and the lock still carries it out, so the failure falls between the two sides.
    canned[kDeleted] = {{"rlt_code", "CD0003"}, {"rlt_msg", "无权操作该门锁"}};
    Finished finished;
    EXPECT_EQ(deleteCard(command, finished), "门锁删除门卡失败，请稍后重试");
    ASSERT_EQ(finished.calls.size(), 1u);
    EXPECT_FALSE(finished.calls[0].first);
    // The two sides now disagree: the lock has dropped the card while the service still lists it.
    // The retry can mend this because the model counts the lock's "no such card" as a deletion.
    EXPECT_TRUE(simLock->engine().state().cards.empty());
    EXPECT_EQ(serviceCards().size(), 1u);
    EXPECT_TRUE(screens->alerts.empty());  // a refusal with a message shows nothing more

    // From here the emulator answers the confirmation itself, so the retry really removes the card
    // from the service.
    canned.erase(kDeleted);
    Finished retry;
    // A new frame is requested for the retry; `cardId()` still finds the card, since the refused
    // confirmation left it on the service.
    EXPECT_EQ(deleteCard(requestCommand(), retry), "删除门卡成功");
    ASSERT_EQ(retry.calls.size(), 1u);
    EXPECT_TRUE(retry.calls[0].first);
    EXPECT_TRUE(serviceCards().empty());
}

TEST_F(CardDeletionTest, ALostLinkEndsOnceAndTellsNobody) {
    auto simLock = addCardLock(1);
    auto command = requestCommand();
    ASSERT_TRUE(command);
    // The lock never answers the frame: the link goes while the model waits.
    simLock->engine().faults().dropReplies = 1;
    Finished finished;
    // Called directly and not through `deleteCard`, because the link has to go between the frame's
    // arrival and the dialog.
    model->deleteCMDModel(lock, command, cardId(), finished.handler());
    // Waiting for the packet at the lock pins the moment: the frame has been delivered, and the
    // answer is what the model lacks.
    runUntil([&] { return !simLock->engine().receivedPackets(kBleCmdDeleteCard).empty(); }, 60);
    radio->dropLink(simLock);
    runUntil([&] { return !screens->alerts.empty(); }, 60);
    // Runs on past the first dialog, so a second end, say from a reply time-out after the lost
    // link, would show up in the count below.
    runFor(10);
    ASSERT_EQ(screens->alerts.size(), 1u);
    EXPECT_EQ(screens->lastAlertMessage(), "门锁删除门卡失败");
    screens->pressAlert();
    runUntil([&] { return !finished.calls.empty(); }, 10);
    ASSERT_EQ(finished.calls.size(), 1u);
    EXPECT_FALSE(finished.calls[0].first);
    // The lock had the frame but gave no answer, and without an answer the model must not report
    // the card as deleted.
    EXPECT_EQ(count(kDeleted), 0);
    EXPECT_TRUE(screens->alerts.empty());
}

TEST_F(CardDeletionTest, ALinkLostOnceTheLockAnsweredChangesNothing) {
    auto simLock = addCardLock(1);
    auto command = requestCommand();
    ASSERT_TRUE(command);
    // Parks the confirmation on its way to the service, which stretches the time between the
    // lock's answer and the end of the deletion.
    hold(kDeleted);
    Finished finished;
    model->deleteCMDModel(lock, command, cardId(), finished.handler());
    // The model confirms after the lock's answer, so a parked confirmation proves that the lock's
    // part is over before the link is dropped.
    runUntil([&] { return !held[kDeleted].empty(); }, 60);
    ASSERT_EQ(held[kDeleted].size(), 1u);
    radio->dropLink(simLock);
    runFor(5);
    // Neither the lost link nor the lock's answer may end the deletion here; the dialog waits for
    // the service.
    EXPECT_TRUE(screens->alerts.empty());
    release(kDeleted);
    runUntil([&] { return !screens->alerts.empty(); }, 10);
    EXPECT_EQ(screens->lastAlertMessage(), "删除门卡成功");
    screens->pressAlert();
    runUntil([&] { return !finished.calls.empty(); }, 10);
    ASSERT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(finished.calls[0].first);
}

TEST_F(CardDeletionTest, ALockNotInRangeIsNotFound) {
    Finished finished;
    // No simulated lock was added, yet the frame can still be requested: that step needs the
    // service and not the radio. The search is what fails.
    EXPECT_EQ(deleteCard(requestCommand(), finished), "未发现设备");
    ASSERT_EQ(finished.calls.size(), 1u);
    EXPECT_FALSE(finished.calls[0].first);
    EXPECT_EQ(count(kDeleted), 0);
    EXPECT_EQ(screens->busyVisible, 0);
}

TEST_F(CardDeletionTest, AnUnreadableCommandFailsAsADeletion) {
    // The lock is in range and holds the card, so a failure cannot be put down to a missing
    // device, which has a dialog of its own.
    addCardLock(1);
    auto command = requestCommand();
    ASSERT_TRUE(command);
    // The rest of the command stays as the service gave it, so the text that cannot be decoded is
    // the one thing wrong with it.
    command->command = "!!!";
    Finished finished;
    EXPECT_EQ(deleteCard(command, finished), "删除门卡失败");
    ASSERT_EQ(finished.calls.size(), 1u);
    EXPECT_FALSE(finished.calls[0].first);
}

TEST_F(CardDeletionTest, NoLockOrNoCardSendsNothingAndShowsNothing) {
    // No lock: NO at once, no busy indicator.
    Finished finished;
    model->deleteCMDModel(nullptr, std::make_shared<KeyCMDModel>(), "1", finished.handler());
    // Checked without running the loop: the handler has to be called before `deleteCMDModel`
    // returns.
    ASSERT_EQ(finished.calls.size(), 1u);
    EXPECT_FALSE(finished.calls[0].first);
    EXPECT_FALSE(finished.calls[0].second);
    EXPECT_EQ(screens->busyShown, 0);

    // Without a lock id or device id nothing is sent.
    const auto before = paths.size();
    bool answered = false;
    model->requestForDeleteCardCMDWithLock(
        std::make_shared<HFUserLockerModel>(), "1",
        [&](platform::Result<std::shared_ptr<KeyCMDModel>> c) {
            // Becomes true if the callback has run by the time the call returns and its result is
            // a quiet failure, one that asks for no dialog.
            answered = platform::quiet(c);
        });
    EXPECT_TRUE(answered);
    EXPECT_EQ(paths.size(), before);
    EXPECT_TRUE(screens->alerts.empty());
}

// Every way the service gives no frame is told once over the screen, and the caller still hears the
// failure: a refusal by its message, one without a message as a failed request, a success without
// "del_command" by the deletion's own failure. The lock is never reached.
TEST_F(CardDeletionTest, EveryAnswerWithoutAFrameIsToldOnce) {
    struct Case {
        const char* name;
        Json reply;
        const char* shown;
    };
    const Case cases[] = {
        {"refused with a message", {{"rlt_code", "CD0003"}, {"rlt_msg", "无权操作该门锁"}}, "无权操作该门锁"},
        {"refused with an empty message", {{"rlt_code", "CD0003"}, {"rlt_msg", ""}}, "删除门卡失败"},
        {"refused without a message", {{"rlt_code", "KX9001"}}, "网络请求出错了"},
        {"a success without the frame",
         {{"rlt_code", "KX0000"}, {"data", {{"device_id", "1"}}}},
         "删除门卡失败"},
    };
    auto simLock = addCardLock(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the emulator's answer for this round; the next round overwrites it, so nothing
        // has to be erased in between.
        canned[kCommand] = c.reply;
        ErrorPtr error;
        EXPECT_FALSE(requestCommand(&error));
        EXPECT_TRUE(error);
        // The error has already reached the caller; the extra time lets a second dialog for the
        // same failure appear and break the count of one.
        runFor(1);
        ASSERT_EQ(screens->alerts.size(), 1u);
        EXPECT_EQ(screens->lastAlertMessage(), c.shown);
        screens->pressAlert();
        EXPECT_EQ(screens->busyShown, 0);
    }
    // A lock holding the card was in range all along, so the empty list shows that the model
    // stopped for want of a frame.
    EXPECT_TRUE(simLock->engine().receivedPackets().empty());
    EXPECT_EQ(serviceCards().size(), 1u);
}

TEST_F(CardDeletionTest, AFailedRequestIsShownOnceAndTheCallerGetsTheError) {
    hold(kCommand);
    ErrorPtr error;
    bool done = false;
    model->requestForDeleteCardCMDWithLock(lock, "1", [&](platform::Result<std::shared_ptr<KeyCMDModel>> c) {
        // Set by a failure alone. A success would leave it false, the wait would run out, and the
        // check on `error` would fail.
        done = !c;
        error = c.error();
    });
    // Gives the request time to reach the hold, so that there is something to release.
    runFor(0.1);
    release(kCommand, Json());  // the transfer fails
    runUntil([&] { return done; }, 10);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 10000);
    ASSERT_EQ(screens->alerts.size(), 1u);
    EXPECT_EQ(screens->lastAlertMessage(), "网络请求出错了");
    screens->pressAlert();

    // The roll-back's model has no screen: its failures show nothing.
    auto rollBack = HFMemberDetailVCModel::create();
    hold(kDeleted);
    // Three states: no answer yet, refused, confirmed. The comparison with false below therefore
    // fails if the callback never ran.
    std::optional<bool> confirmed;
    rollBack->requestForDeleteCardSucessWithDevice_id(
        "1", [&](service::Answer answer) { confirmed = answer.ok(); });
    runFor(0.1);
    release(kDeleted, Json());
    runUntil([&] { return confirmed.has_value(); }, 10);
    EXPECT_EQ(confirmed, false);
    EXPECT_TRUE(screens->alerts.empty());
    bool noDevice = true;
    rollBack->requestForDeleteCardSucessWithDevice_id(
        "", [&](service::Answer answer) { noDevice = platform::quiet(answer); });
    EXPECT_TRUE(noDevice);
}

TEST_F(CardDeletionTest, TheCardResultTellsTheLockAndEndsOnAnythingButAcceptance) {
    auto simLock = addCardLock(1);
    // `sendDeleCardResult` takes no lock as an argument, so the model has to be given one
    // beforehand.
    model->lockerModel = lock;
    struct Case {
        std::optional<std::uint32_t> status;  // forced on 0x6016; none: the lock never answers
        const char* message;                  // "" for acceptance
    };
    const Case cases[] = {
        {0, ""},
        {1, "删除卡失败，没有权限"},
        {2, "删除卡失败，没有该卡"},
        {5, "删除卡失败，通知门锁删除门卡成功状态失败"},
        {std::nullopt, "删除门卡失败，通知门锁删除门卡成功状态失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto& faults = simLock->engine().faults();
        faults.statusFor.clear();
        if (c.status) {
            faults.statusFor[kBleCmdSetOpCardResult] = *c.status;
        } else {
            faults.dropReplies = 1;
        }
        // Collects every call, so that a doubled acceptance, {true, true}, would fail the
        // comparison with a single true.
        std::vector<bool> accepted;
        Finished finished;
        model->finishHandle = finished.handler();
        model->sendDeleCardResult(7, [&](platform::Status done) { accepted.push_back(done.ok()); });
        // A round ends in one of two ways, by acceptance or by a dialog, and waiting for either
        // keeps a wrong outcome from running to the limit.
        runUntil([&] { return !accepted.empty() || !screens->alerts.empty(); }, 60);
        if (!*c.message) {
            EXPECT_EQ(accepted, std::vector<bool>{true});
            EXPECT_TRUE(screens->alerts.empty());
            EXPECT_TRUE(finished.calls.empty());  // acceptance does not end the operation
            continue;
        }
        // A failure does not come back through the callback; the caller learns of it from the
        // dialog and then from `finishHandle` with false.
        EXPECT_TRUE(accepted.empty());
        EXPECT_EQ(screens->lastAlertMessage(), c.message);
        screens->pressAlert();
        runUntil([&] { return !finished.calls.empty(); }, 10);
        ASSERT_EQ(finished.calls.size(), 1u);
        EXPECT_FALSE(finished.calls[0].first);
    }
}
