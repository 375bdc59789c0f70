// The custom unlock password end to end: the lock service emulator makes the command, the model
// relays it to simulated locks on the simulated radio, the lock's answer decides the end, and after a
// success the lock's pending password deletions follow on the open link. The operation finishes once,
// after both the dialog and the deletions, and leaves the link open.

#include <SQLiteCpp/SQLiteCpp.h>

#include "Classes/Ble/BleService.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Passwords/SetCustomPWVCModel.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Utils/Base64.h"
#include "tests/Classes/Ble/PasswordCommandFixture.h"
#include "tests/support/ServiceTestSupport.h"

using namespace ble_test;

namespace {

namespace sc = server_commands;

// Lock 5 at 10.0.2.1, the current lock, with two password deletions the service still holds for it;
// locks 11 to 19 at 10.0.2.11 to 10.0.2.19.
class CustomPasswordTest : public PasswordCommandTest {
  protected:
    static lockservice::Json locks() {
        auto out = lockservice::Json::array();
        for (int id : {5, 11, 12, 13, 14, 15, 16, 17, 18, 19}) {
            const auto n = std::to_string(id == 5 ? 1 : id);
            out.push_back(
                {{"lock_id", std::to_string(id)}, {"address", "10.0.2." + n}, {"kind", 16}, {"owner", "7"}});
        }
        return out;
    }
    // The service starts before the model exists, and the current lock is saved under the user
    // data keys after that. The two deletions seeded here become the first password rows of lock
    // 5, which customStates and deletionStates count on.
    void SetUp() override {
        PasswordCommandTest::SetUp();
        startService(
            {{"locks", locks()},
             {"password_deletions", {{{"lock_id", "5"}, {"pwd_no", 2}}, {{"lock_id", "5"}, {"pwd_no", 3}}}}});
        SaveUserDataHelp::saveUserMessage("5", "lock_id");
        SaveUserDataHelp::saveUserMessage("10.0.2.1", "lock_no");
        model = SetCustomPWVCModel::create();
        model->setCurrentViewController(screen);
    }
    // The model is released first, while what the base fixture set up is still there for it.
    void TearDown() override {
        model.reset();
        PasswordCommandTest::TearDown();
    }

    // A template, because the tests request commands through both SetCustomPWVCModel and
    // HFOPenDoorPassWordVCModel. The lock id comes last here, so that it can default to the
    // current lock.
    template <class Model>
    std::shared_ptr<KeyCMDModel> requestRecord(Model& requester, const std::string& digits,
                                               ErrorPtr* error = nullptr, const std::string& lockId = "5") {
        return PasswordCommandTest::requestRecord(requester, lockId, digits, error);
    }
    // Starts the relay and runs until its dialog shows; the dialog's text.
    std::string relay(SetCustomPWVCModel& relayer, const std::string& ip,
                      const std::shared_ptr<KeyCMDModel>& record, Finished& finished) {
        // The wait ends as soon as a dialog is up, so one left over from an earlier run would end
        // it at once. A test that relays twice has to press the first dialog away before the
        // second call.
        relayer.findLockAndSetCustomPWForIpString(ip, record, "", finished.handler());
        runUntil([&] { return !screens->alerts.empty(); }, 120);
        return screens->lastAlertMessage();
    }
    // The states of the lock's passwords of a kind, oldest first.
    std::vector<std::string> states(int kind, int lockId = 5) {
        return service_.withDatabase([kind, lockId](SQLite::Database& db) {
            // The order by id is what lets customStates and deletionStates tell the seeded rows
            // from the later ones by position alone.
            SQLite::Statement q(db, "SELECT state FROM passwords WHERE lock_id = ? AND kind = ? ORDER BY id");
            q.bind(1, lockId);
            q.bind(2, kind);
            std::vector<std::string> out;
            while (q.executeStep()) out.push_back(q.getColumn(0).getString());
            return out;
        });
    }
    // Works for lock 5 only, and needs both seeded rows to be there. They stay in the table once
    // carried out, with the state "deleted", so skipping two remains right after the deletions
    // too.
    std::vector<std::string> customStates() {
        auto all = states(sc::kCustomPassword);
        // The two seeded deletions come first.
        return std::vector<std::string>(all.begin() + 2, all.end());
    }
    std::vector<std::string> deletionStates() {
        auto all = states(sc::kCustomPassword);
        // Access through at() makes a missing seeded row an exception instead of a read past the
        // end.
        return {all.at(0), all.at(1)};
    }
    // True only when the service has a current device, that device has this lock's address, and
    // its peripheral reports the connected state. The null checks come first because either
    // pointer may be empty when there is no link.
    bool connected(const std::shared_ptr<SimLock>& lock) {
        auto device = BleService::sharedInstance()->connectedDevice();
        return device && device->ipString == ipOf(lock) && device->peripheral() &&
               device->peripheral()->state() == bt::PeripheralState::Connected;
    }

