// The bind sequence against the lock service and simulated locks: what a good bind leaves on the
// lock and the service, each failure with its message and its withdrawal, a key given before, the
// steps that never fail a run, the link lost at each step and Bluetooth switched off at the end.
#include "tests/Classes/ViewControllers/Bind/BindTestSupport.h"

#include <functional>
#include <set>

#include "Classes/Core/Store/CommandTables.h"
#include "Peers/LockService/BindRoutes.h"
#include "Peers/LockSim/ServerCommands.h"
#include "tests/Classes/Ble/LinkCutSweep.h"

using namespace bind_test;

namespace {

// Command codes as the simulated lock sees them. The tests use them as keys for a fault on one
// step of a bind (status, delay, mute) and to ask which packets of that step reached the lock.
constexpr std::uint16_t kFetchKey = 0x6001, kSetTime = 0x6002, kKeySucc = 0x6000, kSetPassword = 0x6005,
                        kGetPower = 0x6007;

class BindModelTest : public BindTest {
  protected:
    // Every test starts with a current lock already saved, so a bind that took the type or id from
    // there instead of from the scanned device would fail the type and id checks below.
    void SetUp() override {
        BindTest::SetUp();
        // The current lock is another one, of kind "2": the lock being bound keeps its own type.
        auto current = std::make_shared<HFUserLockerModel>();
        current->Id = "5";
        current->lock_no = kBound;
        current->lock_kind = "2";
        SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(current);
    }
};

// The parameter is the lock's type, as simulated and as expected on the device afterwards.
class BindTypesTest : public BindModelTest, public testing::WithParamInterface<int> {};

}  // namespace

// The good run from end to end: scan, bind, then the form the service received, the state of lock
// and service, and the battery record. It runs once per type, each with its own factory address,
// and the same checks apply to both.
TEST_P(BindTypesTest, ALockIsBoundWithItsKeyClockAndFunctionPassword) {
    const int type = GetParam();
    const std::string address = type == 16 ? kFactory16 : kFactory1;
    auto lock = addLock(address, type);
    // Gives the bind something to clear: without a cached command the lookup of "k1" in the
    // callback would be empty from the start and prove nothing.
    cacheCommandFor(address);

    auto device = scanFor(address);
    ASSERT_TRUE(device);
    auto model = HFBindVCModel::create();
    BindResult result;
    // Set inside the callback, because what counts is the state at the moment the caller is told,
    // not after the wait below. Starting from false, it also fails if the callback is never
    // reached.
    bool cleanAtTheEnd = false;
    device->extraInfo()[HFBindVCModel::kRemarkNameKey] = "车库门";
    ASSERT_TRUE(model->bindLock(device, [&](platform::Status bound) {
        // Told only once the lock is let go and the cached commands of its address are gone.
        cleanAtTheEnd = !lock->isConnected() && !KeyCmdDB().getKeyCMDForKeyId("k1");
        result.handler()(bound);
    }));
    // The first run is still under way here, as nothing has been pumped since it started. The
    // second call is refused by its return value and must not disturb the run in progress, which
    // goes on to succeed.
    EXPECT_FALSE(model->bindLock(device, nullptr)) << "one run at a time";
    runUntil([&] { return result.calls > 0; }, 120);
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_TRUE(cleanAtTheEnd);
    EXPECT_EQ(device->lockType, type);

    // The form the service last received for the registration. The validate code is sent as an
    // empty field rather than left out, since at() would throw on a missing one.
    const auto& form = lastForms["lock/add.do"];
    EXPECT_EQ(form.at("lock_no"), address);
    EXPECT_EQ(form.at("remark_name"), "车库门");
    EXPECT_EQ(form.at("hardware_version"), "2");
    EXPECT_EQ(form.at("software_version"), "15");
    EXPECT_EQ(form.at("validate_code"), "");
    EXPECT_EQ(form.at("lock_key"), keyOf(*lock));

    // The id the service gave the lock, which must be positive and must also have been written
    // back to the scanned device as text.
    const int lockId = expectBound(*lock, address).first;
    ASSERT_GT(lockId, 0);
    EXPECT_EQ(device->lock_id, std::to_string(lockId));
    // The caller may hear of success before the battery level has reached the service, so the
    // record is waited for. This count takes a row of any lock; the next one checks that exactly
    // one belongs to the lock just bound.
    runUntil([&] { return queryNumber("SELECT COUNT(*) FROM lock_power_history") > 0; }, 30);
    EXPECT_EQ(
        queryNumber("SELECT COUNT(*) FROM lock_power_history WHERE lock_id = " + std::to_string(lockId)), 1);
    // A good run neither withdraws its registration nor reports the function password as failed.
    EXPECT_EQ(count("lock/delete.do"), 0);
    EXPECT_EQ(count("pwd/fk_del_fail.do"), 0);
}

