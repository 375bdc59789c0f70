// The view models' request helper: when its "网络请求出错了" dialog comes, and in what order with the
// caller's own handling.
#include <gtest/gtest.h>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Network/ModelRequest.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/ServiceURL.h"
#include "tests/support/ServiceTestSupport.h"

using nlohmann::json;

namespace {

// Holds each request open until the test answers it, so that the order of the dialog and the
// caller's handling can be read from one log.
class ModelRequestTest : public testing_support::ServiceTest {
  protected:
    void SetUp() override {
        // The base fixture is set up first; the transport and the model's screen are put on top of
        // it.
        ServiceTest::SetUp();
        // The handler stores the responder without answering. The test then decides whether the
        // request fails or gets a reply, and when.
        transport = platform::InProcessTransport::install(
            [this](const platform::URLRequest&, platform::InProcessTransport::Responder r) { held.push_back(r); });
        model->setCurrentViewController(screen);
    }
    std::vector<platform::InProcessTransport::Responder> held;
    std::shared_ptr<platform::ui::ViewController> screen =
        platform::ui::ViewController::create<platform::ui::ViewController>();
    std::shared_ptr<BaseVCModel> model = std::make_shared<BaseVCModel>();
};

}  // namespace

TEST_F(ModelRequestTest, OnlyAFailedRequestShowsTheDialogBeforeOrAfterTheCaller) {
    const auto transportError = platform::url_error::make(platform::url_error::kCannotConnectToHost);
    // The predicate is tried with both answers after a transport failure. A refusal or a success
    // from the server logs no dialog, whereas a reply that is not JSON counts as a failed request
    // with code 10000.
    struct Case {
        std::string reply;  // empty: the transport fails
        int stillShown;     // -1: the dialog before the caller; else after it, when 1
        std::vector<std::string> log;
    } cases[] = {
        {"", -1, {"dialog:网络请求出错了", "done:10000"}},
        {"", 1, {"done:10000", "dialog:网络请求出错了"}},
        {"", 0, {"done:10000"}},
        {R"({"rlt_code":"KX3016","rlt_msg":"门锁已被绑定"})", -1, {"done:3016"}},
        {R"({"rlt_code":"KX0000","rlt_msg":"成功"})", -1, {"done:1000"}},
        {"<html>busy</html>", -1, {"dialog:网络请求出错了", "done:10000"}},  // not JSON: failed too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply + " " + std::to_string(c.stillShown));
        held.clear();
        screens->log.clear();
        // Writes to the same log as the dialogs, which is what makes their order visible. The code
        // is logged for success too: KX0000 gives 1000 and KX3016 gives 3016.
        auto done = [this](service::Answer answer) {
            screens->log.push_back("done:" + std::to_string(service::refusal(answer)->code));
        };
        const auto url = serviceURL("%@lock/auth_device.do");
        // Without a predicate the dialog comes before the caller. With one, the caller runs first
        // and the dialog follows if the predicate returns true.
        if (c.stillShown < 0) {
            model_request::post(*model, url, {}, done);
        } else {
            model_request::post(*model, url, {}, done, [&c] { return c.stillShown == 1; });
        }
        // Must hold before held[0] is touched, as there is no responder until the request has
        // reached the transport.
        ASSERT_TRUE(runUntil([&] { return held.size() == 1; }, 5));
        c.reply.empty() ? held[0].fail(transportError) : held[0].respond(200, c.reply);
        ASSERT_TRUE(runUntil([&] { return !screens->log.empty(); }, 5));
        // The wait above ends at the first log entry. This extra time lets a second one arrive,
        // whether expected after the caller or wrongly shown in a case that wants none.
        runFor(0.1);
        EXPECT_EQ(screens->log, c.log);
    }
}
