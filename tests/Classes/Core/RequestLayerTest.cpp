/*
 * Drives the shared request helper over an in-process transport, so a test can read the exact body
 * sent and choose the reply. A request lands in the transport's handler, which answers at once or
 * leaves the responder for the test to use later. Callbacks write what they get into an Answer,
 * and an ordinary send completes only while the event loop is being run. The tests go through form
 * encoding, session fields, callers sharing a url, cancelling, time-outs and reply parsing, and
 * end with the base address and the network detector.
 */
#include <gtest/gtest.h>

#include <map>

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/NetworkDetector.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/ServiceURL.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/RecordingScreenServices.h"
#include "tests/support/ServiceTestSupport.h"

using namespace platform;
using nlohmann::json;
using testing_support::RecordingScreenServices;

namespace {

// What one caller got back. The count is kept beside the flag so that a callback run twice shows
// up. Before the callback runs both reply and error are empty, so called has to be checked before
// either one means anything.
struct Answer {
    bool called = false;
    int calls = 0;
    std::optional<json> reply;
    ErrorPtr error;
};

}  // namespace

class RequestLayerTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        screens = RecordingScreenServices::install();
        Settings::shared().set(kServiceBaseURLSetting, "http://127.0.0.1:1/");
        url = serviceURL("%@lock/list.do");
        transport =
            InProcessTransport::install([this](const URLRequest& request, InProcessTransport::Responder r) {
                // Kept even when the reply goes out at once, so held has one entry for each
                // request that reached the transport, in order of arrival.
                held.push_back(r);
                // status and replyText are read when the request arrives, so a test may change
                // them between two sends.
                if (autoReply) r.respond(status, replyText);
                (void)request;
            });
    }

    // The callback writes through a reference, so the Answer has to exist still whenever the
    // callback runs.
    LKNetworkManagerHelper::FinishCallback recorder(Answer& answer) {
        return [&answer](Result<json> reply) {
            answer.called = true;
            ++answer.calls;
            if (reply) answer.reply = std::move(*reply);
            answer.error = reply.error();
        };
    }
    // Decoding into a map loses the order of the fields; a test that cares about order has to
    // compare the raw body instead.
    std::map<std::string, std::string> sentFields(size_t index = 0) {
        return testing_support::decodeForm(transport->requests().at(index).body);
    }
    // The three values that make up a session for the request layer. They are stored under these
    // names but sent as access_token, user_id and phone_sn.
    void storeSession() {
        SaveUserDataHelp::saveUserMessage("stored-token", "token");
        SaveUserDataHelp::saveUserMessage("42", "userId");
        SaveUserDataHelp::saveUserMessage("PHONE-SN", "uniqueIdentification");
    }

    std::string url;
    LKNetworkManagerHelper& helper() { return *LKNetworkManagerHelper::shareHelper(); }
    std::shared_ptr<RecordingScreenServices> screens;
    std::shared_ptr<InProcessTransport> transport;
    std::vector<InProcessTransport::Responder> held;
    // Cleared before the send by tests that need a request to stay open, such as those for shared
    // requests, cancelling and the time-out.
    bool autoReply = true;
    long status = 200;
    std::string replyText = R"({"rlt_code":"KX0000","rlt_msg":"ok"})";
};

TEST_F(RequestLayerTest, FormValuesReachTheServerUnchanged) {
    // The values hold characters that have a meaning in a form body (&, =, %, +, the space) and
    // text outside ASCII. An encoder that missed one would split a field or change its value.
    const json params = {{"amp", "a&b"},   {"eq", "x=y"},     {"pct", "100%"}, {"plus", "1+1"},
                         {"blank", "a b"}, {"zh", "前门 锁"}, {"num", 7},      {"real", 2.5}};
    Answer a;
    helper().sendRequestToBaseURL(url, params, recorder(a));
    ASSERT_TRUE(runUntil([&] { return a.called; }));
    auto fields = sentFields();
    // No session is stored here, so nothing is added to the caller's own fields.
    EXPECT_EQ(fields.size(), params.size());
    for (auto it = params.begin(); it != params.end(); ++it) {
        // A text is compared as it is, because dump() would put quotes around it; numbers are
        // compared by their JSON text, 7 as "7" and 2.5 as "2.5".
        EXPECT_EQ(fields[it.key()], it->is_string() ? it->get<std::string>() : it->dump()) << it.key();
    }
    const auto& request = transport->requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "http://127.0.0.1:1/lock/list.do");
    EXPECT_EQ(request.timeout, 15);
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(a.reply->at("rlt_code"), "KX0000");
}

