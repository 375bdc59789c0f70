#pragma once
// The fixture of the password screens and models: the lock service emulator in process on the
// virtual clock (2026-01-01 08:00 in Shanghai, the phone's zone here), its owner signed in with the
// current lock stored, and a navigation controller to push screens onto.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Platform/Services/MessageComposer.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/support/LoggedText.h"
#include "tests/support/ServiceScreenTest.h"

namespace passwords_test {

using lockservice::Json;

// The fixture's clock: 2026-01-01 08:00 in Shanghai.
constexpr std::int64_t kNowMillis = 1767225600000;
constexpr std::int64_t kMinuteMillis = 60 * 1000;

// Lock 3 (online, kind 2) of the owner 7, on which 8 manages and 9 only holds a key; lock 4 is a
// Bluetooth-only lock of kind 1, offline.
inline Json serviceSeed() {
    auto person = [](const char* id, const char* account, const char* name, const char* mobile) {
        return Json{{"user_id", id},
                    {"account", account},
                    {"password", std::string("pw-") + account},
                    {"name", name},
                    {"mobile", mobile}};
    };
    auto member = [](const char* id, const char* allowAuth) {
        return Json{{"user_id", id}, {"allow_auth", allowAuth}};
    };
    return {
        {"users",
         {person("7", "owner", "房主", "13800138000"), person("8", "manager", "王管理", "13900000008"),
          person("9", "member", "李成员", "13900000009")}},
        {"locks",
         {{{"lock_id", "3"},
           {"address", "10.1.2.5"},
           {"kind", 2},
           {"owner", "7"},
           {"comu_status", "00"},
           {"members", {member("8", "Y"), member("9", "N")}}},
          {{"lock_id", "4"}, {"address", "10.1.2.6"}, {"kind", 1}, {"owner", "7"}, {"comu_status", "01"}}}}};
}

class PasswordsTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        service.seed(serviceSeed());
        signIn("owner", "7");
        SaveUserDataHelp::saveUserMessage("3", "lock_id");
        nav =
            HFBaseNavigationController::create(platform::ui::ViewController::create<HFBaseViewController>());
        nav->setNavigationBarHidden(true);
        show(nav);
    }
    void TearDown() override {
        nav.reset();
        ServiceScreenTest::TearDown();
    }
    // A call to the service as a signed-in account.
    Json serviceCall(const std::string& account, const std::string& path, lockservice::Form form) {
        return service.call(path, testing_support::signedIn(service, account, std::move(form)));
    }
    // The screen's back button takes it off the stack.
    void expectBackPops(const platform::ui::ButtonPtr& back) {
        ASSERT_TRUE(ui.tap(back)) << ui.error();
        ui.settle();
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
    // The service's success replies to an issue that carry no password: without data, with data but
    // no text, with an empty text.
    static std::vector<Json> repliesWithoutAPassword() {
        return {nullptr, Json{{"pwd_no", "9"}}, Json{{"pwd_no", "9"}, {"pwd_text", ""}}};
    }
    // The composer holds the one-time message of the newest password, grouped, for the number.
    void expectOneTimeMessage(const platform::MessageComposeViewController& sms, const std::string& mobile) {
        const auto password = newestPassword();
        ASSERT_EQ(password.size(), 10u);
        EXPECT_EQ(sms.recipients, std::vector<std::string>{mobile});
        EXPECT_EQ(sms.composerTitle(), "岚启智能");
        EXPECT_EQ(sms.body,
                  "【岚启智能】您的开锁密码是：" + password.substr(0, 4) + "-" + password.substr(4, 3) + "-" +
                      password.substr(7) +
                      "，此密码在2小时内有效，且只能使用一次，在门锁按键输入“密码+#”后，便可开门，欢迎下载“"
                      "岚启智能”手机APP。");
    }
    // The SMS composer's three endings, each on a fresh send (`send` opens a screen, sends, and gives
    // the screen with its composer up): sent closes the composer and pops the screen; failed shows
    // "发送失败" and cancelled nothing, both leaving the screen (`kept` checks what it still holds).
    void expectComposerOutcomes(const std::function<std::shared_ptr<platform::ui::ViewController>()>& send,
                                const std::function<void()>& kept) {
        using platform::MessageComposeResult;
        struct Case {
            MessageComposeResult result;
            bool screenStays;
            std::string alert;
        };
        for (const auto& c :
             std::vector<Case>{{MessageComposeResult::Sent, false, ""},
                               {MessageComposeResult::Failed, true, "<alert>\n  \"发送失败\"\n  [确定]\n"},
                               {MessageComposeResult::Cancelled, true, ""}}) {
            SCOPED_TRACE(static_cast<int>(c.result));
            auto screen = send();
            ASSERT_TRUE(screen);
            auto sms = std::dynamic_pointer_cast<platform::MessageComposeViewController>(
                screen->presentedViewController());
            ASSERT_TRUE(sms) << ui.dump();
            sms->finish(c.result);
            ui.settle();
            EXPECT_FALSE(std::dynamic_pointer_cast<platform::MessageComposeViewController>(
                screen->presentedViewController()));
            EXPECT_EQ(ui.alertText(), c.alert);
            EXPECT_EQ(nav->topViewController() == screen, c.screenStays);
            if (!c.alert.empty()) {
                ASSERT_TRUE(ui.pressAlert("确定"));
            }
            if (c.screenStays) kept();
        }
    }

    std::shared_ptr<HFBaseNavigationController> nav;
};

}  // namespace passwords_test
