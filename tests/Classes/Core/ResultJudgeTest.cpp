/*
 * Checks how a server answer is judged: the code, message, url, operation type and transport error
 * go in, and a result with its own code and text comes out. The ordinary outcomes run through one
 * table and log one statistics event apiece. The codes for a lost session are tested apart,
 * because they log no event but raise an alert and drop the stored session once it is confirmed.
 * The remaining tests cover the url lookup behind the events, the start of the statistics client
 * and the reading of text fields from a reply.
 */
#include <gtest/gtest.h>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Services/PushClient.h"
#include "tests/support/ServiceTestSupport.h"

using namespace platform;

class ResultJudgeTest : public testing_support::ServiceTest {};

TEST_F(ResultJudgeTest, CodeTableWithItsEvents) {
    using R = NetWorkRemindResult;
    const auto timeout = url_error::make(url_error::kTimedOut);
    struct Case {
        // Optional because a missing message differs from an empty one: U1 with "" is a server
        // failure without text, while U9 with no message is a failed request with the general
        // text.
        std::optional<std::string> code, message;
        std::string path, opType;
        ErrorPtr error;
        int expected;
        // The event is the endpoint's code and two digits for the outcome: 01 success, 02 a
        // failure code from the server, 03 a transport error or no code at all. So lock/view.do,
        // 0115, failing with U1 gives 011502. A path that is not listed adds nothing, which leaves
        // "02" or "03" alone. For lock/auth.do the operation type picks 0107 or 0108, and type "2"
        // matches neither.
        std::string text, event;
    } cases[] = {
        {"KX0000", std::nullopt, "blm/lock/list.do", "0", nullptr, R::kSuccess, "", "010601"},
        {"KX0000", "好", "system/user/login", "0", nullptr, R::kSuccess, "好", "010101"},
        {"U1", "门锁不存在", "blm/lock/view.do", "0", nullptr, R::kServerFailure, "门锁不存在", "011502"},
        {"U1", "", "blm/lock/view.do", "0", nullptr, R::kServerFailure, "", "011502"},
        {std::nullopt, std::nullopt, "x/unlisted.do", "0", timeout, R::kRequestFailed, "网络请求出错啦!",
         "03"},
        {"U1", std::nullopt, "blm/token/checktoken", "0", timeout, R::kRequestFailed, "网络请求出错啦!",
         "011403"},
        {std::nullopt, std::nullopt, "blm/pwd/edit.do", "0", nullptr, R::kRequestFailed,
         "请求异常，请稍后重试！", "101003"},
        {"U9", std::nullopt, "blm/pwd/edit.do", "0", nullptr, R::kRequestFailed, "请求异常，请稍后重试！",
         "101002"},
        {"KX0000", std::nullopt, "blm/lock/auth.do", "1", nullptr, R::kSuccess, "", "010801"},
        {"KX0000", std::nullopt, "blm/lock/auth.do", "0", nullptr, R::kSuccess, "", "010701"},
        {"KX0000", std::nullopt, "blm/lock/auth.do", "2", nullptr, R::kSuccess, "", "01"},
        {"KX0000", std::nullopt, "common/app/getCurentTime.do", "0", nullptr, R::kSuccess, "", "01"},
        // "KX" and four digits is judged by its number, from 1001 up and never as a session code.
        {"KX3016", "门锁已被安装", "lock/add.do", "0", nullptr, 3016, "门锁已被安装", "02"},
        {"KX1000", "失败", "lock/add.do", "0", nullptr, R::kServerFailure, "失败", "02"},
        {"KX1006", "失败", "lock/add.do", "0", nullptr, R::kServerFailure, "失败", "02"},
        {"KX0103", "失败", "lock/add.do", "0", nullptr, R::kServerFailure, "失败", "02"},
        {"KX30161", "失败", "lock/add.do", "0", nullptr, R::kServerFailure, "失败", "02"},
        {"KX30a6", "失败", "lock/add.do", "0", nullptr, R::kServerFailure, "失败", "02"},
        {"KX3016", std::nullopt, "lock/add.do", "0", nullptr, R::kRequestFailed, "请求异常，请稍后重试！",
         "02"},
    };
    for (const auto& c : cases) {
        const auto before = events().size();
        // The full address is built for each path, since the endpoint lookup compares the whole
        // url.
        auto result =
            NetWorkRemind::netWorkRemind(c.code, c.message, serviceURL("%@" + c.path), c.opType, c.error);
        SCOPED_TRACE(c.path + " " + c.code.value_or("-"));
        EXPECT_EQ(result->code, c.expected);
        EXPECT_EQ(result->domain, kNetWorkRemindErrorDomain);
        EXPECT_EQ(result->message, c.text);
        // The server's code is kept even when a transport error or a missing message decided the
        // outcome.
        EXPECT_EQ(result->serverCode, c.code);
        ASSERT_EQ(events().size(), before + 1);
        EXPECT_EQ(events().back(), c.event);
    }
    EXPECT_TRUE(screens->alerts.empty());
}

