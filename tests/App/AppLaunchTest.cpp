// The launch sequence: its order, the first screens under the splash, the root replaced when
// the background refresh is refused, and a second launch over the same home.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "App/AppDelegate.h"
#include "App/ApplicationLife.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Screens/LaunchViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Services/FeedbackClient.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Services/StatisticsClient.h"
#include "Platform/UIKit/Driver.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/support/ServiceTestSupport.h"

namespace {

using namespace platform;
using platform::ui::Application;

// Notes, at each of the delegate's own steps, how far the launch has come.
class OrderProbe : public AppDelegate {
  public:
    std::vector<std::string> seen;
    void loadHomeFirstLocker() override {
        note("screens");
        AppDelegate::loadHomeFirstLocker();
    }
    void addFeedback() override {
        note("feedback");
        AppDelegate::addFeedback();
    }
    void addPushService(const nlohmann::json& options) override {
        note("push");
        AppDelegate::addPushService(options);
    }
    void note(const std::string& step) {
        std::string state = step + ":";
        if (window && window->isKeyWindow()) state += " window";
        if (window && window->rootViewController()) state += " root";
        if (!FeedbackClient::shared().logEnabled()) state += " feedback";
        const auto& calls = PushClient::shared().calls();
        if (std::find(calls.begin(), calls.end(), "types:7") != calls.end()) state += " push";
        if (StatisticsClient::shared().config.channelId == "AppStore") state += " statistics";
        if (DDLoggerHelper::shareHelper()->fileLogger()) state += " log";
        seen.push_back(state);
    }
};

class AppLaunchTest : public testing_support::ServiceTest {
  protected:
    void TearDown() override {
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        Application::shared().setDelegate(nullptr);
        ServiceTest::TearDown();
    }
    template <class D = AppDelegate>
    std::shared_ptr<D> launch() {
        auto delegate = std::make_shared<D>();
        Application::shared().setDelegate(delegate);
        Application::shared().launch();
        window = delegate->window;
        return delegate;
    }
    std::shared_ptr<BaseNavigationController> rootNavigation() {
        return std::dynamic_pointer_cast<BaseNavigationController>(window->rootViewController());
    }
    std::vector<std::string> stack() {
        std::vector<std::string> names;
        if (auto nav = rootNavigation())
            for (auto& vc : nav->viewControllers()) names.push_back(vc->className());
        return names;
    }
    std::shared_ptr<LaunchViewController> splash() {
        for (auto& view : window->subviews())
            if (auto owner = dynamic_cast<LaunchViewController*>(view->viewController()))
                return std::static_pointer_cast<LaunchViewController>(owner->shared_from_this());
        return nullptr;
    }
    static void storeSession(const char* state) {
        SaveUserDataHelp::saveUserMessage("tok-1", "token");
        SaveUserDataHelp::saveUserMessage("7", "userId");
        SaveUserDataHelp::saveUserMessage("pw-123456", "password");
        SaveUserDataHelp::saveUserMessage("13800000000", "iphoneNumber");
        if (state) SaveUserDataHelp::saveUserMessage(state, "tokeState");
        SaveUserDataHelp::saveUserMessage("1.000000", "getTokenTime");
    }

    ui::WindowPtr window;
    ui::Driver ui;
};

TEST_F(AppLaunchTest, StepsRunInOrder) {
    Settings::shared().set(FeedbackClient::kAppIdSetting, "abcdefghijklmnopqrstuvwx");
    Settings::shared().set(FeedbackClient::kClientKeySetting, "ABCDEFGHIJKLMNOPQRSTUVWX");
    Settings::shared().set(PushClient::kAppKeySetting, "0123456789abcdef01234567");
    StatisticsClient::shared().config = {};  // the fixture set it up already
    auto delegate = launch<OrderProbe>();
    delegate->note("end");
    EXPECT_EQ(delegate->seen, (std::vector<std::string>{"screens: window", "feedback: window root",
                                                        "push: window root feedback",
                                                        "end: window root feedback push statistics log"}));
    EXPECT_TRUE(FeedbackClient::shared().isInitialized());
    const auto& calls = PushClient::shared().calls();
    // Types badge, sound and alert; the production flag from the bundled push configuration.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "types:7"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setup:App Store:1"), calls.end());
}

TEST_F(AppLaunchTest, WithoutASessionTheLoginScreenIsAloneUnderTheSplash) {
    launch();
    EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
    EXPECT_TRUE(rootNavigation()->isNavigationBarHidden());
    auto shown = splash();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->parentViewController(), rootNavigation()->viewControllers().front());
    EXPECT_EQ(shown->bgimgView->image->name(), "bg");
    runFor(1.01);
    EXPECT_FALSE(splash());
    EXPECT_FALSE(shown->parentViewController());
    EXPECT_TRUE(ui.exists("iphoneField")) << ui.dump();
}

TEST_F(AppLaunchTest, AStoredSessionShowsTheLockListOverTheLoginScreen) {
    storeSession(nullptr);
    launch();
    EXPECT_EQ(stack(), (std::vector<std::string>{"LogInViewController", "HFLockerListViewCtr"}));
    ui.settle();
    EXPECT_TRUE(ui.waitFor("设备列表")) << ui.dump();
    EXPECT_TRUE(requestedPaths().size() <= 1u);  // at most the version check
}