// The generator names the instances Type16 and Type1 instead of by index, so a failing type can be
// read from the test's name.
INSTANTIATE_TEST_SUITE_P(Types, BindTypesTest, testing::Values(16, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Type" + std::to_string(info.param);
                         });

// Runs one table of failures against the same three locks. Steps before the registration must
// withdraw nothing, steps after it must withdraw exactly once, and the number of locks at the
// service must be the same before and after each case.
TEST_F(BindModelTest, EachFailureEndsOnceWithItsMessageAndWithdrawsOnlyARegistration) {
    // Only this lock gets faults, so only its handle is kept. The other two merely have to be in
    // range, since their failures come from what the service knows of their addresses.
    auto lock = addLock(kFactory16, 16);
    addLock(kBound, 16);
    addLock(kUnknown, 16);
    // An empty address stands for binding no device at all. The withdrawals are the deletions this
    // one case adds, not a running total.
    struct Case {
        const char* name;
        std::string address;
        std::function<void()> fault;
        std::string message;
        int withdrawals;
    };
    // A reference to the engine's live faults, captured by the lambdas below. The loop clears them
    // by assigning through it, so the lambdas go on changing the faults the lock really uses.
    auto& faults = lock->engine().faults();
    const Case cases[] = {
        {"no lock", "", [] {}, "门锁不能为空！", 0},
        {"connection fails", kFactory16, [&] { lock->faults.failNextConnects = 100; }, "设备连接失败", 0},
        {"key reply lost", kFactory16, [&] { faults.replyDelayFor[kFetchKey] = 60; },
         "发送获取秘钥指令失败！", 0},
        {"no key", kFactory16, [&] { faults.statusFor[kFetchKey] = 1; }, "获取秘钥失败！", 0},
        {"bound already", kBound, [] {}, "门锁已被安装", 0},
        // 3017 is any other code: the service's message.
        {"unknown to the service", kUnknown, [] {}, "门锁不存在", 0},
        {"blocked", kFactory16, [&] { service.setNextReply("lock/add.do", "BLM03107", "安装失败。"); },
         "安装失败。门锁可能已被人安装。", 0},
        {"refused without a message", kFactory16, [&] { service.setNextReply("lock/add.do", "BD9999", ""); },
         "门锁安装失败", 0},
        {"registration lost", kFactory16, [&] { hold("lock/add.do"); }, "网络请求出错啦!", 0},
        {"clock refused", kFactory16, [&] { faults.statusFor[kSetTime] = 1; }, "校准门锁时间失败", 1},
        {"clock reply lost", kFactory16, [&] { faults.replyDelayFor[kSetTime] = 60; }, "发送校时指令失败", 1},
        {"key not confirmed", kFactory16, [&] { faults.statusFor[kKeySucc] = 1; }, "获取秘钥失败", 1},
        {"confirmation lost", kFactory16, [&] { faults.replyDelayFor[kKeySucc] = 60; },
         "发送获取秘钥成功的指令失败", 1},
        // Registered without "data": no lock id, nothing to withdraw.
        {"registered without data", kFactory16,
         [&] {
             // The canned success carries no lock id. The clock is then refused as in "clock
             // refused", but the expected withdrawals drop from 1 to 0, because there is no id to
             // delete by.
             service.setNextReply("lock/add.do", "KX0000", "成功");
             faults.statusFor[kSetTime] = 1;
         },
         "校准门锁时间失败", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sets are cleared, as they are separate: the engine's faults change replies to
        // commands, the lock's own change the connection. Clearing comes before the case's fault,
        // which would otherwise be wiped out.
        faults = {};
        lock->faults = {};
        c.fault();
        // The request counter runs on through the whole test, so each case compares against its
        // value at the start.
        const int withdrawals = count("lock/delete.do");
        const int locks = queryNumber("SELECT COUNT(*) FROM locks");
        auto device = c.address.empty() ? nullptr : scanFor(c.address);
        ASSERT_EQ(device == nullptr, c.address.empty());
        auto model = HFBindVCModel::create();
        BindResult result;
        if (device) device->extraInfo()[HFBindVCModel::kRemarkNameKey] = "车库门";
        // Accepted even for a null device: that failure too arrives through the handler with its
        // message, not as a false return.
        ASSERT_TRUE(model->bindLock(device, result.handler()));
        // True just for the case that held the registration. The run has to be waiting on that
        // request before it can be failed, hence the wait for it to arrive.
        if (held.count("lock/add.do")) {
            ASSERT_TRUE(runUntil([&] { return !held["lock/add.do"].empty(); }, 60));
            release("lock/add.do", Json(nullptr));  // the transfer fails
        }
        runUntil([&] { return result.calls > 0; }, 120);
        ASSERT_EQ(result.calls, 1);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(count("lock/delete.do") - withdrawals, c.withdrawals);
        // A withdrawn registration leaves the service as it was; the address is addable again.
        EXPECT_EQ(queryNumber("SELECT COUNT(*) FROM locks"), locks);
        EXPECT_FALSE(lock->isConnected());
        // The longest delay in the table is 60 seconds, so 65 let a late reply pass before the
        // next case resets the faults and starts a run on the same lock.
        runFor(65);  // replies held back by the faults come and go
    }
    EXPECT_EQ(count("pwd/fk_del_fail.do"), 0);
}

// The lock layer gives the set-up up and closes the link itself: the run still ends, registers
// nothing, and the next run binds the lock.
TEST_F(BindModelTest, ALockWhoseServiceIsNeverFoundFailsTheRunAndIsBoundRightAfter) {
    auto lock = addLock(kFactory16, 16);
    // Exactly as many failures as the set-up makes links: the first run uses them all up, so the
    // second one succeeds without the fault being cleared by hand.
    lock->faults.failDiscoveryOnNextLinks = BleCoreService::kSetUpLinks;
    auto failed = bind(scanFor(kFactory16));
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.message, "设备连接失败");
    EXPECT_EQ(count("lock/add.do"), 0);
    EXPECT_EQ(lockIdAt(kFactory16), 0);
    EXPECT_FALSE(lock->isConnected());
    auto bound = bind(scanFor(kFactory16));
    ASSERT_TRUE(bound.success) << bound.message;
    expectBound(*lock, kFactory16);
}

