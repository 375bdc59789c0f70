// The function-password cycle end to end: the lock service emulator makes the command, the model
// relays it to the simulated lock on the simulated radio, and the lock's answer decides the end. The
// end runs once, `finishHandle` runs once, and a failure once the lock was found is reported once.
#include "tests/Classes/Ble/PasswordCommandFixture.h"

#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Ble/SetLockerPWVCModel.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Utils/Base64.h"
#include "tests/support/SeedWorld.h"

using namespace ble_test;
using lockservice::Json;

namespace {

namespace sc = server_commands;

class FunctionPasswordTest : public PasswordCommandTest {
  protected:
    void SetUp() override {
        PasswordCommandTest::SetUp();
        startService(testing_support::SeedWorld(16));
        model = SetLockerPWVCModel::create();
        model->setCurrentViewController(screen);
    }

    std::shared_ptr<KeyCMDModel> requestRecord(const std::string& digits, ErrorPtr* error = nullptr) {
        return PasswordCommandTest::requestRecord(*model, "5", digits, error);
    }
    // Runs the relay and presses the end's dialog; the dialog's text.
    std::string relay(const std::string& ip, const std::shared_ptr<KeyCMDModel>& record, Finished& finished) {
        model->findLockAndSetFuncPWForIpString(ip, record, "", finished.handler());
        runUntil([&] { return !screens->alerts.empty(); }, 120);
        const auto message = screens->lastAlertMessage();
        screens->pressAlert();
        runUntil([&] { return !finished.calls.empty(); }, 10);
        return message;
    }
    // The state of the latest password change (or of the one at `index`).
    std::string storedState(int index = -1) {
        auto view = service_.call("pwd/view.do", {{"lock_id", "5"},
                                                  {"op_type", "0"},
                                                  {"access_token", *SaveUserDataHelp::readUserText("token")},
                                                  {"phone_sn", "SN"}});
        const auto& list = view["data"]["list"];
        if (list.empty()) return {};
        return list[index < 0 ? list.size() - 1 : static_cast<size_t>(index)]["state"].get<std::string>();
    }

    std::shared_ptr<SetLockerPWVCModel> model;
};

class FunctionPasswordByType : public FunctionPasswordTest, public testing::WithParamInterface<int> {};

}  // namespace

TEST(FunctionPasswordRule, SixToSixteenDigits) {
    for (const char* ok : {"123456", "1234567890123456"})
        EXPECT_TRUE(SetLockerPWVCModel::validateFuncpasswd(ok));
    for (const char* bad : {"12345", "12345678901234567", "12345a", "", "123456\n"})
        EXPECT_FALSE(SetLockerPWVCModel::validateFuncpasswd(bad)) << bad;
}

TEST_P(FunctionPasswordByType, TheLockTakesThePasswordTheServiceMade) {
    auto lock = addSimLock(GetParam());
    ErrorPtr error;
    auto record = requestRecord("24681357", &error);
    ASSERT_TRUE(record);
    EXPECT_FALSE(error);
    EXPECT_EQ(record->lock_id, "5");
    EXPECT_EQ(record->pwd_no, "0");

    Finished finished;
    EXPECT_EQ(relay(ipOf(lock), record, finished), "设置功能密码成功");
    ASSERT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(finished.calls[0].first);
    auto stored = lock->engine().state().passwords.find({sc::kFunctionPassword, 0});
    ASSERT_NE(stored, lock->engine().state().passwords.end());
    EXPECT_EQ(stored->second.digits, "24681357");

    // A link lost after the end runs nothing again; a success is not reported as a failure.
    radio->dropLink(lock);
    runFor(5);
    EXPECT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(screens->alerts.empty());
    EXPECT_EQ(storedState(), "pending");
}
INSTANTIATE_TEST_SUITE_P(LockTypes, FunctionPasswordByType, testing::Values(1, 16, 32));

TEST_F(FunctionPasswordTest, TheServiceRefusesWhatTheLockCannotHold) {
    ErrorPtr error;
    EXPECT_FALSE(requestRecord("1234567890123", &error));
    EXPECT_FALSE(error);  // no data object: the screen shows its own text
}

TEST_F(FunctionPasswordTest, WrongAnswerFailsWith110AndIsReportedOnce) {
    auto lock = addSimLock(16);
    // An earlier change still pending: a second failure report would mark it failed too.
    ASSERT_TRUE(requestRecord("11223344"));
    auto record = requestRecord("24681357");
    ASSERT_TRUE(record);
    // A deletion instead of the password: the lock answers 0x200E.
    CMD_VALUES values;
    values.lock_id = 0x0A000201u;
    record->command = base64Encode(sc::deletePassword(values, {sc::kCustomPassword, 1}));

    Finished finished;
    EXPECT_EQ(relay(ipOf(lock), record, finished), "设置功能密码失败");
    ASSERT_EQ(finished.calls.size(), 1u);
    EXPECT_FALSE(finished.calls[0].first);
    runUntil([&] { return storedState() == "failed"; }, 10);
    EXPECT_EQ(storedState(), "failed");

    radio->dropLink(lock);
    runFor(5);
    EXPECT_EQ(finished.calls.size(), 1u);
    EXPECT_TRUE(screens->alerts.empty());
    EXPECT_EQ(storedState(0), "pending");
}

