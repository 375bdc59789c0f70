// An owner's lock with 3,000 unlock records, 50 openings a day for 60 days: its records screen is
// scrolled down a page at a time as the terminal's `scroll down` does, each scroll that reaches the
// end loading the next page of 20 from the lock service emulator on loopback, and the screen printed
// after each scroll as the terminal prints it. A scroll costs what it shows and loads, not what was
// loaded before it: the 600th scroll takes no more than 1.2 times the 10th. Each is the mean of the
// scrolls from it that load three pages, wall-clock since the emulator answers on its own thread.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/TerminalScroll.h"
#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/HFUnlockRecordsViewCtr.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/UIKit/UIKit.h"
#include "Utils/ServiceURL.h"
#include "bench/support/ScratchWorld.h"
#include "tests/support/ServiceSession.h"

namespace {

using namespace platform::ui;
using lockservice::Json;

constexpr int kDays = 60;
constexpr int kPerDay = 50;
constexpr int kEarly = 10;
constexpr int kLate = 600;
constexpr int kPages = 3;

// User 7 owning lock 5 (kind "2"), with its openings: every day of the last 60, 50 of them half an
// hour apart, by the owner and four ways in turn.
Json seedOfBusyLock(std::int64_t now) {
    Json records = Json::array();
    for (int day = 0; day < kDays; ++day)
        for (int i = 0; i < kPerDay; ++i)
            records.push_back({{"lock_id", "5"},
                               {"op_time", (now - 60 - day * 86400 - i * 1700) * 1000},
                               {"op_way", i % 4},
                               {"open_user_id", "7"}});
    return {{"users", {{{"user_id", "7"}, {"account", "owner"}, {"password", "pw"}, {"name", "张三"}}}},
            {"locks", {{{"lock_id", "5"}, {"address", "10.0.2.1"}, {"kind", 2}, {"owner", "7"}}}},
            {"unlock_records", records}};
}

struct BusyLock {
    BusyLock() {
        // The smaller phone's screen: its list takes over 600 scrolls to the 3,000th record.
        platform::Settings::shared().set("screenHeight", "480");
        AppScreenServices::install();
        service.seed(seedOfBusyLock(static_cast<std::int64_t>(platform::RunLoop::main().nowSeconds())));
        service.start();
        platform::Settings::shared().set(kServiceBaseURLSetting, service.baseURL());
        testing_support::storeSignIn(service, "owner", "7", "pw");
        SaveUserDataHelp::saveUserMessage("5", "lock_id");
        SaveUserDataHelp::saveUserMessage("2", "lock_kind");
    }
    ~BusyLock() {
        if (window) window->setRootViewController(nullptr);
        window.reset();
        screen.reset();
        platform::URLSession::shared().setTransport(nullptr);  // closes kept-alive connections first
        service.stop();
    }

    bool open(Driver& ui) {
        screen = ViewController::create<HFUnlockRecordsViewCtr>();
        window = Window::create();
        window->setRootViewController(BaseNavigationController::create(screen));
        window->makeKeyAndVisible();
        ui.settle();
        return settled(ui);
    }

    // The records filed so far (outside the timed scroll).
    std::size_t rows() const {
        std::size_t count = 0;
        for (const auto& day : screen->dataArray) count += day.size();
        return count;
    }

    // Until no page is on its way.
    bool settled(Driver& ui) {
        auto& table = *screen->tableView;
        return ui.waitUntil(
            [&] {
                for (auto edge : {RefreshControl::Edge::Top, RefreshControl::Edge::Bottom})
                    if (auto control = table.refreshControl(edge); control && control->isRefreshing())
                        return false;
                return screen->requestUrls().empty();
            },
            30);
    }

    ScratchWorld scratch;  // first: the service and the screen live in it
    lockservice::LockService service;
    std::shared_ptr<HFUnlockRecordsViewCtr> screen;
    WindowPtr window;
};

// The mean of the scrolls after the first that loads a page at or after the one asked for, through
// the one that loads the kPages-th page after it: the same count of loads at either end, whatever
// count of scrolls a page takes. None until those scrolls have been made.
std::optional<double> meanOfScrollsFrom(int scroll, const std::vector<double>& took,
                                        const std::vector<bool>& loads) {
    std::size_t at = static_cast<std::size_t>(scroll - 1);
    while (at < loads.size() && !loads[at]) ++at;
    double sum = 0;
    int count = 0;
    int pages = 0;
    for (; pages < kPages && ++at < took.size(); ++count) {
        sum += took[at];
        if (loads[at]) ++pages;
    }
    if (pages < kPages) return std::nullopt;
    return sum / count;
}

void BM_ScrollRecordsOf3000(benchmark::State& state) {
    for (auto _ : state) {
        BusyLock world;
        Driver ui;
        if (!world.open(ui)) return state.SkipWithError("the first page never came");
        std::vector<double> took;  // milliseconds, scroll n at n - 1
        std::vector<bool> loads;
        std::size_t bytes = 0, rows = world.rows();
        while (!meanOfScrollsFrom(kLate, took, loads)) {
            const auto begun = std::chrono::steady_clock::now();
            std::string error;
            if (!scrollPage(ui, true, error))
                return state.SkipWithError(
                    ("scroll " + std::to_string(took.size() + 1) + ": " + error).c_str());
            if (!world.settled(ui)) return state.SkipWithError("a page never came");
            bytes += dumpScreen().size();
            took.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count());
            loads.push_back(world.rows() > rows);
            rows = world.rows();
        }
        const double early = *meanOfScrollsFrom(kEarly, took, loads),
                     late = *meanOfScrollsFrom(kLate, took, loads);
        std::printf(
            "records of 3,000: scroll %d %.2f ms, scroll %d %.2f ms, ratio %.2f (goal: 1.2 at most)\n",
            kEarly, early, kLate, late, late / early);
        state.SetIterationTime(late / 1000);
        state.counters["scroll10_ms"] = early;
        state.counters["scroll600_ms"] = late;
        state.counters["ratio"] = late / early;
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ScrollRecordsOf3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
