// The version screen, the service's help and about pages, the legal page and the user help, through
// the driver against the lock service emulator in process.
#include <gtest/gtest.h>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Account/AboutViewController.h"
#include "Classes/ViewControllers/Account/HFHelpAndAboutZKViewController.h"
#include "Classes/ViewControllers/Account/HFUserHelpViewController.h"
#include "Classes/ViewControllers/Account/HelpViewController.h"
#include "Classes/ViewControllers/Account/LawAgreeViewController.h"
#include "Classes/ViewControllers/Account/WebViewController.h"
#include "Classes/ViewControllers/Test/BLTCUnlockCountTestVC.h"
#include "Peers/LockService/QaPageRoutes.h"
#include "Platform/Services/Pasteboard.h"
#include "Platform/Services/StatisticsClient.h"
#include "tests/Classes/ViewControllers/Account/AccountFormTestSupport.h"

namespace {

using namespace account_test;

// Opens the account information screens through the driver and checks their titles, the addresses
// they load, the requests that reach the emulator and the statistics events they send. Pages are
// observed while loading by calling hold() on a path before the screen is opened and release()
// afterwards; settledPage() waits for a load that nothing holds. UserHelpTest builds on the same
// fixture and sets the stored lock kind before it opens the help screen. Tests that loop over
// cases pop back to the starting stack at the end of each one.
class InfoPagesTest : public AccountFormTest {
  protected:
    // The registrations let the tests make these screens by class name through ScreenMakers; a
    // screen opened by a tap, such as the counters, is registered here as well.
    void SetUp() override {
        AccountFormTest::SetUp();
        ScreenMakers::registerScreens<AboutViewController>();
        ScreenMakers::registerScreens<HFHelpAndAboutZKViewController>();
        ScreenMakers::registerScreens<HelpViewController>();
        ScreenMakers::registerScreens<HFUserHelpViewController>();
        ScreenMakers::registerScreens<WebViewController>();
        ScreenMakers::registerScreens<BLTCUnlockCountTestVC>();
    }
    // The list grows throughout a test, so a check on one step has to allow for the events sent
    // before it.
    static std::vector<std::string> events() { return platform::StatisticsClient::shared().eventIds(); }
    // The page's web view once its load has ended.
    std::shared_ptr<WebView> settledPage(const std::shared_ptr<WebView>& web) {
        // EXPECT records a null web view but does not stop, so the return below keeps the wait
        // from dereferencing it; the caller gets the null back.
        EXPECT_TRUE(web);
        if (!web) return web;
        EXPECT_TRUE(runUntil([&] { return !web->isLoading(); }));
        ui.settle();
        return web;
    }
};

// --- The version screen

TEST_F(InfoPagesTest, TheVersionShowsShortVersionPointBuildAndTheUpdateButtonByBuild) {
    auto& settings = platform::Settings::shared();
    settings.set("bundleShortVersion", "2.1");
    settings.set("bundleVersion", "35");
    // The update button is hidden for the production identifier and shown for any other used here.
    const std::pair<const char*, bool> builds[] = {{platform::Bundle::kProductionIdentifier, true},
                                                   {"cn.quorvex.locker.beta", false}};
    for (const auto& [identifier, hidden] : builds) {
        SCOPED_TRACE(identifier);
        settings.set("bundleIdentifier", identifier);
        auto about = push<AboutViewController>("AboutViewController");
        ASSERT_TRUE(about);
        // The short version, a point and the build are joined: "2.1" and "35" give 2.1.35.
        EXPECT_EQ(about->versionLabel->text(), "版本：2.1.35");
        EXPECT_TRUE(dumpHas("\"关于版本\""));
        EXPECT_EQ(about->checkUpdataButton->isHidden(), hidden);
        // Tries the button by name first and taps the point at the top left only if that fails,
        // because || stops at the first success.
        ASSERT_TRUE(ui.tap("back") || ui.tapAt({27, 42})) << ui.error();
        ui.settle();
        // Back at the login screen alone, so the next identifier is tested on a newly made version
        // screen.
        EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
    }
}

TEST_F(InfoPagesTest, TheUpdateButtonSendsItsEventAndAsksTheService) {
    // The production build hides the update button, so another identifier is needed before the
    // screen opens for the tap to find it.
    platform::Settings::shared().set("bundleIdentifier", "cn.quorvex.locker.beta");
    push<AboutViewController>("AboutViewController");
    ASSERT_TRUE(ui.tap("checkUpdataButton")) << ui.error();
    ui.settle();
    ASSERT_FALSE(events().empty());
    EXPECT_EQ(events().front(), "050501");  // before the request's own outcome event
    EXPECT_EQ(count("system/app/latest_version"), 1);
}

TEST_F(InfoPagesTest, NineTapsDoNothingAndTheTenthOpensTheCounters) {
    push<AboutViewController>("AboutViewController");
    // Nine taps in one run and then three single ones make twelve, yet the counters stay closed:
    // the ten must come in a single run, as in the call further down.
    ASSERT_TRUE(ui.tap("versionLabel", 9)) << ui.error();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ui.tap("versionLabel")) << ui.error();
    ui.settle();
    EXPECT_EQ(stack().back(), "AboutViewController");
    ASSERT_TRUE(ui.tap("versionLabel", 10)) << ui.error();
    ui.settle();
    EXPECT_EQ(stack().back(), "BLTCUnlockCountTestVC");
    // The login screen, the version screen and the counters: the counters are pushed once, on top
    // of the version screen.
    EXPECT_EQ(stack().size(), 3u);
}