    std::shared_ptr<SetCustomPWVCModel> model;
};

// The parameter is the lock type handed to addSimLock.
class CustomPasswordByType : public CustomPasswordTest, public testing::WithParamInterface<int> {};

}  // namespace

TEST(CustomPasswordRule, SixToSixteenDigits) {
    // The two ends of the accepted range, 6 and 16 digits; the list below starts with the lengths
    // just outside it, 5 and 17.
    for (const char* ok : {"123456", "1234567890123456"})
        EXPECT_TRUE(SetCustomPWVCModel::validateCustompasswd(ok));
    // The last entry has six good digits and a line break. A pattern whose end mark also matches
    // before a final line break would let it through.
    for (const char* bad : {"12345", "12345678901234567", "123a56", "", "123456\n"})
        EXPECT_FALSE(SetCustomPWVCModel::validateCustompasswd(bad)) << bad;
}

TEST_P(CustomPasswordByType, TheLockTakesThePasswordThenThePendingDeletionsFollowOnTheOpenLink) {
    auto lock = addSimLock(GetParam());
    // Puts password 2 on the lock, so that its removal can be seen there. Password 3, the other
    // pending deletion, is not on the lock, and its deletion must still end as "deleted".
    lock->engine().state().passwords[{sc::kCustomPassword, 2}] = {sc::kCustomPassword, 2, 0, 0, "111111"};
    ErrorPtr error;
    auto record = requestRecord(*model, "24681357", &error);
    ASSERT_TRUE(record);
    EXPECT_FALSE(error);
    EXPECT_EQ(record->lock_id, "5");
    // The seeded deletions hold the numbers 2 and 3, and the new password gets 1, so the deletions
    // that follow cannot hit it.
    EXPECT_EQ(record->pwd_no, "1");
    EXPECT_EQ(record->pwd_tex, "24681357");

    Finished finished;
    EXPECT_EQ(relay(*model, ipOf(lock), record, finished), "设置开锁密码成功");
    // The bytes the service issued are the ones the lock took.
    const auto received = lock->engine().receivedPackets(kBleCmdSetFuncPW);
    // Stops the test unless there is exactly one packet, since the next line reads the first
    // element.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], *base64Decode(*record->command));
    EXPECT_EQ(lock->engine().state().passwords.at({sc::kCustomPassword, 1}).digits, "24681357");

    // The deletions go through while the dialog is up; the operation waits for its dismissal.
    runUntil([&] { return deletionStates() == std::vector<std::string>{"deleted", "deleted"}; }, 60);
    EXPECT_EQ(deletionStates(), (std::vector<std::string>{"deleted", "deleted"}));
    EXPECT_EQ(lock->engine().receivedPackets(kBleCmdDeletePassword).size(), 2u);
    EXPECT_FALSE(lock->engine().state().passwords.count({sc::kCustomPassword, 2}));
    // Leaves time for a finish that comes too early to show itself before the handler is checked.
    runFor(2);
    EXPECT_TRUE(finished.calls.empty());
    // The two flags are the two halves the finish waits for. Here the deletions are done and the
    // dialog is still up, so pressing it has to complete the operation.
    EXPECT_TRUE(model->finishDeletePW);
    EXPECT_FALSE(model->finishShowMessage);
    ASSERT_TRUE(screens->pressAlert());
    // Nothing runs the loop between the press and this check, so the handler must be called within
    // the dismissal itself.
    ASSERT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(finished.calls[0].first);
    EXPECT_FALSE(model->currentcmdModel);
    // After a success the service's row for the new password still reads "pending"; a failed run
    // turns it into "failed", as the failure cases show.
    EXPECT_EQ(customStates(), std::vector<std::string>{"pending"});
    EXPECT_EQ(screens->busyVisible, 0);

    // The link stays open; losing it later runs nothing again.
    runFor(5);
    EXPECT_TRUE(connected(lock));
    // The lost link comes after the finish, when the model holds no command any more. A second
    // call, a new dialog or a changed row would mean that the disconnect was taken for a failure.
    radio->dropLink(lock);
    runFor(5);
    EXPECT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(screens->alerts.empty());
    EXPECT_EQ(customStates(), std::vector<std::string>{"pending"});
}
INSTANTIATE_TEST_SUITE_P(LockTypes, CustomPasswordByType, testing::Values(1, 16), lockTypeName);

