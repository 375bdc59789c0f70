#pragma once
// The fixture of the password screens and models: the lock service emulator in process on the
// virtual clock (2026-01-01 08:00 in Shanghai, the phone's zone here), its owner signed in with the
// current lock stored, and a navigation controller to push screens onto.

#include <gtest/gtest.h>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "tests/support/ServiceScreenTest.h"

namespace passwords_test {

using lockservice::Json;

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

    std::shared_ptr<HFBaseNavigationController> nav;
};

}  // namespace passwords_test