TEST_F(RequestLayerTest, SessionParametersAreAddedOnlyForAWholeSessionAndOverrideTheCaller) {
    Answer a, b, c;
    helper().sendRequestToBaseURL(url, {{"lock_id", "9"}}, recorder(a));
    ASSERT_TRUE(runUntil([&] { return a.called; }));
    EXPECT_EQ(sentFields(0), (std::map<std::string, std::string>{{"lock_id", "9"}}));

    storeSession();
    helper().sendRequestToBaseURL(url, {{"lock_id", "9"}, {"access_token", "mine"}}, recorder(b));
    ASSERT_TRUE(runUntil([&] { return b.called; }));
    // The caller's access_token "mine" gives way to the stored one, while lock_id passes through
    // unchanged.
    EXPECT_EQ(sentFields(1), (std::map<std::string, std::string>{{"lock_id", "9"},
                                                                 {"access_token", "stored-token"},
                                                                 {"user_id", "42"},
                                                                 {"phone_sn", "PHONE-SN"}}));

    // The token and the phone's identification are still stored, yet with userId gone the
    // access_token is left out too: a partial session is not sent.
    SaveUserDataHelp::removeUser("userId");
    helper().sendRequestToBaseURL(url, {{"lock_id", "9"}}, recorder(c));
    ASSERT_TRUE(runUntil([&] { return c.called; }));
    EXPECT_EQ(sentFields(2).count("access_token"), 0u);
}

TEST_F(RequestLayerTest, FormFieldsGoInKeyOrderWithTheSessionsAmongThem) {
    storeSession();
    Answer a;
    helper().sendRequestToBaseURL(url, {{"a", 1}, {"access_token", "mine"}, {"q", "x y"}, {"zz", true}},
                                  recorder(a));
    ASSERT_TRUE(runUntil([&] { return a.called; }));
    // The session's fields are sorted in among the caller's, not appended, so phone_sn stands
    // before q and user_id before zz. The boolean true goes out as 1, not as its JSON text, and
    // the space as %20, not as a plus sign.
    EXPECT_EQ(transport->requests()[0].body,
              "a=1&access_token=stored-token&phone_sn=PHONE-SN&q=x%20y&user_id=42&zz=1");
}

TEST_F(RequestLayerTest, SessionParametersFollowEveryChangeOfTheStores) {
    // Sends one request and returns its decoded fields without lock_id, so that what is left is
    // just what the session added. The newest request is the last one in the transport's list.
    const auto sendAndRead = [&] {
        Answer a;
        helper().sendRequestToBaseURL(url, {{"lock_id", "9"}}, recorder(a));
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and would not
        // compile in a lambda that returns one.
        EXPECT_TRUE(runUntil([&] { return a.called; }));
        auto fields = sentFields(transport->requests().size() - 1);
        fields.erase("lock_id");
        return fields;
    };
    using Fields = std::map<std::string, std::string>;
    storeSession();
    EXPECT_EQ(sendAndRead(),
              (Fields{{"access_token", "stored-token"}, {"user_id", "42"}, {"phone_sn", "PHONE-SN"}}));

    SaveUserDataHelp::saveUserMessage("renewed-token", "token");      // the secure store
    SaveUserDataHelp::saveUserMessage(nlohmann::json(43), "userId");  // the preferences, as a number
    EXPECT_EQ(sendAndRead(),
              (Fields{{"access_token", "renewed-token"}, {"user_id", "43"}, {"phone_sn", "PHONE-SN"}}));

    // Another home holds no session.
    const auto otherHome = Paths::home() / "other";
    // Both stores follow the home directory, so a session remembered from the former home must not
    // be sent from the new one.
    Paths::setHome(otherHome);
    EXPECT_EQ(sendAndRead(), Fields{});
    storeSession();
    EXPECT_EQ(sendAndRead().at("access_token"), "stored-token");
}

