// The lock deletion request against canned replies: its fields, the judged reply, a missing lock id
// and a second request while the first is out.
#include <gtest/gtest.h>

#include "Classes/Ble/SettingVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "tests/support/ReplyAnswer.h"
#include "tests/support/ServiceTestSupport.h"

using nlohmann::json;
using platform::ErrorPtr;

namespace {

using Answer = testing_support::ReplyAnswer;

class LockDeletionRequestTest : public testing_support::ServiceTest {};

}  // namespace

TEST_F(LockDeletionRequestTest, TheLockIdWithOperationZeroAndTheJudgedReply) {
    replies["lock/delete.do"] = {{"rlt_code", "KX0000"}, {"rlt_msg", "删除成功"}};
    auto model = SettingVCModel::create();
    Answer first, second;
    model->requestForDeleteLockWithWithLock_id("6", first.handler());
    // The same URL is out: this one is not sent and hears nothing of the reply.
    model->requestForDeleteLockWithWithLock_id("7", second.handler());
    runUntil([&] { return first.calls > 0 && second.calls > 0; }, 10);
    ASSERT_EQ(requestedPaths(), std::vector<std::string>{"lock/delete.do"});
    EXPECT_EQ(fieldsOf(0)["lock_id"], "6");
    EXPECT_EQ(fieldsOf(0)["op_type"], "0");
    ASSERT_EQ(first.calls, 1);
    EXPECT_EQ(first.error->code, NetWorkRemindResult::kSuccess);
    ASSERT_TRUE(first.reply);
    EXPECT_FALSE(second.reply);

    // Without a block the reply is dropped.
    model->requestForDeleteLockWithWithLock_id("6", nullptr);
    runFor(1);
    EXPECT_EQ(requestedPaths().size(), 2u);
}

TEST_F(LockDeletionRequestTest, AReplyNobodyWaitsForStillEndsALostSession) {
    // A failed bind withdraws its registration without a block: the service's word that the session
    // has ended still reaches the user and ends it, as with any reply.
    replies["lock/delete.do"] = {{"rlt_code", "CM0001"}, {"rlt_msg", "登录已失效"}};
    SaveUserDataHelp::saveUserMessage("tok", "token");
    SettingVCModel::create()->requestForDeleteLockWithWithLock_id("6", nullptr);
    runFor(1);
    ASSERT_EQ(screens->alerts.size(), 1u);
    EXPECT_EQ(screens->alerts[0].message, "登录已失效");
    screens->pressAlert();
    EXPECT_EQ(screens->loginScreens, 1);
    EXPECT_FALSE(SaveUserDataHelp::readUserText("token"));
}

TEST_F(LockDeletionRequestTest, WithoutALockIdNothingIsSent) {
    Answer answer;
    SettingVCModel::create()->requestForDeleteLockWithWithLock_id("", answer.handler());
    ASSERT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.reply);
    EXPECT_EQ(answer.error->localizedDescription(), "参数不全");
    SettingVCModel::create()->requestForDeleteLockWithWithLock_id("", nullptr);
    runFor(1);
    EXPECT_TRUE(requestedPaths().empty());
}
