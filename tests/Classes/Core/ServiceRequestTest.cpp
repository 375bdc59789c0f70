// The one request layer: how an answer reaches the caller, and who owns a request in flight.

#include <gtest/gtest.h>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/ServiceURL.h"
#include "tests/Classes/Core/ScreenTestSupport.h"

using namespace screen_test;
using nlohmann::json;

// Fixture whose transport answers nothing by itself: each request's responder lands in held, and
// the test then decides whether and when that request succeeds or fails. This lets a test look at
// callers while a request is still in flight.
class ServiceRequestTest : public ScreenTest {
  protected:
    // The base URL is set before serviceURL builds url from it, and the transport is installed
    // before a test sends, so the requests end in held instead of going to the network.
    void SetUp() override {
        ScreenTest::SetUp();
        platform::Settings::shared().set(kServiceBaseURLSetting, "http://127.0.0.1:1/");
        url = serviceURL("%@lock/list.do");
        platform::InProcessTransport::install(
            [this](const platform::URLRequest&, platform::InProcessTransport::Responder r) { held.push_back(r); });
    }
    std::string url;
    // Filled only while the loop runs, so tests wait for an entry before they touch held[0]. Its
    // size also tells how many requests really reached the transport.
    std::vector<platform::InProcessTransport::Responder> held;
};

// Sends each reply judged or unjudged and compares what the caller gets. Judged, KX3016 becomes a
// failure with code 3016 and the server's message, while E9, which brings no message, becomes
// 10000 with a general one. Unjudged, the same KX3016 reply arrives as a success, and only a dead
// transport or an unreadable body fails, with an empty message.
TEST_F(ServiceRequestTest, AnswersAsTheJudgeSeesThem) {
    const auto transportError = platform::url_error::make(platform::url_error::kCannotConnectToHost);
    struct Case {
        bool judge;
        std::string reply;  // empty: the transport fails
        bool ok;
        // The code service::refusal reports. A success has one too, 1000, which is why the checks
        // below can dereference the refusal in every row.
        int code;
        std::string message;
        // False in every row, failures included: a transport error still counts as an answer. The
        // quiet case comes from a screen that leaves, tested further down.
        bool unanswered;
    } cases[] = {
        {true, R"({"rlt_code":"KX0000","rlt_msg":"成功","data":{"id":"1"}})", true, 1000, "", false},
        {true, R"({"rlt_code":"KX3016","rlt_msg":"门锁已被绑定"})", false, 3016, "门锁已被绑定", false},
        {true, R"({"rlt_code":"E9"})", false, 10000, "请求异常，请稍后重试！", false},
        {true, "", false, 10000, "网络请求出错啦!", false},
        {true, "<html>busy</html>", false, 10000, "请求异常，请稍后重试！", false},
        {false, R"({"rlt_code":"KX3016","rlt_msg":"门锁已被绑定"})", true, 1000, "", false},
        {false, "", false, 10000, "", false},
        {false, "<html>busy</html>", false, 10000, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply + (c.judge ? " judged" : " not judged"));
        // Drops the previous case's responder, so that held[0] belongs to the request sent next.
        held.clear();
        std::optional<service::Answer> answer;
        service::send(service::nobody, url, {}, [&](service::Answer a) { answer = std::move(a); },
                      {.judge = c.judge});
        ASSERT_TRUE(runUntil([&] { return held.size() == 1; }, 5));
        c.reply.empty() ? held[0].fail(transportError) : held[0].respond(200, c.reply);
        ASSERT_TRUE(runUntil([&] { return answer.has_value(); }, 5));
        EXPECT_EQ(answer->ok(), c.ok);
        EXPECT_EQ(platform::quiet(*answer), c.unanswered);
        const auto refusal = service::refusal(*answer);
        EXPECT_EQ(refusal->code, c.code);
        EXPECT_EQ(refusal->message, c.message);
        if (c.ok) {
            // The one unjudged row that succeeds carries the refused reply, so its body must still
            // show KX3016: the caller gets the reply unchanged.
            EXPECT_EQ(answer->value()["rlt_code"], c.judge ? "KX0000" : "KX3016");
        }
        // Without judging, the transport's own error is passed through. The judged row with the
        // same failure gets code 10000 and a message for the user instead.
        if (!c.judge && c.reply.empty()) {
            EXPECT_EQ(answer->error(), transportError);
        }
    }
}

