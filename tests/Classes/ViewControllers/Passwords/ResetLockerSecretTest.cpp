// Renewing a lock's secret end to end: the lock service makes the reset command and keeps the new
// key, the simulated lock on the simulated radio takes the reset, and ResetLockerSecretVCModel runs
// between them on the virtual clock, for callers with or without a screen and with or without the
// key registration.
#include "tests/Classes/ViewControllers/Home/UnlockFixture.h"

#include "Classes/Ble/ResetLockerSecretVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Peers/LockService/BindRoutes.h"
#include "Peers/LockService/UnlockRoutes.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Utils/Base64.h"
#include "tests/support/IssuedCommandCheck.h"
#include "tests/support/ScriptedTransport.h"
#include "tests/support/ServiceTestSupport.h"

using namespace unlock_test;

namespace {

namespace sc = server_commands;

constexpr const char* kRegisterPath = "lock/reset.do";
constexpr std::uint16_t kFetchKey = 0x6001;
constexpr std::uint16_t kConfirmKey = 0x6000;

// How a run ended: the dialog (empty when none came) and the completions heard.
struct Ending {
    std::string title, message;
    std::vector<bool> calls;
    // No completion came while the dialog was up.
    bool heldBack = true;
};

class ResetSecretTest : public UnlockTest {
  protected:
    void SetUp() override {
        UnlockTest::SetUp();
        transport = std::make_shared<testing_support::ScriptedTransport>();
        platform::URLSession::shared().setTransport(transport);
    }

    std::shared_ptr<ResetLockerSecretVCModel> makeModel(bool withScreen) {
        auto model = ResetLockerSecretVCModel::create();
        if (withScreen) model->setCurrentViewController(screen);
        return model;
    }
    // The reset command the service makes for the lock, as the callers fetch it.
    std::shared_ptr<KeyCMDModel> resetCommand(const std::string& lockId, ErrorPtr* error = nullptr) {
        bool done = false;
        std::shared_ptr<KeyCMDModel> command;
        ResetLockerSecretVCModel::create()->requestForInitKeyCMDForLockId(
            lockId, [&](platform::Result<std::shared_ptr<KeyCMDModel>> c) {
                done = true;
                command = c.valueOr(nullptr);
                if (error) *error = c.error();
            });
        runUntil([&] { return done; }, 30);
        return command;
    }
    // Runs until the run's dialog or end; a dialog is checked to hold the end back, then dismissed.
    Ending finish(Finished& finished) {
        runUntil([&] { return !screens->alerts.empty() || !finished.calls.empty(); }, 180);
        Ending ending;
        if (!screens->alerts.empty()) {
            ending.title = screens->alerts.front().title;
            ending.message = screens->alerts.front().message;
            runFor(5);
            ending.heldBack = finished.calls.empty();
            screens->pressAlert();
            runUntil([&] { return !finished.calls.empty(); }, 10);
        }
        ending.calls = finished.oks();
        return ending;
    }
    std::optional<std::string> serviceKey(std::int64_t lockId) {
        return service_.withDatabase(
            [&](SQLite::Database& db) { return lockservice::lockKeyOf(db, lockId); });
    }
    static std::string keyOf(RecordingLock& lock) {
        const auto& key = lock.engine().state().key;
        return base64Encode(platform::Bytes(key.begin(), key.end()));
    }

    std::shared_ptr<testing_support::ScriptedTransport> transport;
};

}  // namespace

// Each kind of caller: the run succeeds on the lock's reset reply or after the key's confirmation,
// and drops the lock's cached commands either way; only with a screen is there a busy indicator and a
// dialog, which holds the completion back until it is dismissed.
TEST_F(ResetSecretTest, EveryCallerRenewsAndDropsTheCachedCommands) {
    auto lock = addLock(16, 1);
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    struct Case {
        const char* name;
        bool screen;
        bool upload;
    };
    const Case cases[] = {
        {"screen, key registered", true, true},
        {"screen, key not read", true, false},
        {"no screen, key registered", false, true},
        {"no screen, key not read", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fetchCommand(front));
        ASSERT_TRUE(cachedCommand("5"));
        const auto keyBefore = serviceKey(5);
        const auto resets = lock->engine().receivedPackets(kBleCmdReset).size();
        const auto keyReads = lock->engine().receivedPackets(kFetchKey).size();
        const auto registrations = transport->sentTo(kRegisterPath);
        const auto busy = screens->busyShown;
        auto command = resetCommand("5");
        ASSERT_TRUE(command);

        auto reset = makeModel(c.screen);
        Finished finished;
        reset->findLockAndInitKeyPWForIpString("10.0.2.1", command, c.upload, finished.handler());
        const auto ending = finish(finished);
        EXPECT_EQ(ending.calls, std::vector<bool>{true});
        EXPECT_EQ(ending.message, c.screen ? "删除所有密码成功" : "");
        EXPECT_TRUE(ending.heldBack);
        EXPECT_EQ(screens->busyShown > busy, c.screen);

        ASSERT_EQ(lock->engine().receivedPackets(kBleCmdReset).size(), resets + 1);
        EXPECT_EQ(lock->engine().receivedPackets(kBleCmdReset).back(),
                  lockservice::issuedCommands(service_, 5, "0").back());
        EXPECT_FALSE(cachedCommand("5"));
        EXPECT_EQ(transport->sentTo(kRegisterPath) - registrations, c.upload ? 1u : 0u);
        EXPECT_EQ(lock->engine().receivedPackets(kFetchKey).size() - keyReads, c.upload ? 1u : 0u);
        EXPECT_EQ(lock->engine().state().keyConfirmed, c.upload);
        EXPECT_EQ(serviceKey(5), c.upload ? std::optional(keyOf(*lock)) : keyBefore);
        reset.reset();  // lets the link go
        runFor(6);
    }
}

