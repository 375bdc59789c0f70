// The password-cycle requests and the function-password command request against canned replies:
// the fields sent, the required arguments, and how the replies are judged.
#include <gtest/gtest.h>

#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Ble/SetLockerPWVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "tests/support/ReplyAnswer.h"
#include "tests/support/ServiceTestSupport.h"

using nlohmann::json;
using platform::ErrorPtr;

namespace {

using Answer = testing_support::ReplyAnswer;

// Sends password requests through the two models to a transport that answers from the replies
// table, then checks the recorded fields and what the handler was given. A test first stores a
// token if the request needs one, sets the reply for the path, makes the call and waits for the
// handler. Requests refused for a missing argument or token answer within the call itself, so
// those tests check the handler without waiting.
class PasswordRequestsTest : public testing_support::ServiceTest {
  protected:
    void storeToken() { SaveUserDataHelp::saveUserMessage("stored-token", "token"); }
    // Returns at the first answer or after 10 seconds, so a test still has to check that an answer
    // came.
    void awaitAnswer(const Answer& answer) {
        runUntil([&] { return answer.calls > 0; }, 10);
    }
    SendKeyVCModel model;
};

}  // namespace

TEST_F(PasswordRequestsTest, DeletedOnTheLockJoinsTheIds) {
    storeToken();
    replies["pwd/fk_del_success.do"] = {{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}};
    Answer answer;
    model.requestForPWDFK_Delete_SucessWithLock_id("5", {"12", "15"}, answer.handler());
    awaitAnswer(answer);
    ASSERT_EQ(answer.calls, 1);
    // A success gives no error here, whereas the edit request hands over its judged result even
    // then.
    EXPECT_FALSE(answer.error);
    auto fields = fieldsOf(0);
    // The ids travel as one field, joined by a comma without spaces: "12" and "15" become "12,15".
    EXPECT_EQ(fields["pwd_ids"], "12,15");
    EXPECT_EQ(fields["lock_id"], "5");
    EXPECT_EQ(fields["access_token"], "stored-token");
}

TEST_F(PasswordRequestsTest, WithoutATokenOnlyEditIsSent) {
    replies["pwd/edit.do"] = {{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}};
    Answer fail, done, view, edit;
    model.requestForPWDFK_Delete_FailWithLock_id("5", "0", fail.handler());
    model.requestForPWDFK_Delete_SucessWithLock_id("5", {"1"}, done.handler());
    model.requestForPWDViewWithWithLock_id("5", "0", view.handler());
    for (const Answer* a : {&fail, &done, &view}) {
        ASSERT_EQ(a->calls, 1);
        EXPECT_FALSE(a->reply);
        ASSERT_TRUE(a->error);
        EXPECT_EQ(a->error->localizedDescription(), "参数不全");
    }
    EXPECT_TRUE(transport->requests().empty());

    // The argument "2" and the extra op_type "0" name the same field, which shows which of them
    // wins.
    model.requestForPWDEditWithlock_id("5", "2", {{"op_type", "0"}, {"pwd_text", "1234"}}, edit.handler());
    awaitAnswer(edit);
    ASSERT_EQ(transport->requests().size(), 1u);
    EXPECT_EQ(fieldsOf(0)["op_type"], "0");  // the extra entry replaces the argument
    ASSERT_TRUE(edit.error);                 // the judged result also on success
    EXPECT_EQ(edit.error->code, NetWorkRemindResult::kSuccess);
}

TEST_F(PasswordRequestsTest, MissingArgumentsSendNothing) {
    // With a token stored, the empty lock id and the empty second argument are the only reasons
    // left to refuse.
    storeToken();
    Answer a, b;
    model.requestForPWDEditWithlock_id("", "3", json::object(), a.handler());
    model.requestForPWDFK_Delete_FailWithLock_id("5", "", b.handler());
    EXPECT_EQ(a.calls + b.calls, 2);
    EXPECT_TRUE(transport->requests().empty());
}

TEST_F(PasswordRequestsTest, CommandRequestBuildsTheRecordOfASuccessAndGivesARefusal) {
    storeToken();
    // Hides the fixture's model of the same name, which is of another class.
    auto model = SetLockerPWVCModel::create();
    const json data = {{"id", 31}, {"command_val", "AAEC"}, {"pwd_no", "0"}, {"pwd_text", "123456"}};
    struct Case {
        json reply;
        bool record;
        bool error;
    };
    // A record needs both the success code and usable data: the second case carries full data but
    // is refused, the third succeeds with an empty object. Only the refusal that comes with data
    // gives an error; the one without data gives neither record nor error.
    const Case cases[] = {
        {{{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}, {"data", data}}, true, false},
        {{{"rlt_code", "PW0003"}, {"rlt_msg", "无权操作该门锁"}, {"data", data}}, false, true},
        {{{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}, {"data", json::object()}}, false, false},
        {{{"rlt_code", "PW0004"}, {"rlt_msg", "功能密码须为6到16位数字"}}, false, false},
    };
    for (const auto& c : cases) {
        replies["pwd/edit.do"] = c.reply;
        // Stays empty until the callback runs, which tells no answer apart from an answer with
        // neither record nor error.
        std::optional<std::pair<std::shared_ptr<KeyCMDModel>, ErrorPtr>> result;
        model->requestForSetLockerPWCMDForLockId(
            "5", "123456", [&](platform::Result<std::shared_ptr<KeyCMDModel>> r) {
                result.emplace(r.valueOr(nullptr), platform::reasonOf(r));
            });
        runUntil([&] { return result.has_value(); }, 10);
        ASSERT_TRUE(result) << c.reply.dump();
        EXPECT_EQ(result->first != nullptr, c.record) << c.reply.dump();
        EXPECT_EQ(result->second != nullptr, c.error) << c.reply.dump();
        if (result->first) {
            // The reply has the id as the number 31; the record keeps it as text.
            EXPECT_EQ(result->first->key_id, "31");
            // The reply's data has no lock id, so this one comes from the call's argument.
            EXPECT_EQ(result->first->lock_id, "5");
            EXPECT_EQ(result->first->command, "AAEC");
            EXPECT_EQ(result->first->pwd_tex, "123456");
        }
    }
    // Reads the first request of the loop; the cases differ only in their replies.
    auto fields = fieldsOf(0);
    EXPECT_EQ(fields["op_type"], "3");
    EXPECT_EQ(fields["pwd_text"], "123456");

    // Without a stored token: refused like a missing argument.
    SaveUserDataHelp::removeUser("token");
    // The loop above has already sent requests, so the check compares counts instead of expecting
    // none.
    const auto sent = transport->requests().size();
    std::optional<ErrorPtr> refused;
    model->requestForSetLockerPWCMDForLockId(
        "5", "123456", [&](platform::Result<std::shared_ptr<KeyCMDModel>> r) { refused = r.error(); });
    // The outer optional shows that the callback ran before the call returned, the inner pointer
    // that it was given an error.
    ASSERT_TRUE(refused && *refused);
    EXPECT_EQ(transport->requests().size(), sent);
}
