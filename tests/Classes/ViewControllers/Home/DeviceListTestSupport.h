/*
 * Builds a complete app session for one test: seed() supplies the service's data, and
 * DeviceListTest starts the service on it, signs user 7 in and registers the screens. A test then
 * calls openList, which makes the list through the screen registry, puts it in a window and waits
 * for its first page. The order in SetUp matters, because the base URL is read from a service that
 * has already started. Opening a lock ends in a recording maker, so its result is read from
 * `opened` and from the top screen's class name.
 */
#pragma once
// The device list screens through the driver against the lock service emulator on loopback: a
// signed-in user with twelve own locks (one of kind 1), three member's keys (expired, not yet
// begun, valid) and twelve gateways; the lock's tab screen is a recording stand-in.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/Core/Screens/StandInViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/DeviceListCells.h"
#include "Classes/ViewControllers/Home/HFLockerListViewCtr.h"
#include "Classes/ViewControllers/Home/HomeScreens.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/StatisticsClient.h"
#include "Platform/UIKit/UIKit.h"
#include "Utils/ServiceURL.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ServiceTestSupport.h"

namespace device_list_test {

using namespace platform::ui;
using lockservice::Json;

// 2026-01-01, the virtual clock's start, in seconds.
inline constexpr std::int64_t kNow = 1767225600;

// Answers with the class name the registry knows the tab screen by, so topClass() can tell that a
// lock was opened without the real tab screen being built.
class TabScreenStandIn : public ViewController {
  public:
    explicit TabScreenStandIn(nlohmann::json options) : options(std::move(options)) {}
    std::string className() const override { return "HFMainTabberViewCtr"; }
    nlohmann::json options;
};

// Lock 3 is the one own lock of kind 1 among locks of kind 16. Power is i * 8, from 8 for the
// first lock to 96 for the twelfth, so it stays within 100.
inline Json seed() {
    Json locks = Json::array();
    for (int i = 1; i <= 12; ++i) {
        locks.push_back({{"lock_id", std::to_string(i)},
                         {"address", "10.0.0." + std::to_string(i)},
                         {"kind", i == 3 ? 1 : 16},
                         {"owner", "7"},
                         {"name", "门" + std::to_string(i)},
                         {"remark_name", "门" + std::to_string(i)},
                         {"power", std::to_string(i * 8)},
                         {"comu_status", "00"}});
    }
    // Makes a lock owned by user 9 that user 7 holds as a member, which sets these apart from the
    // own locks. The validity window is in seconds, like kNow.
    auto member = [](const char* id, const char* name, std::int64_t from, std::int64_t until) {
        return Json{{"lock_id", id},
                    {"address", std::string("10.0.1.") + id},
                    {"kind", 1},
                    {"owner", "9"},
                    {"name", name},
                    {"remark_name", name},
                    {"members", {{{"user_id", "7"}, {"valid_from", from}, {"valid_until", until}}}}};
    };
    // The three windows are placed around kNow: the first ended at second 1000, the second opens a
    // day later (86400 seconds), the third opened a day earlier and has another 30 days to run.
    // Moving the clock's start without kNow could change which key is valid.
    locks.push_back(member("100", "仓库", 0, 1000));
    locks.push_back(member("101", "车库", kNow + 86400, kNow + 2 * 86400));
    locks.push_back(member("102", "后门", kNow - 86400, kNow + 30 * 86400));
    Json gateways = Json::array();
    for (int i = 1; i <= 12; ++i) {
        // Node ids run from 31 to 42, clear of the lock ids 1 to 12 and 100 to 102, so an id taken
        // from the wrong list shows.
        Json gateway = {{"node_id", std::to_string(30 + i)},
                        {"node_no", "10.9.0." + std::to_string(i)},
                        {"owner", "7"},
                        {"comu_status", i == 2 ? "01" : "00"},
                        {"wifi_rssi", i == 1 ? "3" : (i == 3 ? "9" : "-1")}};
        if (i == 1) gateway["remark_name"] = "客厅网关";
        gateways.push_back(gateway);
    }
    return {{"users", testing_support::seedUsers({{"7", "user"}, {"9", "other"}})},
            {"locks", locks},
            {"gateways", gateways}};
}

class DeviceListTest : public testing_support::LockAppTest {
  protected:
    virtual Json seedDocument() { return seed(); }
    void SetUp() override {
        LockAppTest::SetUp();
        AppScreenServices::install();
        platform::StatisticsClient::shared().start("0123456789");
        service.seed(seedDocument());
        // A failed ASSERT leaves this function at once; the lines below need a running service for
        // its base URL.
        ASSERT_GT(service.start(), 0);
        platform::Settings::shared().set(kServiceBaseURLSetting, service.baseURL());
        token = testing_support::storeSignIn(service, "user", "7");
        registerStandInScreens();
        // The add-lock and add-gateway guide pages and the gateway details live in libraries above
        // this one.
        for (const auto& [page, title] :
             {std::pair<const char*, const char*>{"HFAddLockerHelpViewCtr", "添加门锁"},
              std::pair<const char*, const char*>{"HFAddGatewayHelpViewCtr", "添加网关"},
              std::pair<const char*, const char*>{"HFGatewayDetailsViewController", "网关详情"}}) {
            ScreenMakers::registerStandIn(
                page, [page = std::string(page), title = std::string(title)](const nlohmann::json& options) {
                    return ViewController::create<StandInViewController>(page, title, options);
                });
        }
        registerHomeScreens();
        // Captures `this`, so the maker may be called only while this fixture lives. It adds one
        // entry to `opened` for each tab screen made, oldest first.
        ScreenMakers::registerMaker("HFMainTabberViewCtr", [this](const nlohmann::json& options) {
            opened.push_back(options);
            return ViewController::create<TabScreenStandIn>(options);
        });
    }
    void TearDown() override {
        // Stops when no alert is left or when a press fails, so an alert without this button
        // cannot keep the loop running.
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        if (window) window->setRootViewController(nullptr);
        window.reset();
        nav.reset();
        platform::URLSession::shared().setTransport(nullptr);
        service.stop();
        LockAppTest::TearDown();
    }
    // The device list as the root of a navigation stack without a bar; waits for the first page.
    std::shared_ptr<HFLockerListViewCtr> openList(const nlohmann::json& options = nlohmann::json::object()) {
        auto list =
            std::static_pointer_cast<HFLockerListViewCtr>(ScreenMakers::make("HFLockerListViewCtr", options));
        nav = HFBaseNavigationController::create(list);
        nav->setNavigationBarHidden(true);
        window = Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // waitLoaded takes a table with no refresh running as done, so the first load must have
        // had its chance to begin.
        ui.settle();
        waitLoaded(list->tableView);
        return list;
    }
    // Waits until the table's header and footer are done.
    void waitLoaded(const TableViewPtr& table) {
        ui.waitUntil([&] {
            for (auto edge : {RefreshControl::Edge::Top, RefreshControl::Edge::Bottom}) {
                auto control = table->refreshControl(edge);
                if (control && control->isRefreshing()) return false;
            }
            return true;
        });
        ui.settle();
    }
    // Starts the footer's refresh without scrolling and needs the table to have a footer. The
    // short wait lets the load get under way before waitLoaded looks for its end.
    void loadMore(const TableViewPtr& table) {
        table->refreshControl(RefreshControl::Edge::Bottom)->beginRefreshing();
        ui.wait(0.1);
        waitLoaded(table);
    }
    // A row picked as a finger would, on the layout of the latest reload.
    bool pickRow(const std::string& text) {
        Application::shared().layoutIfNeeded();
        return ui.pickRow(text);
    }
    std::string topClass() const { return nav->topViewController()->className(); }
    // Takes the form by value and writes the session's fields over the caller's, then asks the
    // service object directly, without going through the app's network code.
    Json serverCall(const std::string& path, lockservice::Form form) {
        form["access_token"] = token;
        form["phone_sn"] = "SN";
        return service.call(path, form);
    }
    static std::vector<std::string> names(const LockerList& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row->name.value_or(""));
        return out;
    }

    lockservice::LockService service{testing_support::loopbackServiceOptions()};
    std::string token;
    std::vector<nlohmann::json> opened;
    std::shared_ptr<NavigationController> nav;
    WindowPtr window;
    Driver ui;
};

}  // namespace device_list_test
