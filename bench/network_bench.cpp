// Requests per second: the request layer alone on the in-process transport, and the full stack
// (request layer, libcurl, loopback HTTP, the emulator) against the lock service emulator.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/ServiceURL.h"

namespace {

// A fresh registry and a temporary home for one benchmark.
struct Scratch {
    Scratch() {
        platform::Registry::reset();
        char tmpl[] = "/tmp/lockapp-bench-XXXXXX";
        home = ::mkdtemp(tmpl);
        platform::Paths::setHome(home);
    }
    ~Scratch() {
        platform::Registry::reset();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    std::filesystem::path home;
};

// Sends one request through the request layer and runs the loop until it is answered.
void roundTrip(const std::string& url, const nlohmann::json& params, benchmark::State& state) {
    bool done = false;
    bool ok = false;
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, params, [&](std::optional<nlohmann::json> reply, platform::ErrorPtr) {
            done = true;
            ok = reply && reply->value("rlt_code", "") == "KX0000";
        });
    platform::RunLoop::main().runUntil([&] { return done; }, 30);
    if (!ok) state.SkipWithError("request failed");
}

void BM_RequestLayerInProcess(benchmark::State& state) {
    Scratch scratch;
    platform::Settings::shared().set(kServiceBaseURLSetting, "http://127.0.0.1:1/");
    platform::InProcessTransport::install([](const platform::URLRequest&,
                                             platform::InProcessTransport::Responder r) {
        r.respond(200,
                  R"({"rlt_code":"KX0000","rlt_msg":"成功","data":{"rows":[{"lock_id":"1","name":null}]}})");
    });
    SaveUserDataHelp::saveUserMessage("token-value", "token");
    SaveUserDataHelp::saveUserMessage("7", "userId");
    SaveUserDataHelp::saveUserMessage("SN", "uniqueIdentification");
    const auto url = serviceURL("%@blm/lock/list.do");
    const nlohmann::json params = {{"current_page", 1}, {"page_size", 20}, {"remark", "前门 & 后门"}};
    for (auto _ : state) roundTrip(url, params, state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RequestLayerInProcess);

void BM_FullStackAgainstEmulator(benchmark::State& state) {
    Scratch scratch;
    lockservice::LockService service;
    service.seed({{"users", {{{"user_id", "7"}, {"account", "13800000000"}, {"password", "pw"}}}}});
    if (service.start(0) < 0) return state.SkipWithError("emulator did not start");
    platform::Settings::shared().set(kServiceBaseURLSetting, service.baseURL());
    const auto session = service.call("common/user/login",
                                      {{"account", "13800000000"}, {"password", "pw"}, {"phone_sn", "SN"}});
    const std::string token = session["data"]["access_token"];
    const auto url = serviceURL("%@blm/token/checktoken");
    const nlohmann::json params = {{"access_token", token}, {"user_id", "7"}, {"phone_sn", "SN"}};
    for (auto _ : state) roundTrip(url, params, state);
    state.SetItemsProcessed(state.iterations());
    platform::URLSession::shared().setTransport(
        nullptr);  // close kept-alive connections before the server stops
}
BENCHMARK(BM_FullStackAgainstEmulator)->UseRealTime();

}  // namespace