// --- The service's pages

TEST_F(InfoPagesTest, TheServicePagesLoadByTypeUnderTheBusyIndicator) {
    // `options` is what the screen is made with, null where it takes none; an empty `barTitle`
    // means that the screen has no title of its own to look for.
    struct Case {
        const char* className;
        nlohmann::json options;
        const char* path;
        const char* barTitle;
        const char* pageTitle;
    };
    // Type 1 and type 7 load the same address and differ only in the bar title, which is empty for
    // 7. Type 0 is the lock help, and HelpViewController has a fixed page without a type.
    const Case cases[] = {
        {"HFHelpAndAboutZKViewController",
         {{"webType", 1}},
         "vdr/qa/about_us.html",
         "关于岚启",
         lockservice::kAboutPageTitle},
        {"HFHelpAndAboutZKViewController",
         {{"webType", 7}},
         "vdr/qa/about_us.html",
         "",
         lockservice::kAboutPageTitle},
        {"HFHelpAndAboutZKViewController",
         {{"webType", 0}},
         "vdr/qa/flock.html",
         "帮助",
         lockservice::kLockHelpPageTitle},
        {"HelpViewController", nullptr, "vdr/qa/block.html", "帮助", lockservice::kBleLockHelpPageTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.className) + c.options.dump());
        // Holding the path before the push keeps the load unfinished, so the busy indicator can be
        // seen; without it the page might end loading before the check.
        hold(c.path);
        nav->push(ScreenMakers::make(c.className, c.options), false);
        ui.settle();
        EXPECT_TRUE(ui.exists("<busy>")) << ui.dump();
        release(c.path);
        ui.settle();
        EXPECT_FALSE(ui.exists("<busy>"));
        auto web = ui.find<WebView>("htmlWebView");
        ASSERT_TRUE(web);
        EXPECT_EQ(web->url(), std::string(kBase) + c.path);
        EXPECT_EQ(web->state(), WebView::State::Finished);
        EXPECT_EQ(web->pageTitle(), c.pageTitle);
        // top() gives null for HelpViewController, which is another class, so its title is checked
        // only through the dump below.
        if (auto page = top<HFHelpAndAboutZKViewController>()) {
            EXPECT_EQ(page->title(), c.barTitle);
        }
        // An empty title would search the dump for a bare pair of quotes, which says nothing about
        // the bar.
        if (*c.barTitle) {
            EXPECT_TRUE(dumpHas("\"" + std::string(c.barTitle) + "\"")) << ui.dump();
        }
        EXPECT_TRUE(ui.alertText().empty());
        nav->pop(false);
        ui.settle();
    }
    // Types 1 and 7 each sent their own request, so the second page was not served from the first
    // one's result.
    EXPECT_EQ(count("vdr/qa/about_us.html"), 2);
}

TEST_F(InfoPagesTest, APageWithoutATypeLoadsNothingAndAFailedPageShowsTheAlert) {
    auto blank = push<HFHelpAndAboutZKViewController>("HFHelpAndAboutZKViewController");
    ASSERT_TRUE(blank);
    // Without a webType the screen makes no web view at all, so code that uses htmlWebView has to
    // allow for null.
    EXPECT_FALSE(blank->htmlWebView);
    EXPECT_TRUE(paths.empty());
    nav->pop(false);

    hold("vdr/qa/about_us.html");
    auto about = push<HFHelpAndAboutZKViewController>("HFHelpAndAboutZKViewController", {{"webType", 1}});
    // A null reply stands for a failed request: the indicator must go, the alert must show, and
    // the page stays on the stack after the alert is closed.
    release("vdr/qa/about_us.html", nullptr);
    ui.settle();
    EXPECT_EQ(ui.alertText(), testing_support::ServiceScreenTest::alert("网络请求出错！"));
    EXPECT_FALSE(ui.exists("<busy>"));
    EXPECT_EQ(about->htmlWebView->state(), WebView::State::Failed);
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(stack().back(), "HFHelpAndAboutZKViewController");

    // An address outside the rule fails the same way, without a request.
    const auto sent = paths.size();
    // The same web view is loaded again after its failure, so this also shows that a second
    // failure raises the alert anew.
    about->htmlWebView->loadRequest("http://example.invalid/vdr/qa/about_us.html");
    ui.settle();
    EXPECT_EQ(paths.size(), sent);
    EXPECT_EQ(ui.alertText(), testing_support::ServiceScreenTest::alert("网络请求出错！"));
}