// A caller that reads a refused reply sends unjudged and judges afterwards: it must see what the
// layer would have said.
TEST_F(ServiceRequestTest, JudgingLaterSeesWhatTheLayerWouldHaveSeen) {
    const auto transportError = platform::url_error::make(platform::url_error::kCannotConnectToHost);
    const std::string replies[] = {R"({"rlt_code":"KX0000","rlt_msg":"成功"})",
                                   R"({"rlt_code":"KX3016","rlt_msg":"门锁已被绑定"})", R"({"rlt_code":"E9"})",
                                   R"({"rlt_code":"CM0001","rlt_msg":"登录已失效"})", "", "<html>busy</html>"};
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply);
        std::vector<service::Answer> answers;
        // Judged first, unjudged second: answers[0] is then the layer's verdict and answers[1] the
        // raw answer that is judged afterwards. The wait below expects one and then two answers
        // accordingly.
        for (bool judge : {true, false}) {
            held.clear();
            service::send(service::nobody, url, {}, [&](service::Answer a) { answers.push_back(std::move(a)); },
                          {.judge = judge});
            ASSERT_TRUE(runUntil([&] { return held.size() == 1; }, 5));
            reply.empty() ? held[0].fail(transportError) : held[0].respond(200, reply);
            ASSERT_TRUE(runUntil([&] { return answers.size() == (judge ? 1u : 2u); }, 5));
        }
        const auto layer = service::refusal(answers[0]);
        const auto later = service::judge(url, answers[1]);
        EXPECT_EQ(later->code, layer->code);
        EXPECT_EQ(later->serverCode, layer->serverCode);
        EXPECT_EQ(later->message, layer->message);
    }
}

// Two screens ask for the same URL with the same parameters, one of them through a model. They
// share one request in flight, yet each keeps its own claim on it: when the second screen leaves,
// only its caller is answered, and the request goes on for the first.
TEST_F(ServiceRequestTest, AScreenOwnsItsRequestsAndAModelSendsForItsScreen) {
    struct Model : BaseVCModel {};
    auto first = ViewController::create<SampleScreen>();
    auto nav = showInNavigation(first);
    auto second = ViewController::create<SampleScreen>();
    nav->push(second, false);
    ui.settle();
    auto model = std::make_shared<Model>();
    // From here the model's requests count as those of the second screen, as the requestUrls check
    // below shows.
    model->setCurrentViewController(second);

    std::vector<service::Answer> secondAnswers, firstAnswers;
    service::send(*model, url, {{"page", 1}}, [&](service::Answer a) { secondAnswers.push_back(a); });
    service::send(first, url, {{"page", 1}}, [&](service::Answer a) { firstAnswers.push_back(a); });
    EXPECT_EQ(second->requestUrls(), std::vector<std::string>{url});
    EXPECT_EQ(first->requestUrls(), std::vector<std::string>{url});

    // Gives up the test's own reference first, so that the test does not keep the popped screen
    // alive.
    second.reset();
    nav->pop(false);
    ui.settle();
    ASSERT_EQ(secondAnswers.size(), 1u) << "leaving cancels the screen's caller at once";
    EXPECT_TRUE(platform::quiet(secondAnswers[0]));
    // Nothing a screen could show: no message and no description of its own.
    const auto refusal = service::refusal(secondAnswers[0]);
    EXPECT_EQ(refusal->code, NetWorkRemindResult::kRequestFailed);
    EXPECT_TRUE(refusal->message.empty());
    EXPECT_TRUE(refusal->description.empty());
    EXPECT_TRUE(firstAnswers.empty()) << "another screen's caller of the URL is not cancelled";

    // The loop has to run until the shared request is in the transport. The size check after it
    // shows that two sends made a single request, and that one caller's cancelling did not start
    // another.
    ASSERT_TRUE(runUntil([&] { return !held.empty(); }, 5));
    EXPECT_EQ(held.size(), 1u) << "one request per URL in flight";
    held[0].respond(200, R"({"rlt_code":"KX0000","rlt_msg":"","data":{}})");
    ASSERT_TRUE(runUntil([&] { return firstAnswers.size() == 1; }, 5));
    EXPECT_TRUE(firstAnswers[0].ok());
    // Once answered, the URL leaves the screen's list, so the list holds only requests still open.
    EXPECT_TRUE(first->requestUrls().empty());
}

// The container rules the callers rely on: it tests true only with a value, valueOr gives the
// fallback on failure, a Failure holding a null error still counts as failed, and a default Status
// means success.
TEST(ResultTest, HoldsAValueOrAnError) {
    platform::Result<json> value(json{{"a", 1}});
    EXPECT_TRUE(value.ok());
    EXPECT_EQ((*value)["a"], 1);
    platform::Result<json> failed(platform::makeError(3, "d", "坏了"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error()->description, "坏了");
    EXPECT_EQ(failed.valueOr(json(7)), json(7));
    platform::Result<json> fromNull(platform::Failure{nullptr});
    EXPECT_FALSE(fromNull) << "a failure without an error is still a failure";
    platform::Status done;
    EXPECT_TRUE(done.ok());
}