// Guards the id a run leaves on the device. If the second run still carried the id of the first,
// its failure would delete a registration that now belongs to another user.
TEST_F(BindModelTest, ANewRunWithdrawsNothingAnEarlierRunRegistered) {
    auto lock = addLock(kFactory16, 16);
    // Device and model are both shared by the two runs on purpose; fresh ones would have no
    // earlier state to leak.
    auto device = scanFor(kFactory16);
    auto model = HFBindVCModel::create();
    lock->engine().faults().statusFor[kSetTime] = 1;
    EXPECT_EQ(bind(device, "车库门", model).message, "校准门锁时间失败");
    EXPECT_EQ(count("lock/delete.do"), 1);
    // Someone else binds it meanwhile; the same lock object is tapped again.
    ASSERT_EQ(service.call("lock/add.do", testing_support::signedIn(service, "other",
                                                                    {{"lock_no", kFactory16}}))["rlt_code"],
              "KX0000");
    // The clock fault is still set but plays no part here: this run ends at the registration, one
    // step earlier, with the message for a lock already bound. The deletion count therefore stays
    // at 1.
    EXPECT_EQ(bind(device, "车库门", model).message, "门锁已被安装");
    EXPECT_EQ(count("lock/delete.do"), 1);
    EXPECT_TRUE(device->lock_id.empty());
}