TEST_F(InfoPagesTest, TheLegalPageComesFromTheResourcesWithoutABusyIndicator) {
    auto screen = ScreenMakers::make("LawAgreeViewController");
    // This screen is presented over the stack rather than pushed, so it is found through the
    // returned pointer and closed as a presentation.
    nav->topViewController()->present(screen, false);
    auto law = std::dynamic_pointer_cast<LawAgreeViewController>(screen);
    ASSERT_TRUE(law);
    EXPECT_FALSE(ui.exists("<busy>"));
    settledPage(law->htmlWebView);
    EXPECT_EQ(law->htmlWebView->url().rfind("file://", 0), 0u);
    EXPECT_NE(law->htmlWebView->url().find("loginLaw.html"), std::string::npos);
    EXPECT_EQ(law->htmlWebView->state(), WebView::State::Finished);
    EXPECT_EQ(law->htmlWebView->pageTitle(), "法律声明以及隐私策略");
    // The page is read from the application's own resources and must not reach the service.
    EXPECT_TRUE(paths.empty());
    EXPECT_TRUE(ui.alertText().empty());
    ASSERT_TRUE(ui.tapAt({27, 42})) << ui.error();
    ui.settle();
    // The tap at the top left must dismiss the presentation, leaving nothing over the top screen.
    EXPECT_FALSE(nav->topViewController()->presentedViewController());
}

TEST_F(InfoPagesTest, TheWebPageLoadsItsAddressAndAHelpModelTakesItsFields) {
    const auto url = std::string(kBase) + "vdr/qa/block.html";
    auto screen = ScreenMakers::make("WebViewController", {{"urlStr", url}});
    nav->topViewController()->present(screen, false);
    auto page = std::dynamic_pointer_cast<WebViewController>(screen);
    ASSERT_TRUE(page);
    settledPage(page->htmlWebView);
    EXPECT_EQ(page->htmlWebView->pageTitle(), lockservice::kBleLockHelpPageTitle);
    EXPECT_TRUE(dumpHas("\"温馨提示\""));

    // The dictionary gives `index` as the number 3 and the model must hold it as the text "3".
    auto model =
        HelpModel::modelWithDictionary({{"question", "怎样开门？"}, {"answer", "靠近门锁"}, {"index", 3}});
    EXPECT_EQ(model->question, "怎样开门？");
    EXPECT_EQ(model->answer, "靠近门锁");
    EXPECT_EQ(model->index, "3");
}

// --- The user help

class UserHelpTest : public InfoPagesTest {
  protected:
    // A null `kind` removes the stored value instead of leaving it, so the kind from an earlier
    // case cannot carry over. The value is set before the push, so the screen finds it from the
    // start.
    std::shared_ptr<HFUserHelpViewController> openHelp(bool morvane, const char* kind) {
        if (kind)
            SaveUserDataHelp::saveUserMessage(kind, "lock_kind");
        else
            SaveUserDataHelp::removeUser("lock_kind");
        return push<HFUserHelpViewController>("HFUserHelpViewController", {{"isMorvane", morvane}});
    }
};

TEST_F(UserHelpTest, TheHelpRowOpensThePageOfTheLockKind) {
    auto help = openHelp(false, "2");
    ASSERT_TRUE(help);
    EXPECT_TRUE(dumpHas("\"使用帮助\""));
    ASSERT_TRUE(ui.tap("帮助文档")) << ui.error();
    ui.settle();
    auto page = top<HFHelpAndAboutZKViewController>();
    ASSERT_TRUE(page);
    // Type 0 is what leads to flock.html, the lock help page.
    EXPECT_EQ(page->webType(), 0);
    settledPage(page->htmlWebView);
    EXPECT_EQ(page->htmlWebView->url(), std::string(kBase) + "vdr/qa/flock.html");
    // Two pops, one for the page and one for the help screen, before the help is opened again for
    // the other kind.
    nav->pop(false);
    nav->pop(false);

    // Both the isMorvane option and the lock kind change here, and the same row must now lead to
    // HelpViewController and block.html.
    openHelp(true, "1");
    ASSERT_TRUE(ui.tap("帮助文档")) << ui.error();
    ui.settle();
    auto bleHelp = top<HelpViewController>();
    ASSERT_TRUE(bleHelp);
    settledPage(bleHelp->htmlWebView);
    EXPECT_EQ(bleHelp->htmlWebView->url(), std::string(kBase) + "vdr/qa/block.html");
    // One event for each tap on the row, in order: 060526 with kind 2, then 060319 with kind 1.
    EXPECT_EQ(events(), (std::vector<std::string>{"060526", "060319"}));
}