TEST_F(FunctionPasswordTest, SendStepReportsTheReplyCodes) {
    auto lock = addSimLock(1);
    auto record = requestRecord("24681357");
    ASSERT_TRUE(record);
    record->command = "!!!";  // decodes to nothing: the end after connecting reports the failure
    Finished finished;
    EXPECT_EQ(relay(ipOf(lock), record, finished), "重置锁功能密码失败,初始化指令失败");
    ASSERT_EQ(finished.calls.size(), 1u);
    runUntil([&] { return storedState() == "failed"; }, 10);
    EXPECT_EQ(storedState(), "failed");

    // A wrong reply straight through the send step: 110 in the lock reply domain.
    auto second = SetLockerPWVCModel::create();
    std::optional<std::pair<bool, ErrorPtr>> result;
    CMD_VALUES values;
    values.lock_id = 0x0A000201u;
    BaseCMDVCModel::initializeBleCmdHelperForLockIp("10.0.2.1");
    second->sendResetCmdCommandData(sc::deletePassword(values, {sc::kCustomPassword, 1}),
                                    [&](platform::Status done) { result.emplace(done.ok(), done.error()); });
    runUntil([&] { return result.has_value(); }, 30);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->first);
    ASSERT_TRUE(result->second);
    EXPECT_EQ(result->second->domain, kBSErrorCodeDomain);
    EXPECT_EQ(result->second->code, kBSErrorReplyWrong);
}

// The service made the command before the lock was looked for: a lock never found did not take it.
TEST_F(FunctionPasswordTest, ALockNotFoundIsReportedAsNotTaken) {
    auto record = requestRecord("24681357");
    ASSERT_TRUE(record);
    Finished finished;
    EXPECT_EQ(relay("10.0.2.99", record, finished), "未发现设备");
    ASSERT_EQ(finished.calls.size(), 1u);
    EXPECT_FALSE(finished.calls[0].first);
    runFor(2);
    EXPECT_EQ(storedState(), "failed");
}

TEST_F(FunctionPasswordTest, TheLocksAnswerDecidesTheErrorCode) {
    auto lock = addSimLock(1);
    auto record = requestRecord("24681357");
    ASSERT_TRUE(record);
    Finished finished;
    ASSERT_EQ(relay(ipOf(lock), record, finished), "设置功能密码成功");  // the link stays up
    const auto bytes = BaseCMDVCModel::getActionCommandDataFor(record).value();

    struct Case {
        const char* name;
        std::function<void(locksim::LockFaults&)> fault;
        std::optional<int> bsCode;  // none: a failure of the link, not of the answer
        const char* dialog;
    };
    const Case cases[] = {
        {"refused", [](locksim::LockFaults& f) { f.statusFor[kBleCmdSetFuncPW] = kBleStatusFailed; },
         kBSErrorReplyWrong, "设置功能密码失败"},
        // The link's own check drops a damaged reply: it ends as no reply, not as 109.
        {"damaged", [](locksim::LockFaults& f) { f.corruptReplies = 1; }, std::nullopt, "设置功能密码失败"},
        {"silent", [](locksim::LockFaults& f) { f.dropReplies = 1; }, std::nullopt, "设置功能密码失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lock->engine().faults() = {};
        c.fault(lock->engine().faults());
        auto sender = SetLockerPWVCModel::create();
        sender->setCurrentViewController(screen);
        std::vector<std::pair<bool, ErrorPtr>> results;
        BaseCMDVCModel::initializeBleCmdHelperForLockIp(ipOf(lock));
        sender->sendResetCmdCommandData(
            bytes, [&](platform::Status done) { results.emplace_back(done.ok(), done.error()); });
        runUntil([&] { return !results.empty(); }, 60);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].first);
        ASSERT_TRUE(results[0].second);
        if (c.bsCode) {
            EXPECT_EQ(results[0].second->domain, kBSErrorCodeDomain);
            EXPECT_EQ(results[0].second->code, *c.bsCode);
        } else {
            EXPECT_NE(results[0].second->domain, kBSErrorCodeDomain);
        }
        EXPECT_EQ(screens->lastAlertMessage(), c.dialog);
        screens->pressAlert();
        runFor(1);
    }
}