// After a run with registration the service holds the lock's new key; both sides have dropped the
// keypad passwords and kept the function password (the lock its cards too); the door still opens,
// with a command fetched afresh since the cached one went.
TEST_F(ResetSecretTest, BothSidesEndWithTheNewKeyAndOnlyTheFunctionPassword) {
    auto lock = addLock(16, 1);
    auto& state = lock->engine().state();
    state.passwords[{sc::kCustomPassword, 1}] = {sc::kCustomPassword, 1, 0, 0xFFFFFFFF, "246810"};
    state.passwords[{sc::kFunctionPassword, 0}] = {sc::kFunctionPassword, 0, 0, 0xFFFFFFFF, "13572468"};
    state.cards[77] = {77, 2, 0, 0xFFFFFFFF};
    // Beside the fixture's custom passwords waiting for deletion, a period password and the function
    // password.
    service_.seed({{"keypad_passwords", {{{"lock_id", "5"}, {"pwd_no", "12"}, {"pwd_type", "4"}}}}});
    service_.withDatabase([](SQLite::Database& db) {
        db.exec(
            "INSERT INTO passwords (lock_id, user_id, kind, pwd_no, state, created_at)"
            " VALUES (5, 7, 0, 0, 'pending', 0)");
    });
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    Finished opening;
    ASSERT_EQ(open(front, opening), "开锁成功");
    ASSERT_TRUE(cachedCommand("5"));
    runFor(6);

    auto command = resetCommand("5");
    ASSERT_TRUE(command);
    auto reset = makeModel(true);
    Finished finished;
    reset->findLockAndInitKeyPWForIpString("10.0.2.1", command, finished.handler());
    EXPECT_EQ(finish(finished).calls, std::vector<bool>{true});

    EXPECT_EQ(serviceKey(5), keyOf(*lock));
    ASSERT_EQ(state.passwords.size(), 1u);
    EXPECT_EQ(state.passwords.begin()->first.first, sc::kFunctionPassword);
    EXPECT_EQ(state.cards.count(77), 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passwords WHERE lock_id = 5 AND kind = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passwords WHERE lock_id = 5 AND kind = 0"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM keypad_passwords WHERE lock_id = 5"), 0);

    const auto issued = lockservice::issuedCommands(service_, 5).size();
    EXPECT_EQ(open(front, opening), "开锁成功");
    EXPECT_EQ(lockservice::issuedCommands(service_, 5).size(), issued + 1);
    EXPECT_TRUE(testing_support::lockReceivedIssuedCommand(service_, 5, lock->engine()));
}

// The key goes to the service under the lock id of the command the run relayed, whatever lock is
// stored as the current one.
TEST_F(ResetSecretTest, TheKeyIsRegisteredUnderTheCommandsLockId) {
    auto lock = addLock(16, 1);
    makeCurrent(record("6", "10.0.2.2", "2"));
    auto command = resetCommand("5");
    ASSERT_TRUE(command);
    auto reset = makeModel(false);
    Finished finished;
    reset->findLockAndInitKeyPWForIpString("10.0.2.1", command, finished.handler());
    EXPECT_EQ(finish(finished).calls, std::vector<bool>{true});
    ASSERT_EQ(transport->sentTo(kRegisterPath), 1u);
    const auto form = testing_support::decodeForm(transport->sent.back().body);
    EXPECT_EQ(form.at("lock_id"), "5");
    EXPECT_EQ(form.at("lock_key"), keyOf(*lock));
    EXPECT_EQ(serviceKey(5), keyOf(*lock));
    EXPECT_FALSE(serviceKey(6));
}