TEST_F(RequestLayerTest, OneRequestPerUrlAndEveryCallerIsAnswered) {
    autoReply = false;
    Answer first, same, other;
    // The second send has the same url and parameters and shares the first one's transfer. The
    // third has the same url but another page, so the reply to page 1 cannot serve it.
    helper().sendRequestToBaseURL(url, {{"page", 1}}, recorder(first));
    helper().sendRequestToBaseURL(url, {{"page", 1}}, recorder(same));
    helper().sendRequestToBaseURL(url, {{"page", 2}}, recorder(other));
    runFor(1);
    ASSERT_EQ(transport->requests().size(), 1u);
    EXPECT_FALSE(first.called || same.called || other.called);
    ASSERT_EQ(held.size(), 1u);
    // The callbacks run inside respond, which is why the answers can be checked without running
    // the loop again.
    held[0].respond(200, R"({"rlt_code":"KX0000"})");
    EXPECT_EQ(first.reply->at("rlt_code"), "KX0000");
    EXPECT_EQ(same.reply, first.reply);  // the one handed the reply and the one given a copy
    // The caller with other parameters gets no reply but a quiet error, and gets it when the open
    // request ends, not at the time of its send.
    EXPECT_TRUE(other.called);
    EXPECT_FALSE(other.reply);
    EXPECT_TRUE(platform::quiet(other.error));
    // With each of the three known to be answered, a total of 3 means that none was answered
    // twice.
    EXPECT_EQ(first.calls + same.calls + other.calls, 3);
    EXPECT_FALSE(helper().isPending(url));
}

TEST_F(RequestLayerTest, CancelByOwnerAnswersOnlyThatOwnerAndAbortsWhenNoCallerIsLeft) {
    autoReply = false;
    // Just the addresses matter: two separate ints stand for two screens that own a request.
    int screenA = 0, screenB = 0;
    Answer a, b;
    helper().sendRequestToBaseURL(url, {}, recorder(a), &screenA);
    helper().sendRequestToBaseURL(url, {}, recorder(b), &screenB);
    runFor(1);
    // The second screen still waits on the same transfer, so it goes on and the abort count stays
    // at 0.
    helper().cancelRequestForBaseUrl(url, &screenA);
    EXPECT_TRUE(a.called);
    EXPECT_FALSE(a.reply);
    EXPECT_FALSE(b.called);
    EXPECT_EQ(transport->abortedCount(), 0u);

    // No caller is left after this, so now the transfer itself is aborted.
    helper().cancelRequestForBaseUrl(url, &screenB);
    EXPECT_TRUE(b.called);
    EXPECT_FALSE(b.reply);
    EXPECT_TRUE(platform::quiet(b.error));
    EXPECT_EQ(transport->abortedCount(), 1u);
    EXPECT_FALSE(helper().isPending(url));
    held[0].respond(200, "{}");  // a cancelled transfer reports nothing
    EXPECT_EQ(a.calls + b.calls, 2);

    // The cancel has left the url free, so the same address opens a second transfer instead of
    // joining the cancelled one.
    Answer again;
    helper().sendRequestToBaseURL(url, {}, recorder(again));
    runFor(1);
    EXPECT_EQ(transport->requests().size(), 2u);
    held.clear();
}

TEST_F(RequestLayerTest, CancelWithoutOwnerAnswersEveryCaller) {
    autoReply = false;
    Answer a, b;
    helper().sendRequestToBaseURL(url, {}, recorder(a));
    helper().sendRequestToBaseURL(url, {{"x", 1}}, recorder(b));
    // The loop has not run since the two sends, so both answers come from within the cancel call.
    // The caller whose parameters differ is answered as well.
    helper().cancelRequestForBaseUrl(url);
    EXPECT_TRUE(a.called && b.called);
    EXPECT_FALSE(a.reply || b.reply);
    helper().cancelRequestForBaseUrl(url);  // nothing pending: harmless
    EXPECT_EQ(a.calls + b.calls, 2);
}

TEST_F(RequestLayerTest, NoNetworkIsAnsweredBeforeTheSendReturns) {
    // With the network reported as down the helper answers inside the send itself; no loop run
    // stands between the send and the checks.
    Reachability::setOverride(false);
    Answer a;
    helper().sendRequestToBaseURL(url, {}, recorder(a));
    ASSERT_TRUE(a.called);
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->code, -1005);
    EXPECT_EQ(a.error->domain, "Network disconnection");
    EXPECT_FALSE(a.reply);
    EXPECT_FALSE(helper().isPending(url));
    EXPECT_TRUE(transport->requests().empty());
    EXPECT_TRUE(screens->alerts.empty());
    // A second send would wait if the first had left the url marked as pending; it is answered at
    // once as well.
    Answer b;
    helper().sendRequestToBaseURL(url, {}, recorder(b));
    EXPECT_TRUE(b.called);
}