TEST_F(CustomPasswordTest, TheFinishWaitsForTheLaterOfTheDialogAndTheDeletions) {
    auto lock = addSimLock(16);
    // The dialog first: the lock takes its time over each deletion.
    lock->engine().faults().replyDelayFor[kBleCmdDeletePassword] = 5;
    Finished finished;
    ASSERT_EQ(relay(*model, ipOf(lock), requestRecord(*model, "24681357"), finished), "设置开锁密码成功");
    ASSERT_TRUE(screens->pressAlert());
    // One second is shorter than the 5 seconds each deletion reply is held back, so the deletions
    // are certainly still out at this point.
    runFor(1);
    EXPECT_TRUE(finished.calls.empty());
    EXPECT_TRUE(model->finishShowMessage);
    EXPECT_FALSE(model->finishDeletePW);
    runUntil([&] { return !finished.calls.empty(); }, 60);
    ASSERT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(finished.calls[0].first);
    // Two packets for two pending deletions: neither was sent twice while its reply was late.
    EXPECT_EQ(lock->engine().receivedPackets(kBleCmdDeletePassword).size(), 2u);
    // The report of the deletions goes out as the step ends.
    EXPECT_TRUE(runUntil(
        [&] {
            return deletionStates() == std::vector<std::string>{"deleted", "deleted"};
        },
        30));

    // The deletions first (none left now): the dismissal finishes, once.
    lock->engine().faults() = {};
    Finished second;
    // The same model relays again over the link left open. The first dialog was pressed above, so
    // the text returned belongs to this run.
    ASSERT_EQ(relay(*model, ipOf(lock), requestRecord(*model, "13572468"), second), "设置开锁密码成功");
    runUntil([&] { return model->finishDeletePW; }, 30);
    runFor(2);
    EXPECT_TRUE(second.calls.empty());
    ASSERT_TRUE(screens->pressAlert());
    runFor(2);
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_TRUE(second.calls[0].first);
    // The second run must report to its own handler only, so the first one's count stays at one.
    EXPECT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(connected(lock));
}

