// An owner of 1,000 locks signs in and scrolls the device list to the last lock: the lock service
// emulator on loopback, the sign-in through the request layer as the login sends it, and the app's
// device list screen dragged a page at a time as a finger would, each drag to the end loading the
// next page. Wall-clock time, since the emulator answers on its own thread. The goal is 1.5 s.
// Also the seed of those locks into a database file, as the demo keeps its service's.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/HFLockerListViewCtr.h"
#include "Classes/ViewControllers/Home/HomeScreens.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/UIKit/UIKit.h"
#include "Utils/ServiceURL.h"
#include "bench/support/ScratchWorld.h"

namespace {

using namespace platform::ui;
using lockservice::Json;

constexpr int kLocks = 1000;
constexpr const char* kAccount = "13800000000";
constexpr const char* kPassword = "pw-owner";
const std::string kLastLock = "门" + std::to_string(kLocks);

// User 7 owning locks 1 to 1,000, named "门1" to "门1000", with what the list shows of each.
Json seedOfThousandLocks() {
    Json locks = Json::array();
    for (int i = 1; i <= kLocks; ++i) {
        const auto n = std::to_string(i);
        locks.push_back({{"lock_id", n},
                         {"address", "10." + std::to_string(i / 250) + ".0." + std::to_string(i % 250)},
                         {"kind", 16},
                         {"owner", "7"},
                         {"name", "门" + n},
                         {"remark_name", "门" + n},
                         {"power", std::to_string(i % 100)},
                         {"comu_status", "00"},
                         {"lock_kind", "2"}});
    }
    return {{"users", {{{"user_id", "7"}, {"account", kAccount}, {"password", kPassword}}}},
            {"locks", locks}};
}

// The emulator seeded and listening, the screens registered, nobody signed in yet.
struct ThousandLocks {
    ScratchWorld scratch;
    lockservice::LockService service;
    WindowPtr window;
    int pages = 0;

    ThousandLocks() {
        AppScreenServices::install();
        service.seed(seedOfThousandLocks());
        service.start();
        platform::Settings::shared().set(kServiceBaseURLSetting, service.baseURL());
        registerStandInScreens();
        registerHomeScreens();
    }
    ~ThousandLocks() {
        if (window) window->setRootViewController(nullptr);
        window.reset();
        platform::URLSession::shared().setTransport(nullptr);  // closes kept-alive connections first
        service.stop();
    }

    // The login's request and what it stores of the reply.
    bool signIn() {
        bool done = false, ok = false;
        LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
            serviceURL("%@common/user/login"),
            {{"account", kAccount}, {"password", kPassword}, {"phone_sn", "SN"}},
            [&](platform::Result<nlohmann::json> reply) {
                done = true;
                if (!reply || reply->value("rlt_code", "") != "KX0000") return;
                const auto& data = (*reply)["data"];
                SaveUserDataHelp::saveUserMessage(data["access_token"], "token");
                SaveUserDataHelp::saveUserMessage(data["user_id"], "userId");
                SaveUserDataHelp::saveUserMessage("SN", "uniqueIdentification");
                ok = true;
            });
        platform::RunLoop::main().runUntil([&] { return done; }, 30);
        return ok;
    }

    // Opens the device list and drags it up by most of a page until the last lock's row shows.
    bool scrollToLastLock(Driver& ui) {
        auto list = std::static_pointer_cast<HFLockerListViewCtr>(
            ScreenMakers::make("HFLockerListViewCtr", nlohmann::json::object()));
        auto nav = HFBaseNavigationController::create(list);
        nav->setNavigationBarHidden(true);
        window = Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        ui.settle();
        auto& table = *list->tableView;
        auto loading = [&] {
            for (auto edge : {RefreshControl::Edge::Top, RefreshControl::Edge::Bottom}) {
                auto control = table.refreshControl(edge);
                if (control && control->isRefreshing()) return true;
            }
            return false;
        };
        // A drag that cannot move the list any further means no page brought more rows.
        for (int stuck = 0; stuck < 3;) {
            if (!ui.waitUntil([&] { return !loading(); }, 30)) return false;
            Application::shared().layoutIfNeeded();
            if (auto last = ui.find(kLastLock); last && ancestorOf<TableViewCell>(last))
                return list->lockGroups().rowCount() == static_cast<std::size_t>(kLocks);
            const double end =
                table.contentSize().height + table.contentInset.bottom - table.bounds().height();
            const double room = end - table.contentOffset().y;
            stuck = room < 1 ? stuck + 1 : 0;
            table.dragBy(-std::min(table.bounds().height() * 0.8, std::max(room, 0.0)));
            ui.wait(0.05);  // the footer's block runs on a later turn of the loop
        }
        return false;
    }
};

void BM_SignInAndScrollToLastLockOf1000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<ThousandLocks>();
        Driver ui;
        state.ResumeTiming();
        if (!run->signIn()) return state.SkipWithError("the sign-in failed");
        if (!run->scrollToLastLock(ui)) return state.SkipWithError("the last lock never showed, or not last");
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SignInAndScrollToLastLockOf1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SeedThousandLocksIntoAFile(benchmark::State& state) {
    const auto document = seedOfThousandLocks();
    for (auto _ : state) {
        state.PauseTiming();
        ScratchWorld scratch;
        lockservice::Options options;
        options.database = (scratch.home / "lockservice.sqlite").string();
        auto service = std::make_unique<lockservice::LockService>(options);
        state.ResumeTiming();
        service->seed(document);
        state.PauseTiming();
        service.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SeedThousandLocksIntoAFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
