#pragma once
// The demo driven as the terminal drives it, with its service in process: the demo's world at the
// machine's moment (its seed's windows are around it), the application launched over it, and the
// lines a person types. The owner (演示用户) and the installer (安装师傅) both hold keys to the
// courtyard gate "院门".
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/ApplicationLife.h"
#include "App/DemoEnvironment.h"
#include "App/TerminalSession.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/URLSession.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ServiceTestSupport.h"

namespace demo_terminal_test {

using Lines = std::vector<std::string>;

inline Lines signIn(const std::string& mobile, const std::string& password, const std::string& shown) {
    return {"wait-for iphoneField",           "clear iphoneField", "type iphoneField " + mobile,
            "type passwordField " + password, "tap 登录",          "wait-for " + shown};
}

// The settings' "退出登录" up to its confirmation: the owner reaches the settings from the device list,
// the installer from the menu of the gate's screen, which his list opens by itself.
inline Lines askSignOut(bool installer) {
    Lines lines = installer ? Lines{"tap rightActionButton", "tap 系统设置"}
                            : Lines{"back", "wait-for 设备列表", "tap rightBarButton"};
    for (const char* line :
         {"wait-for 系统设置", "tap \" 退出登录\"", "wait-for 你是否确定注销", "alert 确定"})
        lines.push_back(line);
    return lines;
}

// The whole sign-out, told and closed, back on the login screen.
inline Lines signOut(bool installer) {
    Lines lines = askSignOut(installer);
    for (const char* line : {"wait-for 退出成功", "alert 确定", "wait-for iphoneField"})
        lines.push_back(line);
    return lines;
}

// An opening from the gate's home screen, and the follow-up chain's time to read and upload.
inline const Lines kOpen = {"tap unlockButton", "wait-for 开锁成功", "alert 确定", "wait 10"};

class DemoTerminalTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        using namespace std::chrono;
        clock().advanceTo(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
        demo = std::make_unique<DemoEnvironment>();
        ASSERT_TRUE(demo->start()) << demo->error();
        platform::InProcessTransport::install(
            [this](const platform::URLRequest& request, platform::InProcessTransport::Responder reply) {
                testing_support::answerFromService(*demo->service(), demo->baseURL(), request, reply);
            });
        application_life::launch();
        session = std::make_unique<TerminalSession>();
        session->demo = demo.get();
        run({"wait 1.5"});
        // The first opening's guide is not what is tried here.
        HFFirstUsedActionValideHelper::saveStateForActionKey("firstUnlockKey");
    }
    void TearDown() override {
        platform::Reachability::setOverride(std::nullopt);
        session.reset();
        application_life::end();
        platform::URLSession::shared().setTransport(nullptr);
        demo.reset();
        LockAppTest::TearDown();
    }

    void run(const Lines& lines) {
        for (const auto& line : lines) {
            const auto done = session->run(line);
            ASSERT_TRUE(done.ok) << line << ": " << done.error << "\n" << session->dump();
        }
    }
    // The application killed, `meanwhile` done to the phone, and the application opened again.
    void relaunchAfter(const std::function<void()>& meanwhile) {
        session.reset();
        application_life::end();
        meanwhile();
        application_life::launch();
        session = std::make_unique<TerminalSession>();
        session->demo = demo.get();
        run({"wait 1.5"});
    }
    void ownerSignsIn() {
        run(signIn(DemoEnvironment::kMobile, DemoEnvironment::kPassword, "院门"));
        run({"tap 院门", "wait-for unlockButton"});
    }
    // The installer's list holds the gate alone, and opens it by itself.
    void installerSignsIn() {
        run(signIn(DemoEnvironment::kInstallerMobile, DemoEnvironment::kInstallerPassword, "unlockButton"));
    }

    // Who the service names for each application opening of the gate, oldest first ("" for nobody).
    std::vector<std::string> gateOpeners() {
        std::vector<std::string> names;
        demo->service()->withDatabase([&](SQLite::Database& db) {
            SQLite::Statement q(db,
                                "SELECT IFNULL(u.name, '') FROM unlock_records r JOIN locks l USING (lock_id)"
                                " LEFT JOIN users u ON u.user_id = r.open_user_id"
                                " WHERE l.address = ? AND r.op_way = 0 ORDER BY r.op_time, r.id");
            q.bind(1, DemoEnvironment::kGateLockAddress);
            while (q.executeStep()) names.push_back(q.getColumn(0).getString());
        });
        return names;
    }

    std::unique_ptr<DemoEnvironment> demo;
    std::unique_ptr<TerminalSession> session;
};

}  // namespace demo_terminal_test
