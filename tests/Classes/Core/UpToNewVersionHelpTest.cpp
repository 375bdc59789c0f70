/*
 * Drives the new-version check with canned server replies and reads back what the user would see:
 * alert text, opened addresses, stored preferences and logged events. Some tests hand a reply
 * straight to autoShowAlterviews (automatic) or showAlertViews (manual); the others go through
 * check(), which installs the reply for the path, starts the request and runs until it is no
 * longer pending. The installed version, bundle identifier and system version are read from shared
 * settings, so tests set them there before they create the helper. Expected alerts are compared as
 * the text that the driver prints for them.
 */
#include <gtest/gtest.h>

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Screens/XTDialogHelper.h"
#include "Classes/Core/Version/UpToNewVersionHelp.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Driver.h"
#include "Platform/UIKit/ViewController.h"
#include "tests/support/ServiceTestSupport.h"

namespace {

using nlohmann::json;
using platform::ui::Application;

class UpToNewVersionHelpTest : public testing_support::ServiceTest {
  protected:
    static constexpr const char* kPath = "system/app/latest_version";
    void SetUp() override {
        ServiceTest::SetUp();
        // The installed version for tests that set no other: a reply of "3" is newer, while "2"
        // and "2.9" are not, as only the leading number counts.
        platform::Settings::shared().set("bundleVersion", "2");
        window = platform::ui::Window::create();
        window->setRootViewController(platform::ui::ViewController::create<platform::ui::ViewController>());
        window->makeKeyAndVisible();
        ui.settle();
    }
    // The settings are shared by the whole process. A leftover system version of "7.1", for
    // example, would send later tests down the alert-view path.
    void TearDown() override {
        platform::Settings::shared().remove("bundleVersion");
        platform::Settings::shared().remove("bundleIdentifier");
        platform::Settings::shared().remove("systemVersion");
        ServiceTest::TearDown();
    }
    // Builds a successful reply with all the fields the alert needs. The address travels under the
    // key donwload_url, spelled exactly so, and is what the update button opens.
    static json reply(const std::string& version, const std::string& force,
                      const std::string& url = "https://example.invalid/lockapp") {
        return {{"rlt_code", "KX0000"},
                {"data",
                 {{"version", version},
                  {"donwload_url", url},
                  {"force_update", force},
                  {"description", "新功能"}}}};
    }
    // Settles first, so that an alert still on its way is on screen before the text is read. An
    // empty string means that no alert is showing.
    std::string alert() {
        ui.settle();
        return ui.alertText();
    }
    // Runs a check against `answer` (none: the request fails) until its reply has been handled.
    void check(bool manual, const std::optional<json>& answer) {
        // Erasing first makes an absent answer fail the request even when an earlier check in the
        // same test left a reply for this path.
        replies.erase(kPath);
        if (answer) replies[kPath] = *answer;
        // The count before the call is also the index of the request that the call will add, which
        // is how fieldsOf(sent) finds it below.
        const auto sent = transport->requests().size();
        auto help = UpToNewVersionHelp::create();
        // Counted before the check starts, so that the busy indicator shows up as exactly one
        // extra subview right after the call.
        const auto views = window->subviews().size();
        manual ? help->updateToNewVersion() : help->autoUpdateToNewVersion();
        // Only the manual check covers the window while it waits.
        const bool sending = !platform::Bundle::identifier().empty();
        EXPECT_EQ(window->subviews().size(), views + (manual && sending ? 1 : 0));
        // The URL stops being pending once the reply is handled. If nothing was sent, the
        // condition holds from the start. The settle that follows lets a resulting alert appear.
        runUntil([&] { return !LKNetworkManagerHelper::shareHelper()->isPending(serviceURL(kPath)); }, 30);
        ui.settle();
        // With an empty bundle identifier no request is added, and index sent would lie past the
        // end of the list.
        if (transport->requests().size() > sent) {
            EXPECT_EQ(fieldsOf(sent), (std::map<std::string, std::string>{
                                          {"app_os", "2"}, {"app_id", platform::Bundle::identifier()}}));
        }
    }
    // Closes the alert on top with its last button.
    void closeAlert() {
        // Repeats until no alert is left, not just once. The last bracketed label is the button
        // pressed: for kOptional that is 取消, which neither opens the address nor ignores the
        // version, but for kForced it is 更新, the only button.
        for (auto text = ui.alertText(); !text.empty(); text = ui.alertText()) {
            const auto open = text.rfind('['), close = text.rfind(']');
            // Giving up when the text has no button, or when the press fails, keeps the loop from
            // running forever on the same alert.
            if (open == std::string::npos || !ui.pressAlert(text.substr(open + 1, close - open - 1))) return;
            ui.settle();
        }
    }
    // The one-button alert titled 温馨提示, used for request errors and server messages. The version
    // alerts below carry the title 版本更新 instead.
    static std::string standardAlert(const std::string& message) {
        return "<alert>\n  \"温馨提示\"\n  \"" + message + "\"\n  [确定]\n";
    }
    // The message line in this text and in kForced is the description that reply() fills in, so
    // all three must change together.
    static constexpr const char* kOptional =
        "<alert>\n  \"版本更新\"\n  \"新功能\"\n  [更新]\n  [忽略此次更新]\n  [取消]\n";
    static constexpr const char* kForced = "<alert>\n  \"版本更新\"\n  \"新功能\"\n  [更新]\n";
    static constexpr const char* kUpToDate =
        "<alert>\n  \"版本更新\"\n  \"您目前的版本已经是最新版本\"\n  [确定]\n";
    platform::ui::WindowPtr window;
    platform::ui::Driver ui;
};

TEST_F(UpToNewVersionHelpTest, AForcedUpdateOffersOnlyTheUpdate) {
    UpToNewVersionHelp::create()->autoShowAlterviews(reply("3", "Y"));
    EXPECT_EQ(alert(), "<alert>\n  \"版本更新\"\n  \"新功能\"\n  [更新]\n");
    ASSERT_TRUE(ui.pressAlert("更新")) << ui.error();
    EXPECT_EQ(Application::shared().openedURLs(),
              (std::vector<std::string>{"https://example.invalid/lockapp"}));
}

TEST_F(UpToNewVersionHelpTest, AnOptionalUpdateCanBeIgnored) {
    UpToNewVersionHelp::create()->autoShowAlterviews(reply("3.0.1", "N"));
    EXPECT_EQ(alert(), "<alert>\n  \"版本更新\"\n  \"新功能\"\n  [更新]\n  [忽略此次更新]\n  [取消]\n");
    ASSERT_TRUE(ui.pressAlert("忽略此次更新")) << ui.error();
    // The whole version string is stored, not just the leading number that the comparison uses.
    EXPECT_EQ(platform::Preferences::standard().stringForKey("ignoreVersionToNew"), "3.0.1");
    EXPECT_TRUE(Application::shared().openedURLs().empty());
    // The automatic check never holds the optional alert back.
    UpToNewVersionHelp::create()->autoShowAlterviews(reply("3.0.1", "N"));
    EXPECT_NE(alert(), "");
    // Showing the alert automatically also removes the stored version, so the earlier choice to
    // ignore 3.0.1 is gone afterwards.
    EXPECT_FALSE(platform::Preferences::standard().objectForKey("ignoreVersionToNew"));
}

TEST_F(UpToNewVersionHelpTest, AnAddressThatIsNotHttpsIsNeverOpened) {
    UpToNewVersionHelp::create()->autoShowAlterviews(reply("9", "Y", "http://example.invalid/lockapp"));
    // The alert still appears and its button can be pressed; the address is turned down only at
    // that point, so nothing is opened.
    ASSERT_TRUE(ui.pressAlert("更新")) << ui.error();
    EXPECT_TRUE(Application::shared().openedURLs().empty());
}

TEST_F(UpToNewVersionHelpTest, UpToDate) {
    // Silent in the automatic check, "up to date" in the manual one.
    UpToNewVersionHelp::create()->autoShowAlterviews(reply("2.9", "Y"));
    // "2.9" counts as 2, equal to the installed 2. The force flag "Y" does not matter when there
    // is nothing newer.
    EXPECT_EQ(alert(), "");
    UpToNewVersionHelp::create()->showAlertViews(reply("2", "N"));
    EXPECT_EQ(alert(), "<alert>\n  \"版本更新\"\n  \"您目前的版本已经是最新版本\"\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("确定"));
    // A success with no data at all is taken as up to date, unlike the reply further down that
    // names version 5 but gives no address.
    UpToNewVersionHelp::create()->showAlertViews({{"rlt_code", "KX0000"}});
    EXPECT_NE(alert().find("您目前的版本已经是最新版本"), std::string::npos);
    ASSERT_TRUE(ui.pressAlert("确定"));
    // A reply without an address shows nothing.
    UpToNewVersionHelp::create()->showAlertViews({{"rlt_code", "KX0000"}, {"data", {{"version", "5"}}}});
    EXPECT_EQ(alert(), "");
}

TEST_F(UpToNewVersionHelpTest, VersionsCompareByTheirLeadingNumber) {
    struct Case {
        const char* server;
        const char* bundle;
        const char* force;
        const char* shown;
    };
    // The pair "10" and "9" shows that the comparison is numeric: as text, "10" would sort before
    // "9" and no update would be offered. "1.0.5" against "1.0.4" compares 1 with 1, so even "Y"
    // shows nothing.
    const Case cases[] = {
        {"105", "104", "N", kOptional}, {"104", "104", "N", ""},
        {"1.0.5", "1.0.4", "Y", ""},  // only the first number counts
        {"3", "2", "y", kOptional},   // only "Y" forces
        {"3", "2", "Y", kForced},       {"10", "9", "", kOptional},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        platform::Settings::shared().set("bundleVersion", c.bundle);
        UpToNewVersionHelp::create()->autoShowAlterviews(reply(c.server, c.force));
        EXPECT_EQ(alert(), c.shown);
        // An alert left open would be read as the result of the next case.
        closeAlert();
    }
}

TEST_F(UpToNewVersionHelpTest, TheAutomaticCheckIsSilentApartFromItsEvent) {
    struct Case {
        std::optional<json> answer;
        const char* event;
        int loginScreens;
        const char* shown;
    };
    // The event tells the outcomes apart: 011101 for a success that was read, 011102 for a failure
    // code from the server, 011103 for no answer or an unreadable one. Only the two session codes
    // bring up the login screen.
    const Case cases[] = {
        {reply("3", "N"), "011101", 0, kOptional},
        {reply("2", "N"), "011101", 0, ""},
        {json{{"rlt_code", "CM0003"}, {"rlt_msg", "登录已过期"}}, "011102", 1, ""},
        {json{{"rlt_code", "CM0001"}}, "011102", 1, ""},
        {json{{"rlt_code", "U0001"}, {"rlt_msg", "出错"}}, "011102", 0, ""},
        {std::nullopt, "011103", 0, ""},
        // A success that cannot be read counts as no answer, and keeps the version the user ignored.
        {json{{"rlt_code", "KX0000"}, {"data", json::array({reply("3", "N")["data"]})}}, "011103", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event + std::string(" ") + c.shown);
        const auto before = events().size();
        screens->loginScreens = 0;
        // Stored anew for each case, so that its removal can be seen. It equals the version
        // offered in the first case, which must show its alert all the same.
        platform::Preferences::standard().setObject(UpToNewVersionHelp::kIgnoredVersionKey, "3");
        check(false, c.answer);
        // Forgotten by a success read, and with the session when it ends; kept by any other answer.
        const bool forgotten = std::string(c.event) == "011101" || c.loginScreens > 0;
        EXPECT_EQ(platform::Preferences::standard().objectForKey(UpToNewVersionHelp::kIgnoredVersionKey).has_value(),
                  !forgotten);
        EXPECT_EQ(alert(), c.shown);
        // Stops the test if no event was added; otherwise back() could read the event of an
        // earlier case, or an empty list.
        ASSERT_GT(events().size(), before);
        EXPECT_EQ(events().back(), c.event);
        EXPECT_EQ(screens->loginScreens, c.loginScreens);
        closeAlert();
    }
}

TEST_F(UpToNewVersionHelpTest, TheManualCheckAlwaysAnswers) {
    struct Case {
        const char* name;
        std::optional<json> answer;
        std::string shown;
    };
    // The shape of the data decides: an empty object means up to date, while a list or a text
    // gives the request error. A message of blanks only produces no alert.
    const Case cases[] = {
        {"transport failure", std::nullopt, standardAlert("网络请求出错了")},
        {"server failure", json{{"rlt_code", "U0001"}, {"rlt_msg", "服务器忙"}}, standardAlert("服务器忙")},
        {"blank message", json{{"rlt_code", "U0001"}, {"rlt_msg", "  "}}, ""},
        {"empty data", json{{"rlt_code", "KX0000"}, {"data", json::object()}}, kUpToDate},
        {"no address", json{{"rlt_code", "KX0000"}, {"data", {{"version", "9"}}}}, ""},
        {"same version", reply("2", "Y"), kUpToDate},
        {"newer", reply("3", "N"), kOptional},
        // A version that cannot be read is no answer that the version is the newest.
        {"data a list", json{{"rlt_code", "KX0000"}, {"data", json::array({reply("3", "N")["data"]})}},
         standardAlert("网络请求出错了")},
        {"data a text", json{{"rlt_code", "KX0000"}, {"data", "3"}}, standardAlert("网络请求出错了")},
    };
    // Taken once before the loop, so an indicator left behind by one case also fails the cases
    // after it.
    const auto windowViews = window->subviews().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(true, c.answer);
        EXPECT_EQ(alert(), c.shown);
        closeAlert();
        EXPECT_EQ(window->subviews().size(), windowViews);  // the busy indicator is gone
    }
}

TEST_F(UpToNewVersionHelpTest, AManualCheckThatLostTheSessionShowsOnlyTheJudgesMessage) {
    for (const char* code : {"CM0003", "CM0001"}) {
        SCOPED_TRACE(code);
        // The recorded alerts pile up across checks; emptying them makes the size of 1 count this
        // check alone.
        screens->alerts.clear();
        check(true, json{{"rlt_code", code}, {"rlt_msg", "登录已过期"}});
        ASSERT_EQ(screens->alerts.size(), 1u);
        EXPECT_EQ(screens->alerts.front().message, "登录已过期");
        // The session message was recorded by the screen services above, so an alert here would be
        // a second one from the version check.
        EXPECT_EQ(alert(), "");
    }
}

TEST_F(UpToNewVersionHelpTest, OlderSystemsOfferTheVersionInAlertViews) {
    platform::Settings::shared().set("systemVersion", "7.1");
    const auto controllerShown = [&] {
        // Tells the two kinds of alert apart: on this system version the alert must appear without
        // a controller being presented.
        return window->rootViewController()->presentedViewController() != nullptr;
    };
    UpToNewVersionHelp::create()->autoShowAlterviews(reply("3", "Y"));
    EXPECT_EQ(alert(), kForced);
    EXPECT_FALSE(controllerShown());
    ASSERT_TRUE(ui.pressAlert("更新")) << ui.error();
    EXPECT_EQ(Application::shared().openedURLs(),
              (std::vector<std::string>{"https://example.invalid/lockapp"}));

    UpToNewVersionHelp::create()->autoShowAlterviews(reply("3", "N"));
    const auto optional = alert();
    for (const char* button : {"[更新]", "[忽略此次更新]", "[取消]"})
        EXPECT_NE(optional.find(button), std::string::npos) << optional;
    EXPECT_FALSE(controllerShown());
    ASSERT_TRUE(ui.pressAlert("忽略此次更新")) << ui.error();
    EXPECT_EQ(platform::Preferences::standard().stringForKey("ignoreVersionToNew"), "3");
    // The one address is from the forced update earlier in this test; ignoring a version adds
    // none.
    EXPECT_EQ(Application::shared().openedURLs().size(), 1u);
    UpToNewVersionHelp::create()->showAlertViews(reply("3", "N"));
    EXPECT_EQ(alert(), "") << "an ignored version is held back";

    UpToNewVersionHelp::create()->showAlertViews(reply("2", "N"));
    // The wording matches kUpToDate, but the title here is 温馨提示, so that constant cannot be used.
    EXPECT_EQ(alert(), "<alert>\n  \"温馨提示\"\n  \"您目前的版本已经是最新版本\"\n  [确定]\n");
    EXPECT_FALSE(controllerShown());
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    EXPECT_EQ(alert(), "");
}

TEST_F(UpToNewVersionHelpTest, AnIgnoredVersionIsHeldBackByTheManualCheckOnly) {
    check(true, reply("3", "N"));
    // Stores "3" as ignored, which silences the next manual check for the same version.
    ASSERT_TRUE(ui.pressAlert("忽略此次更新")) << ui.error();
    check(true, reply("3", "N"));
    EXPECT_EQ(alert(), "");
    check(true, reply("4", "N"));  // a newer one is offered again
    EXPECT_EQ(alert(), kOptional);
    closeAlert();
    // The automatic check offers 3 even though the user ignored it earlier in this test.
    check(false, reply("3", "N"));
    EXPECT_EQ(alert(), kOptional);
}

TEST_F(UpToNewVersionHelpTest, ABottomMessageOnScreenHidesNoAnswer) {
    // A bottom message's own window is key while it shows: the answers still go to the
    // application's window.
    XTDialogHelper::showBottomMessage("已保存", 2);
    // Without this precondition the test would prove nothing, as the alert would go to the key
    // window in any case.
    ASSERT_NE(Application::shared().keyWindow(), window);
    UpToNewVersionHelp::create()->autoShowAlterviews(reply("3", "Y"));
    EXPECT_EQ(alert(), kForced);
    ui.wait(3);  // the message blocks touches while it shows
    closeAlert();
    for (const auto& answer : {std::optional<json>(), std::optional<json>(reply("2", "N"))}) {
        XTDialogHelper::showBottomMessage("已保存", 2);
        check(true, answer);  // the busy indicator covers the application's window
        EXPECT_EQ(alert(), answer ? kUpToDate : standardAlert("网络请求出错了"));
        ui.wait(3);
        closeAlert();
    }
}

TEST_F(UpToNewVersionHelpTest, AnEmptyBundleIdentifierSendsNothing) {
    platform::Settings::shared().set("bundleIdentifier", "");
    check(false, reply("3", "N"));
    check(true, reply("3", "N"));
    // The count stays at zero over both checks, and check() has already made sure that the manual
    // one put up no busy indicator.
    EXPECT_TRUE(transport->requests().empty());
    EXPECT_EQ(alert(), "");
}

}  // namespace