TEST_F(AppLaunchTest, ARefusedRefreshReplacesTheRootWithALoginScreenAlone) {
    storeSession("KX0000");  // the token time is long past: a silent sign-in
    replies["system/user/login"] = {{"rlt_code", "U02031"}, {"rlt_msg", "账号或密码错误"}};
    launch();
    EXPECT_EQ(stack(), (std::vector<std::string>{"LogInViewController", "HFLockerListViewCtr"}));
    auto first = window->rootViewController();
    ASSERT_TRUE(runUntil([&] { return window->rootViewController() != first; }, 10));
    EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
    EXPECT_TRUE(splash());  // shown again over the new root
    // The refused session has ended: nothing of it is left for the next launch.
    EXPECT_FALSE(SaveUserDataHelp::readUserText("tokeState"));
    EXPECT_FALSE(SaveUserDataHelp::readUserText("token"));
    runFor(1.01);
    EXPECT_FALSE(splash());
    EXPECT_TRUE(ui.alertText().empty());
}

// Killed and opened again over the same home: the new application starts from what the home holds,
// and nothing of the old one acts on it: not its timer, not the reply on its way, not its alerts (one
// shown, one queued behind it).
TEST_F(AppLaunchTest, ARelaunchStartsFromTheHomeAndNothingOfTheOldApplicationActs) {
    storeSession("KX0000");
    SaveUserDataHelp::saveUserMessage(TokenVaild::nowText(), "getTokenTime");  // a token check
    replies["blm/token/checktoken"] = {{"rlt_code", "KX4100"}};
    launch();
    ASSERT_EQ(stack(), (std::vector<std::string>{"LogInViewController", "HFLockerListViewCtr"}));
    // Its second alert waits behind the first.
    auto list = std::dynamic_pointer_cast<BaseViewController>(rootNavigation()->topViewController());
    ASSERT_TRUE(list);
    bool acted = false;
    list->presentAlertWhenPossible("", "第一个", {"确定"}, 0, [&](int) { acted = true; });
    list->presentAlertWhenPossible("", "排队的", {"确定"}, 0, [&](int) { acted = true; });
    loop().postAfter(5, [&] { acted = true; });
    ASSERT_EQ(requestedPaths(), std::vector<std::string>{"blm/token/checktoken"});  // its reply on its way
    std::weak_ptr<BaseViewController> oldList = list;
    std::weak_ptr<ui::Window> oldWindow = window;
    list.reset();
    window.reset();

    application_life::end();
    EXPECT_TRUE(oldList.expired());
    EXPECT_TRUE(oldWindow.expired());
    installTransport();
    replies["blm/token/checktoken"] = {{"rlt_code", "KX0000"}};
    application_life::launch();
    window = std::static_pointer_cast<AppDelegate>(Application::shared().delegate())->window;
    EXPECT_EQ(stack(), (std::vector<std::string>{"LogInViewController", "HFLockerListViewCtr"}));
    runFor(10);
    EXPECT_FALSE(acted);
    EXPECT_EQ(stack(), (std::vector<std::string>{"LogInViewController", "HFLockerListViewCtr"}));
    EXPECT_EQ(SaveUserDataHelp::readUserText("tokeState"), "KX0000");
    const auto paths = requestedPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "blm/token/checktoken"), 1);
}


// A stored session the service no longer knows (its demo started afresh on the same home): the device
// list's read answers "登录已失效，请重新登录" and the token check "令牌无效". The two replies race; each
// order is held here, and either way the end is told once over the login screen alone.
class StaleSessionTest : public AppLaunchTest, public testing::WithParamInterface<const char*> {};

TEST_P(StaleSessionTest, IsToldOnceWhicheverReplyComesFirst) {
    storeSession("KX0000");
    SaveUserDataHelp::saveUserMessage(TokenVaild::nowText(), "getTokenTime");  // a token check
    const std::map<std::string, nlohmann::json> answers = {
        {"lock/list.do", {{"rlt_code", "CM0001"}, {"rlt_msg", "登录已失效，请重新登录"}}},
        {"blm/token/checktoken", {{"rlt_code", "KX4100"}, {"rlt_msg", "令牌无效"}}},
    };
    // Every request waits for the test: the session's two answers are given in the order under test.
    auto held = std::make_shared<std::map<std::string, platform::InProcessTransport::Responder>>();
    transport = platform::InProcessTransport::install(
        [held](const platform::URLRequest& request, platform::InProcessTransport::Responder reply) {
            held->emplace(request.url.substr(std::string(kBase).size()), std::move(reply));
        });
    launch();
    ASSERT_TRUE(runUntil([&] { return held->count("lock/list.do") && held->count("blm/token/checktoken"); }))
        << testing::PrintToString(requestedPaths());
    const std::string first = GetParam();
    const std::string second = first == "lock/list.do" ? "blm/token/checktoken" : "lock/list.do";
    for (const auto& path : {first, second}) {
        held->at(path).respond(200, answers.at(path).dump());
        runFor(1.5);
    }
    std::vector<std::string> told;
    for (int i = 0; i < 5 && !ui.alertText().empty(); ++i) {
        told.push_back(ui.alertText());
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.dump();
        runFor(1);
    }
    ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told) << ui.dump();
    EXPECT_NE(told[0].find("登录已失效，请重新登录"), std::string::npos) << told[0];
    EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
    EXPECT_FALSE(SaveUserDataHelp::readUserText("token"));
}

INSTANTIATE_TEST_SUITE_P(Order, StaleSessionTest, testing::Values("lock/list.do", "blm/token/checktoken"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "lock/list.do" ? "ListFirst" : "CheckFirst";
                         });

}  // namespace