// Every way a run with registration fails, on a lock of type 1: the dialog asks to delete again,
// the completion comes after it with NO, and the cached commands stay. A fault armed "after" a
// command applies to the replies that follow its own.
TEST_F(ResetSecretTest, EveryFailureEndsWithTheDialogToDeleteAgain) {
    auto lock = addLock(1, 2);
    auto back = record("6", "10.0.2.2", "1");
    makeCurrent(back);
    using Fault = std::function<void(locksim::LockFaults&)>;
    struct Case {
        const char* name;
        std::function<void(RecordingLock&, KeyCMDModel&)> arrange;
        std::uint16_t armAfter;  // 0: the fault holds from the start
        Fault fault;
        const char* address;
    };
    auto none = [](RecordingLock&, KeyCMDModel&) {};
    auto silent = [](locksim::LockFaults& f) { f.dropReplies = 1; };
    auto broken = [](locksim::LockFaults& f) { f.corruptReplies = 1; };
    auto refused = [](std::uint16_t code) {
        return [code](locksim::LockFaults& f) { f.statusFor[code] = kBleStatusFailed; };
    };
    auto& scripted = *transport;
    const Case cases[] = {
        {"lock not found", none, 0, nullptr, "10.0.2.99"},
        // Without the profile's service the link set-up times out; a refused link is tried again
        // three times before the connection fails.
        {"connection failed: no service", [](RecordingLock& l, KeyCMDModel&) { l.services.clear(); }, 0,
         nullptr, "10.0.2.2"},
        {"connection failed: refused", [](RecordingLock& l, KeyCMDModel&) { l.faults.failNextConnects = 10; },
         0, nullptr, "10.0.2.2"},
        {"undecodable command", [](RecordingLock&, KeyCMDModel& c) { c.command = "!!!!"; }, 0, nullptr,
         "10.0.2.2"},
        {"reset reply missing", none, 0, silent, "10.0.2.2"},
        {"reset reply broken", none, 0, broken, "10.0.2.2"},
        {"reset refused", none, 0, refused(kBleCmdReset), "10.0.2.2"},
        {"key reply missing", none, kBleCmdReset, silent, "10.0.2.2"},
        {"key reply broken", none, kBleCmdReset, broken, "10.0.2.2"},
        {"key reply without data", none, 0, refused(kFetchKey), "10.0.2.2"},
        {"key reply 0x8002", none, 0, [](locksim::LockFaults& f) { f.keyReplyStatus8002 = true; },
         "10.0.2.2"},
        {"registration refused with a message", [](RecordingLock&, KeyCMDModel& c) { c.lock_id = "99"; }, 0,
         nullptr, "10.0.2.2"},
        // The lock holds a key the service lacks: said as loudly as any other failure.
        {"registration refused with an empty message",
         [&scripted](RecordingLock&, KeyCMDModel&) {
             scripted.canned[kRegisterPath] = R"({"rlt_code":"RS0004","rlt_msg":""})";
         },
         0, nullptr, "10.0.2.2"},
        {"registration refused without a message",
         [&scripted](RecordingLock&, KeyCMDModel&) {
             scripted.canned[kRegisterPath] = R"({"rlt_code":"KX9001"})";
         },
         0, nullptr, "10.0.2.2"},
        {"registration failed",
         [&scripted](RecordingLock&, KeyCMDModel&) { scripted.failing = {kRegisterPath}; }, 0, nullptr,
         "10.0.2.2"},
        {"confirmation missing", none, kFetchKey, silent, "10.0.2.2"},
        {"confirmation broken", none, kFetchKey, broken, "10.0.2.2"},
        {"confirmation refused", none, 0, refused(kConfirmKey), "10.0.2.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lock->engine().faults() = {};
        lock->faults = {};
        transport->canned.clear();
        transport->failing.clear();
        ASSERT_TRUE(fetchCommand(back));
        auto command = resetCommand("6");
        ASSERT_TRUE(command);
        const auto services = lock->services;
        c.arrange(*lock, *command);
        const auto packets = lock->engine().receivedPackets().size();
        const auto armedAt = c.armAfter ? lock->engine().receivedPackets(c.armAfter).size() : 0;
        if (c.fault && !c.armAfter) c.fault(lock->engine().faults());

        auto reset = makeModel(true);
        Finished finished;
        reset->findLockAndInitKeyPWForIpString(c.address, command, finished.handler());
        if (c.armAfter) {
            ASSERT_TRUE(
                runUntil([&] { return lock->engine().receivedPackets(c.armAfter).size() > armedAt; }, 60));
            c.fault(lock->engine().faults());
        }
        const auto ending = finish(finished);
        EXPECT_EQ(ending.title, "删除所有密码失败");
        EXPECT_EQ(ending.message, "请重新删除");
        EXPECT_EQ(ending.calls, std::vector<bool>{false});
        EXPECT_TRUE(ending.heldBack);
        EXPECT_TRUE(cachedCommand("6"));
        // Up to the relay nothing reaches the lock, a command that decodes to nothing included.
        const std::string name = c.name;
        if (name == "lock not found" || name.rfind("connection failed", 0) == 0 ||
            name == "undecodable command") {
            EXPECT_EQ(lock->engine().receivedPackets().size(), packets);
        }

        reset.reset();
        lock->services = services;
        runFor(10);
    }
}

// A caller without a screen (a lock deletion's preparation) sees no busy indicator and no dialog: a
// failure reports NO at once, before the lock took the reset as after it.
TEST_F(ResetSecretTest, WithoutAScreenAFailureShowsNothingAndEndsAtOnce) {
    auto lock = addLock(16, 1);
    makeCurrent(record("5", "10.0.2.1", "2"));
    struct Case {
        const char* name;
        const char* address;
        const char* registrationReply;  // none: the service's own
        std::size_t resets;             // the lock's resets by then
    };
    const Case cases[] = {
        {"lock not found", "10.0.2.99", nullptr, 0},
        {"registration refused", "10.0.2.1", R"({"rlt_code":"RS0003","rlt_msg":"无权操作该门锁"})", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport->canned.clear();
        if (c.registrationReply) transport->canned[kRegisterPath] = c.registrationReply;
        auto command = resetCommand("5");
        ASSERT_TRUE(command);
        const auto busy = screens->busyShown;
        auto reset = makeModel(false);
        Finished finished;
        reset->findLockAndInitKeyPWForIpString(c.address, command, finished.handler());
        const auto ending = finish(finished);
        EXPECT_EQ(ending.calls, std::vector<bool>{false});
        EXPECT_EQ(ending.message, "");
        EXPECT_EQ(screens->busyShown, busy);
        EXPECT_EQ(lock->engine().receivedPackets(kBleCmdReset).size(), c.resets);
        reset.reset();
        runFor(6);
    }
}

// The command request: the command of a successful reply, else the judged result.
TEST_F(ResetSecretTest, TheCommandComesOnlyWithASuccessfulReply) {
    struct Case {
        const char* name;
        const char* lockId;
        std::function<void()> arrange;
        bool command;
        int code;
    };
    const Case cases[] = {
        {"the owner's lock", "5", [] {}, true, NetWorkRemindResult::kSuccess},
        {"an unknown lock", "99", [] {}, false, NetWorkRemindResult::kServerFailure},
        {"no command in the reply", "5",
         [&] {
             transport->canned["command/get_command.do"] = R"({"rlt_code":"KX0000","rlt_msg":"","data":{}})";
         },
         false, NetWorkRemindResult::kSuccess},
        {"no answer", "5", [&] { transport->failing = {"command/get_command.do"}; }, false,
         NetWorkRemindResult::kRequestFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport->canned.clear();
        transport->failing.clear();
        c.arrange();
        ErrorPtr error;
        auto command = resetCommand(c.lockId, &error);
        ASSERT_EQ(command != nullptr, c.command);
        if (!command) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, c.code);
            continue;
        }
        EXPECT_FALSE(error);
        EXPECT_EQ(command->lock_id, c.lockId);
        EXPECT_EQ(base64Decode(command->command.value_or("")),
                  lockservice::issuedCommands(service_, 5, "0").back());
        EXPECT_FALSE(command->key_id);
    }
}

// The time-out nothing calls ends a run at once with the failure dialog; the scan it stops ends
// nothing a second time. A model gone before its dialog is dismissed reports nothing.
TEST_F(ResetSecretTest, TheTimeOutEndsTheRunOnceAndAGoneModelReportsNothing) {
    auto command = resetCommand("5");
    ASSERT_TRUE(command);
    auto reset = makeModel(true);
    Finished finished;
    reset->findLockAndInitKeyPWForIpString("10.0.2.99", command, finished.handler());
    runFor(1);
    reset->setKeyCMDPWTimeout();
    const auto ending = finish(finished);
    EXPECT_EQ(ending.title, "删除所有密码失败");
    EXPECT_EQ(ending.calls, std::vector<bool>{false});
    runFor(60);
    EXPECT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(screens->alerts.empty());

    Finished gone;
    reset->findLockAndInitKeyPWForIpString("10.0.2.99", command, gone.handler());
    ASSERT_TRUE(runUntil([&] { return !screens->alerts.empty(); }, 180));
    reset.reset();
    screens->pressAlert();
    runFor(1);
    EXPECT_TRUE(gone.calls.empty());
}