TEST_F(CustomPasswordTest, FailuresShowTheirMessageReportTheCommandAndFinishOnDismissal) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<SimLock>(std::uint32_t)> arrange;  // the lock at 10.0.2.<n>, or none
        // Alters the command after the service has made it and before it is relayed; empty when
        // the case needs no change.
        std::function<void(KeyCMDModel&)> spoil;
        const char* dialog;
    };
    // Each case breaks a different stage: the lock's answer, the search, the services, the
    // connection, the decoding of the command and the reply.
    const Case cases[] = {
        {"refused",
         [&](std::uint32_t n) {
             auto lock = addSimLock(16, true, n);
             lock->engine().faults().statusFor[kBleCmdSetFuncPW] = kBleStatusFailed;
             return lock;
         },
         nullptr, "设置开锁密码失败"},
        {"not found", [](std::uint32_t) { return nullptr; }, nullptr, "未发现设备"},
        {"no service",
         [&](std::uint32_t n) {
             auto lock = addSimLock(1, true, n);
             lock->services.clear();
             return lock;
         },
         nullptr, "连接设备无服务"},
        {"no connection",
         [&](std::uint32_t n) {
             auto lock = addSimLock(1, true, n);
             // Set far above one, so that repeated attempts to connect fail as well.
             lock->faults.failNextConnects = 100;
             return lock;
         },
         nullptr, "连接设备失败"},
        {"undecodable", [&](std::uint32_t n) { return addSimLock(1, true, n); },
         [](KeyCMDModel& record) { record.command = "!!!"; }, "设置开锁密码失败"},
        {"silent",
         [&](std::uint32_t n) {
             auto lock = addSimLock(1, true, n);
             lock->engine().faults().dropReplies = 1;
             return lock;
         },
         nullptr, "设置开锁密码失败"},
    };
    // Raised before each use, so the six cases run with 11 to 16, all of them locks the service
    // knows. With a lock of its own, each case finds exactly one password row, its own.
    std::uint32_t n = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lock = c.arrange(++n);
        // A new model for each case, so that no flag or command carries over from the one before.
        auto relayer = SetCustomPWVCModel::create();
        relayer->setCurrentViewController(screen);
        auto record = requestRecord(*relayer, "24681357", nullptr, std::to_string(n));
        ASSERT_TRUE(record);
        if (c.spoil) c.spoil(*record);
        Finished finished;
        EXPECT_EQ(relay(*relayer, "10.0.2." + std::to_string(n), record, finished), c.dialog);
        EXPECT_EQ(screens->busyVisible, 0);
        // A failure has no deletions to wait for, so this half counts as done already and only the
        // dismissal is awaited.
        EXPECT_TRUE(relayer->finishDeletePW);
        // Even a lock never found: the service made the command before the lock was looked for.
        EXPECT_EQ(states(sc::kCustomPassword, static_cast<int>(n)), std::vector<std::string>{"failed"});
        runFor(2);
        EXPECT_TRUE(finished.calls.empty());
        ASSERT_TRUE(screens->pressAlert());
        ASSERT_EQ(finished.calls.size(), 1u);
        EXPECT_FALSE(finished.calls[0].first);
        // No deletion follows a failure.
        if (lock) {
            EXPECT_TRUE(lock->engine().receivedPackets(kBleCmdDeletePassword).empty());
            // Takes the lock off the radio so that it is not around for the next case.
            radio->remove(lock);
        }
        runFor(5);
        EXPECT_EQ(finished.calls.size(), 1u);
        EXPECT_TRUE(screens->alerts.empty());
    }
}

