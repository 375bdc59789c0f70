#pragma once
// The fixture of screen tests against the lock service emulator in process: a window on the virtual
// clock with the driver, the screens' own services, the phone's zone (TZ) Asia/Shanghai, usage statistics
// started, and the service behind the in-process transport. Alerts still up at the end are answered.

#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>
#include <optional>
#include <string>

#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/FreshSave.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "tests/Platform/UIKit/UIKitTest.h"
#include "tests/support/InProcessService.h"
#include "tests/support/ScopedTimeZone.h"

namespace testing_support {

class ServiceScreenTest : public uikit_test::UIKitTest, protected InProcessService {
  protected:
    void SetUp() override {
        UIKitTest::SetUp();
        AppScreenServices::install();
        phoneZone.emplace(platform::date::kShanghai);
        platform::Settings::shared().set(kStatisticsAppKeySetting, "0123456789");
        StatisticsHelper().addStatisticsManual();
        installService();
    }
    void TearDown() override {
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        uninstallService();
        UIKitTest::TearDown();
        phoneZone.reset();
    }
    // The phone's zone (TZ) while the case runs; a case that picks times runs in other zones as well.
    std::optional<ScopedTimeZone> phoneZone;
    // The standard alert as the driver shows it.
    static std::string alert(const std::string& message) {
        return "<alert>\n  \"温馨提示\"\n  \"" + message + "\"\n  [确定]\n";
    }
    // Counts the posts of a notification for as long as the counter lives.
    static std::shared_ptr<int> countPosts(const std::string& name) {
        auto posts = std::make_shared<int>(0);
        std::weak_ptr<int> weak = posts;
        platform::NotificationCenter::defaultCenter().addObserver(posts, name,
                                                                  [weak](const platform::Notification&) {
                                                                      if (auto count = weak.lock()) ++*count;
                                                                  });
        return posts;
    }
    // The text of the newest keypad password the service keeps ("" when none).
    std::string newestPassword() {
        return service.withDatabase([](SQLite::Database& db) {
            SQLite::Statement q(
                db, "SELECT pwd_text FROM keypad_passwords ORDER BY created_time DESC, pwd_no DESC");
            return q.executeStep() ? q.getColumn(0).getString() : std::string();
        });
    }
    // Taps the screen's contacts button and picks the person's phone row in the address book's picker.
    void pickContact(const platform::ui::ViewControllerPtr& screen, const platform::ui::ViewPtr& button,
                     const std::string& person, const std::string& phoneRow) {
        ASSERT_TRUE(ui.tap(button)) << ui.error();
        ASSERT_TRUE(runUntil([&] { return screen->presentedViewController() != nullptr; }, 5)) << ui.dump();
        ui.settle();
        ASSERT_TRUE(ui.pickRow(person)) << ui.dump();
        ASSERT_TRUE(ui.pickRow(phoneRow)) << ui.dump();
        ui.settle();
    }
    // Signs the account in on the service and stores its session as the login does (phone "SN").
    void signIn(const std::string& account, const std::string& userId) {
        storeSignIn(service, account, userId);
    }
    // Replaces the field's text with `text`, as a user clears it and types.
    void retype(const std::string& field, const std::string& text) {
        ASSERT_TRUE(ui.clear(field)) << ui.error();
        ASSERT_TRUE(ui.type(field, text)) << ui.error();
    }
    // Types `text` over the field's and taps `save`, which a change another phone made holds back: the
    // alert says so and is answered.
    void expectHeldBack(const std::string& field, const std::string& text, const std::string& save) {
        retype(field, text);
        ASSERT_TRUE(ui.tap(save)) << ui.error();
        ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 5)) << ui.dump();
        EXPECT_EQ(ui.alertText(), alert(fresh_save::kChangedElsewhere));
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
    }
    // A request of the account's other phone, acting on the service beside the phone the test drives:
    // the service's reply.
    lockservice::Json otherPhoneCall(const std::string& account, const std::string& path,
                                     lockservice::Form form) {
        return service.call(path, fromOtherPhone(service, account, std::move(form)));
    }
    // Seeds the owner (user 7, account "owner", 13800138000) of the Bluetooth-only lock 3 beside the
    // further `users` and seed `tables`, signs him in and makes lock 3 the current lock.
    void signInOwnerOfLock3(const lockservice::Json& users,
                            lockservice::Json tables = lockservice::Json::object()) {
        tables["users"] = {
            {{"user_id", "7"}, {"account", "owner"}, {"password", "pw-owner"}, {"mobile", "13800138000"}}};
        for (const auto& user : users) tables["users"].push_back(user);
        tables["locks"] = {{{"lock_id", "3"}, {"address", "10.1.2.5"}, {"kind", 1}, {"owner", "7"}}};
        service.seed(tables);
        signIn("owner", "7");
        SaveUserDataHelp::saveUserMessage("3", "lock_id");
    }
};

}  // namespace testing_support