// The lock answers the key request by saying it has already given its key. The bind goes on
// without one.
TEST_F(BindModelTest, AKeyGivenBeforeRegistersWithoutOne) {
    auto lock = addLock(kFactory16, 16);
    lock->engine().faults().keyReplyStatus8002 = true;
    auto result = bind(scanFor(kFactory16));
    ASSERT_TRUE(result.success) << result.message;
    // The field has to be missing altogether, not sent empty, and the service in turn must hold no
    // key for the lock.
    EXPECT_EQ(lastForms["lock/add.do"].count("lock_key"), 0u);
    const int lockId = lockIdAt(kFactory16);
    EXPECT_FALSE(
        service.withDatabase([&](SQLite::Database& db) { return lockservice::lockKeyOf(db, lockId); }));
}

// Both steps come once the lock is registered and confirmed. Whatever goes wrong in them, the run
// reports success and the registration stays.
TEST_F(BindModelTest, TheRelayAndTheBatteryNeverFailARun) {
    struct Case {
        const char* name;
        std::function<void(locksim::SimulatedLock&)> fault;
        std::size_t relays;
        bool uploaded;
    };
    const Case cases[] = {
        {"relay refused, no battery level",
         [](locksim::SimulatedLock& lock) {
             // The relay packet still reaches the lock, which is why one is expected, but it is
             // refused. With the battery refused as well there is no level to upload.
             lock.engine().faults().statusFor = {{kSetPassword, 1}, {kGetPower, 1}};
         },
         1, false},
        // No command in the reply: nothing is relayed in its place.
        {"no command to relay",
         [&](locksim::SimulatedLock&) {
             // The reply has a lock id but no command for the lock. No password packet may then be
             // sent, while the battery is read and uploaded as usual.
             service.setNextReply("lock/add.do", "KX0000", "成功", {{"lock_id", "77"}});
         },
         0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves its lock bound, so the second needs another address. Each case
        // also gets a new simulated lock, whose list of received packets starts empty and can be
        // compared directly with the expected number.
        auto lock = addLock(c.relays ? kFactory16 : kFactory1, 16);
        c.fault(*lock);
        const int uploads = count("lock/power_his_upload.do");
        auto result = bind(scanFor(lock->ipString()));
        EXPECT_TRUE(result.success) << result.message;
        EXPECT_EQ(lock->engine().receivedPackets(kSetPassword).size(), c.relays);
        EXPECT_EQ(count("lock/power_his_upload.do") - uploads, c.uploaded ? 1 : 0);
        EXPECT_EQ(count("lock/delete.do"), 0);
    }
}

// The service keeps the function password it drew until it hears otherwise: a lock's refusal is
// reported with the password's number, so the owner is never shown digits the lock does not hold;
// an answer that never came says nothing of what the lock holds, and is not reported.
TEST_F(BindModelTest, AFunctionPasswordTheLockRefusesIsReportedToTheService) {
    // One lock serves all four cases, so each has to end with the registration deleted and the
    // lock's passwords cleared.
    auto lock = addLock(kFactory16, 16);
    struct Case {
        const char* name;
        std::function<void(locksim::LockFaults&)> fault;
        int reports;
    };
    const Case cases[] = {
        {"taken", [](locksim::LockFaults&) {}, 0},
        {"refused", [](locksim::LockFaults& f) { f.statusFor[kSetPassword] = 1; }, 1},
        {"refused otherwise", [](locksim::LockFaults& f) { f.statusFor[kSetPassword] = 0x5A; }, 1},
        {"answer lost", [](locksim::LockFaults& f) { f.muteNext.insert(kSetPassword); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& faults = lock->engine().faults();
        faults = {};
        c.fault(faults);
        const int reports = count("pwd/fk_del_fail.do");
        auto result = bind(scanFor(kFactory16));
        ASSERT_TRUE(result.success) << result.message;
        // Time for the report to go out after the run has ended, and, in the cases without one,
        // for an unwanted report to show up.
        runFor(5);
        const int lockId = lockIdAt(kFactory16);
        ASSERT_GT(lockId, 0);
        EXPECT_EQ(count("pwd/fk_del_fail.do") - reports, c.reports);
        if (c.reports) {
            EXPECT_EQ(lastForms["pwd/fk_del_fail.do"].at("lock_id"), std::to_string(lockId));
            EXPECT_EQ(lastForms["pwd/fk_del_fail.do"].at("pwd_no"), "0");
        }
        // What the owner is shown as the lock's function password: what the lock holds, or none.
        const auto shown = service.call(
            "pwd/view.do", testing_support::signedIn(
                               service, "owner", {{"lock_id", std::to_string(lockId)}, {"op_type", "0"}}));
        ASSERT_EQ(shown["rlt_code"], "KX0000") << shown.dump();
        // Here held is the simulated lock's own password table; it hides the held requests that go
        // by this name in the other tests.
        const auto& held = lock->engine().state().passwords;
        // Looked up by kind and number. The number 0 is the same one the report sends as pwd_no.
        auto password = held.find({server_commands::kFunctionPassword, 0});
        EXPECT_EQ(shown["data"]["pwd_text"], password == held.end() ? "" : password->second.digits);
        // A report and a stored password exclude each other. In "answer lost" the lock carried out
        // the command and only its reply went missing, so the reports are 0 and the password is
        // there, as in "taken".
        EXPECT_EQ(c.reports == 0, password != held.end());
        auto answer = service.call(
            "lock/delete.do", testing_support::signedIn(
                                  service, "owner", {{"lock_id", std::to_string(lockId)}, {"op_type", "0"}}));
        ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
        // The deletion above goes to the service alone. A password left in the lock would make the
        // next refused case look as if it had been accepted.
        lock->engine().state().passwords.clear();
    }
}

// Drops the link in the middle of each command, and once between two commands while the service is
// registering. Before the registration nothing is withdrawn, at the clock and the key confirmation
// it is, and from the relay on the run still succeeds, though without a battery upload.
TEST_F(BindModelTest, TheLinkLostAtEachStep) {
    auto lock = addLock(kFactory16, 16);
    struct Case {
        const char* name;
        std::uint16_t code;  // 0: while the service registers the lock
        bool success;
        std::string message;
        int withdrawals;
        int uploads;
    };
    const Case cases[] = {
        {"fetching the key", kFetchKey, false, "发送获取秘钥指令失败！", 0, 0},
        // The lock layer brings a link lost between two commands back before the next one.
        {"registering", 0, true, "", 0, 1},
        {"setting the clock", kSetTime, false, "发送校时指令失败", 1, 0},
        {"confirming the key", kKeySucc, false, "发送获取秘钥成功的指令失败", 1, 0},
        {"relaying the function password", kSetPassword, true, "", 0, 0},
        {"reading the battery", kGetPower, true, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& faults = lock->engine().faults();
        faults = {};
        // The one-second delay opens a gap in which the lock has the command but has not answered;
        // the link is dropped inside it.
        if (c.code) faults.replyDelayFor[c.code] = 1;
        const int withdrawals = count("lock/delete.do");
        const int uploads = count("lock/power_his_upload.do");
        auto device = scanFor(kFactory16);
        // Packets of earlier cases stay in the lock's list, so the wait below looks for one more
        // than there were before this run.
        const auto before = c.code ? lock->engine().receivedPackets(c.code).size() : 0;
        if (!c.code) hold("lock/add.do");
        auto model = HFBindVCModel::create();
        BindResult result;
        device->extraInfo()[HFBindVCModel::kRemarkNameKey] = "车库门";
        ASSERT_TRUE(model->bindLock(device, result.handler()));
        if (c.code) {
            ASSERT_TRUE(runUntil([&] { return lock->engine().receivedPackets(c.code).size() > before; }, 60));
            radio->dropLink(lock);
        } else {
            // The request being held means the key has been fetched and no command is open. The
            // link is dropped, given a second to be noticed as lost, and then the service's answer
            // lets the run go on to its next command.
            ASSERT_TRUE(runUntil([&] { return !held["lock/add.do"].empty(); }, 60));
            radio->dropLink(lock);
            runFor(1);
            release("lock/add.do");
        }
        runUntil([&] { return result.calls > 0; }, 120);
        ASSERT_EQ(result.calls, 1);
        EXPECT_EQ(result.success, c.success);
        EXPECT_EQ(result.message, c.message);
        // Withdrawals and uploads can follow the caller's answer, so they are counted after a
        // pause.
        runFor(5);
        EXPECT_EQ(count("lock/delete.do") - withdrawals, c.withdrawals);
        EXPECT_EQ(count("lock/power_his_upload.do") - uploads, c.uploads);
        if (c.success) {
            // Bound: back to the factory for the next case.
            auto answer = service.call(
                "lock/delete.do",
                testing_support::signedIn(
                    service, "owner", {{"lock_id", std::to_string(lockIdAt(kFactory16))}, {"op_type", "0"}}));
            ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
        }
    }
}

// The link cut at each link event of a run in turn, the end of the link included: every run ends
// exactly once, bound (the lock registered) or failed with its message (nothing left registered),
// and lets the link go.
TEST_F(BindModelTest, ARunWhoseLinkIsCutAtAnyEventEndsOnceAndLetsTheLinkGo) {
    auto lock = addLock(kFactory16, 16);
    // Result and model live outside the lambdas because settle examines them after run has
    // returned, and the handler still writes to the result in between if it is called late.
    BindResult result;
    std::shared_ptr<HFBindVCModel> model;
    int bound = 0;
    ble_test::LinkCutSweep sweep;
    sweep.run = [&](int) {
        auto device = scanFor(kFactory16);
        ASSERT_TRUE(device);
        device->extraInfo()[HFBindVCModel::kRemarkNameKey] = "车库门";
        model = HFBindVCModel::create();
        // Cleared for every run, so that the count of calls covers this run alone.
        result = {};
        ASSERT_TRUE(model->bindLock(device, result.handler()));
        ASSERT_TRUE(runUntil([&] { return result.calls > 0; }, 300)) << "the run never ended";
    };
    sweep.settle = [&](int) {
        // Leaves room for late events; a handler told twice would by then show 2 calls instead of
        // 1.
        runFor(30);
        EXPECT_EQ(result.calls, 1);
        EXPECT_FALSE(model->isBinding());
        EXPECT_FALSE(lock->isConnected());
        EXPECT_FALSE(BleService::sharedInstance()->connectedDevice());
        const int lockId = lockIdAt(kFactory16);
        if (result.success) {
            ++bound;
            EXPECT_GT(lockId, 0);
        } else {
            EXPECT_FALSE(result.message.empty());
            EXPECT_EQ(lockId, 0) << result.message;
        }
        // Depends on the id, not on success: if a failed run did leave a registration behind, it
        // is removed here too and does not make the following runs fail as already bound.
        if (lockId) {
            auto answer =
                service.call("lock/delete.do",
                             testing_support::signedIn(
                                 service, "owner", {{"lock_id", std::to_string(lockId)}, {"op_type", "0"}}));
            ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
        }
        model.reset();
        runFor(1);
    };
    const int runs = sweep.over(*lock);
    // Keeps the sweep from passing on too little: it must have made more than 20 runs, and at
    // least one of them must have ended bound despite the cut.
    EXPECT_GT(runs, 20);
    EXPECT_GT(bound, 0);
}

// Bluetooth goes off while the battery reply is still outstanding. The lock is registered and
// confirmed by then, so the run counts as a success and only the upload is missing.
TEST_F(BindModelTest, BluetoothSwitchedOffAtTheEndStillTellsTheCaller) {
    auto lock = addLock(kFactory16, 16);
    lock->engine().faults().replyDelayFor[kGetPower] = 1;
    auto model = HFBindVCModel::create();
    BindResult result;
    auto device = scanFor(kFactory16);
    ASSERT_TRUE(model->bindLock(device, result.handler()));
    ASSERT_TRUE(runUntil([&] { return !lock->engine().receivedPackets(kGetPower).empty(); }, 60));
    radio->setAdapterState(bt::ManagerState::PoweredOff);
    runUntil([&] { return result.calls > 0; }, 60);
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(count("lock/power_his_upload.do"), 0);
    radio->setAdapterState(bt::ManagerState::PoweredOn);
}

TEST_F(BindModelTest, TheFunctionPasswordFailureReportIsThereForTheScreensThatWantIt) {
    // Called without any bind. The test's only reference to the model ends with this statement,
    // yet the request must still reach the service with the given lock id and password number.
    HFBindVCModel::create()->resetFunPWFailRequest("5", "0");
    runUntil([&] { return count("pwd/fk_del_fail.do") > 0; }, 10);
    EXPECT_EQ(lastForms["pwd/fk_del_fail.do"].at("lock_id"), "5");
    EXPECT_EQ(lastForms["pwd/fk_del_fail.do"].at("pwd_no"), "0");
}