TEST_F(RequestLayerTest, TimeOutAnswersAfterFifteenSecondsWithTheAlert) {
    autoReply = false;
    Answer a;
    const auto start = loop().now();
    helper().sendRequestToBaseURL(url, {}, recorder(a));
    ASSERT_TRUE(runUntil([&] { return a.called; }, 60));
    // Time is read from the loop's own clock, in microseconds, so the wait can be checked exactly.
    // It matches the 15 set as the request's timeout, and the limit of 60 given to runUntil leaves
    // room for it.
    EXPECT_EQ(loop().now() - start, 15 * kMicrosPerSecond);
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->code, -1001);
    EXPECT_EQ(screens->lastAlertMessage(), "请求超时");
    ASSERT_EQ(screens->alerts.size(), 1u);
    EXPECT_EQ(screens->alerts[0].title, "温馨提示");
}

TEST_F(RequestLayerTest, RepliesThatAreNotJsonObjects) {
    // A list counts as a reply although it is no object; what fails is text that does not parse:
    // HTML, an empty body or a byte that breaks UTF-8.
    struct Case {
        long status;
        std::string text;
        std::optional<json> expected;
    } cases[] = {
        {500, "<html>error</html>", std::nullopt},
        {200, "", std::nullopt},
        {200, std::string("{\"rlt_msg\":\"\xff\"}"), std::nullopt},  // not UTF-8
        {200, "[1,null]", json::parse("[1,null]")},
        {404, R"({"rlt_code":"E404"})", json{{"rlt_code", "E404"}}},  // the status is not looked at
    };
    for (const auto& c : cases) {
        status = c.status;
        replyText = c.text;
        Answer a;
        helper().sendRequestToBaseURL(url, {}, recorder(a));
        ASSERT_TRUE(runUntil([&] { return a.called; })) << c.text;
        EXPECT_EQ(a.reply, c.expected) << c.text;
        // A missing error reads as an empty domain, so one comparison covers the cases with a
        // reply and those without.
        EXPECT_EQ(a.error ? a.error->domain : "", c.expected ? "" : LKNetworkManagerHelper::kNotJsonDomain)
            << c.text;
    }
}

TEST_F(RequestLayerTest, NullValuesAreRemovedFromDictionariesButNotFromLists) {
    replyText =
        R"({"rlt_code":"KX0000","rlt_msg":null,"data":{"name":null,"id":"1","rows":[null,{"a":null}]}})";
    Answer a;
    helper().sendRequestToBaseURL(url, {}, recorder(a));
    ASSERT_TRUE(runUntil([&] { return a.called; }));
    // The nulls of rlt_msg and data.name go, at two depths. Inside rows nothing is touched: the
    // bare null stays, and so does the null of "a" in an object that sits in the list.
    EXPECT_EQ(*a.reply, json::parse(R"({"rlt_code":"KX0000","data":{"id":"1","rows":[null,{"a":null}]}})"));
}

TEST_F(RequestLayerTest, BaseUrlDefaultsToAnAddressThatNeverResolves) {
    Settings::shared().remove(kServiceBaseURLSetting);
    // The .invalid top-level domain is reserved and does not resolve, so an unset address reaches
    // no real server.
    EXPECT_EQ(serviceBaseURL(), "https://lockservice.invalid/");
    EXPECT_EQ(serviceURL("%@common/user/login"), "https://lockservice.invalid/common/user/login");
    // Stored without a closing slash; serviceURL supplies it, so "a.do" does not run into the port
    // number.
    Settings::shared().set(kServiceBaseURLSetting, "http://127.0.0.1:8080");
    EXPECT_EQ(serviceURL("%@a.do"), "http://127.0.0.1:8080/a.do");
}

TEST_F(RequestLayerTest, NetworkDetectorFollowsReachabilityOnceStarted) {
    auto detector = NetworkDetector::shareDetector();
    EXPECT_TRUE(detector->isNetworkEnabled());
    detector->startObserveNetwork();
    Reachability::setOverride(false);
    // One poll has to pass before the change is seen; the extra half second carries the loop
    // beyond it.
    runFor(NetworkDetector::kPollInterval + 0.5);
    EXPECT_FALSE(detector->isNetworkEnabled());
    Reachability::setOverride(true);
    // Stopped before the loop runs again, so the return of the network is not noticed and the flag
    // keeps its last value.
    detector->stopObserveNetwork();
    runFor(10);
    EXPECT_FALSE(detector->isNetworkEnabled());  // the stored flag, while no notifier runs
    NotificationCenter::defaultCenter().post(kApplicationWillTerminateNotification);
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(kReachabilityChangedNotification), 0u);
}