TEST_F(CustomPasswordTest, TheRequestsFieldsAndWhatComesBack) {
    ErrorPtr error;
    // Missing values send nothing; nor does a missing token, which the request would carry.
    const auto token = SaveUserDataHelp::readUserText("token");
    // The third pair is no real password: "token" marks the case in which the stored token is
    // cleared. It must come last, as the token stays cleared until it is restored after the loop.
    for (const auto& [lockId, digits] :
         std::vector<std::pair<std::string, std::string>>{{"", "123456"}, {"5", ""}, {"5", "token"}}) {
        if (digits == "token") SaveUserDataHelp::saveUserMessage(std::optional<std::string>(), "token");
        bool done = false;
        model->requestForSetLockerPWCMDForLockId(lockId, digits,
                                                 [&](platform::Result<std::shared_ptr<KeyCMDModel>> r) {
                                                     // Set before the assertions, because a failing
                                                     // ASSERT leaves the lambda at once and would
                                                     // otherwise look like a handler that was not called.
                                                     done = true;
                                                     ASSERT_FALSE(r);
                                                     EXPECT_EQ(r.error()->description, "参数不全");
                                                 });
        // The loop has not run since the request, so the refusal must arrive before the call
        // returns.
        EXPECT_TRUE(done);
    }
    SaveUserDataHelp::saveUserMessage(token, "token");
    EXPECT_TRUE(customStates().empty());
    // The service's refusal comes with its message.
    EXPECT_FALSE(requestRecord(*model, "1234567890123", &error));
    // Thirteen digits are within the 6 to 16 that validateCustompasswd accepts but above the
    // service's limit of 12, so this refusal has to come from the service.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, "门锁仅支持4到12位密码");
    EXPECT_TRUE(customStates().empty());

    // A success without data: no command, the success itself as the error. The open-door model
    // gives neither.
    auto transport = platform::InProcessTransport::install(
        [](const platform::URLRequest&, platform::InProcessTransport::Responder reply) {
            reply.respond(200, R"({"rlt_code":"KX0000","rlt_msg":"成功"})");
        });
    EXPECT_FALSE(requestRecord(*model, "123456", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 1000);
    auto openDoor = HFOPenDoorPassWordVCModel::create();
    // Clears the error of the previous request, which would otherwise hide whether this one gave
    // any.
    error = nullptr;
    EXPECT_FALSE(requestRecord(*openDoor, "123456", &error));
    EXPECT_FALSE(error);
}

TEST_F(CustomPasswordTest, TheOpenDoorModelFinishesFirstThenShowsItsResultAndReadsAnswersAsTypeSixteen) {
    auto secure = addSimLock(16);
    auto openDoor = HFOPenDoorPassWordVCModel::create();
    openDoor->setCurrentViewController(screen);
    Finished finished;
    openDoor->findLockAndSetCustomPWForIpString(ipOf(secure), requestRecord(*openDoor, "24681357"), "",
                                                finished.handler());
    // The result shows once the deletions have gone through and the operation has finished.
    runUntil([&] { return !screens->alerts.empty(); }, 60);
    // Checked as soon as the dialog is up and before it is pressed: this model calls the handler
    // first, where SetCustomPWVCModel waits for the dismissal.
    ASSERT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(finished.calls[0].first);
    EXPECT_EQ(secure->engine().receivedPackets(kBleCmdDeletePassword).size(), 2u);
    EXPECT_EQ(screens->lastAlertMessage(), "设置开锁密码成功");
    ASSERT_TRUE(screens->pressAlert());
    runFor(2);
    EXPECT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(screens->alerts.empty());
    // The first lock goes before the second is added, so only the type 1 lock is left to be found.
    radio->remove(secure);

    // A lock of type 1 answers in a plain frame, which it does not read: a failure, reported.
    auto plain = addSimLock(1, true, 11);
    Finished failed;
    openDoor->findLockAndSetCustomPWForIpString(
        ipOf(plain), requestRecord(*openDoor, "24681357", nullptr, "11"), "", failed.handler());
    runUntil([&] { return !screens->alerts.empty(); }, 60);
    ASSERT_EQ(failed.calls.size(), 1u);
    EXPECT_FALSE(failed.calls[0].first);
    EXPECT_EQ(screens->lastAlertMessage(), "设置开锁密码失败");
    // The lock has stored the password all the same, since only the reading of its answer failed.
    // Lock and service therefore differ here: the digits are on the lock while the service's row
    // says "failed".
    EXPECT_EQ(plain->engine().state().passwords.at({sc::kCustomPassword, 1}).digits, "24681357");
    EXPECT_EQ(states(sc::kCustomPassword, 11), std::vector<std::string>{"failed"});

    // The older request by key id.
    std::vector<std::string> bodies;
    auto transport = platform::InProcessTransport::install(
        [&](const platform::URLRequest& request, platform::InProcessTransport::Responder reply) {
            bodies.push_back(request.body);
            reply.respond(200, R"({"rlt_code":"KX0000","command":"AQID"})");
        });
    // The optional tells "no answer yet" from an answer whose record and error are both null.
    std::optional<std::pair<std::shared_ptr<KeyCMDModel>, ErrorPtr>> answer;
    openDoor->requestForSetLockerPWCMDForKeyId(
        "42", "123456",
        [&](platform::Result<std::shared_ptr<KeyCMDModel>> r) {
            answer.emplace(r.valueOr(nullptr), r.error());
        });
    runUntil([&] { return answer.has_value(); }, 10);
    ASSERT_TRUE(answer && answer->first);
    EXPECT_FALSE(answer->second);
    // The canned answer carries no key id, so the model must have filled it in from the request.
    EXPECT_EQ(answer->first->key_id, "42");
    EXPECT_EQ(answer->first->command, "AQID");
    ASSERT_EQ(bodies.size(), 1u);
    const auto form = testing_support::decodeForm(bodies[0]);
    EXPECT_EQ(form.at("key_id"), "42");
    EXPECT_EQ(form.at("passwd"), "123456");
    // The older request identifies the password by key id alone; none of these three fields may
    // appear in its form.
    EXPECT_FALSE(form.count("lock_id") || form.count("op_type") || form.count("pwd_text"));
    answer.reset();
    openDoor->requestForSetLockerPWCMDForKeyId(
        "", "123456",
        [&](platform::Result<std::shared_ptr<KeyCMDModel>> r) {
            answer.emplace(r.valueOr(nullptr), r.error());
        });
    // The empty key id is refused without running the loop, and the body count below stays at one
    // because nothing was sent.
    ASSERT_TRUE(answer && !answer->first && answer->second);
    EXPECT_EQ(answer->second->description, "参数不全");
    EXPECT_EQ(bodies.size(), 1u);
}