TEST_F(UserHelpTest, EventsFollowTheLockKindAndTheContactRowOnlyDeselects) {
    struct Case {
        const char* kind;
        std::vector<std::string> events;
    };
    // In each pair the first event belongs to the call button and the second to the copy button.
    // Kind "0" and a missing kind send none, though the buttons still work.
    const Case cases[] = {{"2", {"060527", "060528"}}, {"1", {"060320", "060321"}}, {"0", {}}, {nullptr, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind ? c.kind : "none");
        // Remembers how many events came before this case, since the list is not cleared between
        // cases.
        const auto before = events().size();
        auto help = openHelp(false, c.kind);
        ASSERT_TRUE(ui.tap("phoneCallButton")) << ui.error();
        // The call is cancelled, yet its event is expected below: it depends on the tap and not on
        // the answer to the alert.
        ASSERT_TRUE(ui.pressAlert("取消")) << ui.error();
        ASSERT_TRUE(ui.tap("weichatCopyButton")) << ui.error();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        // Cuts off the events of earlier cases: once kind 2 has added its two, the slice for kind
        // 1 begins after them. It reads the list anew on each call, so it can be checked twice.
        const auto sent = [&] {
            const auto all = events();
            return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        };
        EXPECT_EQ(sent(), c.events);
        // The contact block's row, outside its buttons.
        ASSERT_TRUE(ui.tap(help->phoneCallDesLabel)) << ui.error();
        ui.settle();
        EXPECT_EQ(stack().back(), "HFUserHelpViewController");
        // Still the same events: tapping the row itself sends nothing and opens nothing.
        EXPECT_EQ(sent(), c.events);
        nav->pop(false);
        ui.settle();
    }
}

TEST_F(UserHelpTest, TheCallOpensTheNumberOnlyOnConfirmationAndTheCopyFillsThePasteboard) {
    auto help = openHelp(false, "2");
    auto& app = Application::shared();
    ASSERT_TRUE(ui.tap("phoneCallButton")) << ui.error();
    EXPECT_NE(ui.alertText().find("确定拨打客服电话：400-000-0000"), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("取消"));
    // Showing the question and cancelling it must not open the tel address; only the confirmation
    // below does.
    EXPECT_TRUE(app.openedURLs().empty());
    ASSERT_TRUE(ui.tap("phoneCallButton")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"tel://400-000-0000"});
    EXPECT_TRUE(dumpHas("400-000-0000"));

    // A device that cannot place calls asks nothing.
    app.openableSchemes.erase("tel");
    ASSERT_TRUE(ui.tap("phoneCallButton")) << ui.error();
    EXPECT_TRUE(ui.alertText().empty());

    // The pasteboard starts without text, so the account found on it afterwards must come from the
    // copy button.
    EXPECT_FALSE(platform::Pasteboard::generalPasteboard().string());
    ASSERT_TRUE(ui.tap("weichatCopyButton")) << ui.error();
    EXPECT_EQ(ui.alertText(), testing_support::ServiceScreenTest::alert("复制成功!"));
    EXPECT_EQ(platform::Pasteboard::generalPasteboard().string(), HFUserHelpViewController::kDefaultAccount);
    EXPECT_TRUE(dumpHas(HFUserHelpViewController::kDefaultAccount));
}

TEST_F(UserHelpTest, TheNumberAndTheAccountAreSettingsTheBlockShows) {
    // Both settings are stored before the screen opens, and its labels must show them in place of
    // the defaults.
    platform::Settings::shared().set(HFUserHelpViewController::kPhoneSetting, "010-12345678");
    platform::Settings::shared().set(HFUserHelpViewController::kAccountSetting, "示例号");
    auto help = openHelp(false, "2");
    EXPECT_EQ(help->phoneCallLabel->text(), "010-12345678");
    EXPECT_EQ(help->weiChatLabel->text(), "示例号");
    ASSERT_TRUE(ui.tap("phoneCallButton")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定"));
    // The dialled address must use the number from the settings too, and not only the label.
    EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{"tel://010-12345678"});
}

}  // namespace