TEST_F(ResultJudgeTest, BothSessionCodesAreFailuresThatDropTheSessionAfterTheAlert) {
    for (const char* code : {"CM0001", "CM0003"}) {
        SCOPED_TRACE(code);
        SaveUserDataHelp::saveUserMessage("tok", "token");
        SaveUserDataHelp::saveUserMessage("7", "userId");
        PushClient::shared().setAlias("7");
        const auto before = events().size();
        auto result =
            NetWorkRemind::netWorkRemind(code, "登录已失效", serviceURL("%@blm/lock/list.do"), nullptr);
        EXPECT_EQ(result->code, NetWorkRemindResult::kSessionLost);
        EXPECT_FALSE(result->isSuccess());
        // The server's text has gone to the alert, so the result carries neither text nor code and
        // a caller has nothing to show a second time.
        EXPECT_EQ(result->message, "");
        EXPECT_FALSE(result->serverCode);
        EXPECT_EQ(events().size(), before);
        // One alert in the second round too, so pressing it must have taken the first one away.
        ASSERT_EQ(screens->alerts.size(), 1u);
        EXPECT_EQ(screens->alerts[0].message, "登录已失效");
        // Until the user confirms, the session is still stored.
        EXPECT_TRUE(SaveUserDataHelp::readUserText("token"));
        const int logins = screens->loginScreens;
        // Confirming is what ends the session: the login screen opens, and the token, the user id
        // and the push alias are cleared.
        screens->pressAlert();
        EXPECT_EQ(screens->loginScreens, logins + 1);
        EXPECT_FALSE(SaveUserDataHelp::readUserText("token"));
        EXPECT_FALSE(SaveUserDataHelp::readUserText("userId"));
        EXPECT_EQ(PushClient::shared().alias(), "");
    }
}

TEST_F(ResultJudgeTest, ACodeWithATransportErrorPrintsTheErrorsDescription) {
    testing::internal::CaptureStderr();
    NetWorkRemind::netWorkRemind("U1", std::nullopt, serviceURL("%@blm/lock/list.do"),
                                 makeError(-1001, "NSURLErrorDomain", "请求超时。"));
    NetWorkRemind::netWorkRemind(std::nullopt, std::nullopt, serviceURL("%@blm/lock/list.do"),
                                 makeError(-1001, "NSURLErrorDomain", "请求超时。"));
    // Two calls but one line: with a transport error alone nothing is printed. The whole of stderr
    // is compared, so extra output would fail as well.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "code :U1  requsetError:请求超时。\n");
}

TEST_F(ResultJudgeTest, EndpointCodesNeedTheWholeUrl) {
    EXPECT_EQ(NetWorkRemind::endpointCode(serviceURL("%@system/user/login"), "0"), "0101");
    // The match is exact, base address included. A query string or another host finds no endpoint,
    // and the answer is an empty code.
    EXPECT_EQ(NetWorkRemind::endpointCode(serviceURL("%@system/user/login") + "?x", "0"), "");
    EXPECT_EQ(NetWorkRemind::endpointCode("https://other.example/system/user/login", "0"), "");
    EXPECT_EQ(NetWorkRemind::endpointCode(serviceURL("%@system/user/update_password.do"), "0"), "0117");
}

TEST_F(ResultJudgeTest, StatisticsKeyIsAnEmptySettingByDefault) {
    Settings::shared().remove(kStatisticsAppKeySetting);
    StatisticsClient::shared().start("");
    StatisticsHelper().addStatisticsManual();
    EXPECT_FALSE(StatisticsClient::shared().isStarted());
    // While the client is not started a logged event goes nowhere, so callers need not check for a
    // key first.
    StatisticsHelper::clickLogEventWithEventID("010101");
    EXPECT_TRUE(events().empty());
    // The key is read when addStatisticsManual runs, so storing it and calling again is enough to
    // start the client.
    Settings::shared().set(kStatisticsAppKeySetting, "abcdef0123");
    StatisticsHelper().addStatisticsManual();
    EXPECT_TRUE(StatisticsClient::shared().isStarted());
    EXPECT_EQ(StatisticsClient::shared().config.channelId, "AppStore");
    EXPECT_EQ(StatisticsClient::shared().config.sessionContinueSeconds, 30);
    EXPECT_FALSE(StatisticsClient::shared().config.logSendWifiOnly);
}

TEST(ReplyTextTest, TextFieldsOfAReply) {
    const nlohmann::json reply = {{"rlt_code", "KX0000"}, {"count", 12}, {"ok", true}, {"gone", nullptr}};
    // Numbers and booleans come back as their JSON text, 12 as "12". A null, a missing field and a
    // reply that is no object look the same to the caller: no text.
    EXPECT_EQ(server_reply::textOf(reply, "rlt_code"), "KX0000");
    EXPECT_EQ(server_reply::textOf(reply, "count"), "12");
    EXPECT_EQ(server_reply::textOf(reply, "ok"), "true");
    EXPECT_FALSE(server_reply::textOf(reply, "gone"));
    EXPECT_FALSE(server_reply::textOf(reply, "missing"));
    EXPECT_FALSE(server_reply::textOf(nlohmann::json::array({1}), "rlt_code"));
}
