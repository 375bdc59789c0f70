// Requests per second: the request layer alone on the in-process transport, and the full stack
// (request layer, libcurl, loopback HTTP, the emulator) against the lock service emulator; and the
// emulator's HTTP side under a crowd: how soon a fresh request is answered while many connections are
// held open, and how long 200 clients asking at once wait for all their answers.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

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
        url, params, [&](platform::Result<nlohmann::json> reply) {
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

// A loopback connection to the port, or -1.
int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    return -1;
}

bool sendAll(int fd, const std::string& bytes) {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Reads one whole reply (its headers and a body of its Content-Length); false on a close or after 10 s.
bool readReply(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string data;
    while (true) {
        const auto headEnd = data.find("\r\n\r\n");
        const auto length = data.find("Content-Length: ");
        if (headEnd != std::string::npos && length != std::string::npos &&
            data.size() >= headEnd + 4 + std::stoul(data.substr(length + 16)))
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) != 1) return false;
        char buffer[4096];
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string viewRequest(const std::string& token) {
    const auto form = "access_token=" + token + "&phone_sn=SN";
    return "POST /common/user/view.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(form.size()) + "\r\n\r\n" + form;
}

// A fresh connection's request while range(0) connections are held: half of them idle, half stopped
// inside their headers. Each iteration is one answer.
void BM_EmulatorAnswersWhileConnectionsAreHeld(benchmark::State& state) {
    Scratch scratch;
    lockservice::LockService service;
    service.seed({{"users", {{{"user_id", "7"}, {"account", "13800000000"}, {"password", "pw"}}}}});
    if (service.start(0) < 0) return state.SkipWithError("emulator did not start");
    const auto session = service.call("common/user/login",
                                      {{"account", "13800000000"}, {"password", "pw"}, {"phone_sn", "SN"}});
    const auto request = viewRequest(session["data"]["access_token"]);
    std::vector<int> held;
    for (int i = 0; i < state.range(0); ++i) {
        held.push_back(connectTo(service.port()));
        if (i % 2 && held.back() >= 0) sendAll(held.back(), "POST /common/user/view.do HTTP/1.1\r\nHost:");
    }
    for (auto _ : state) {
        const int fd = connectTo(service.port());
        const bool answered = fd >= 0 && sendAll(fd, request) && readReply(fd);
        if (fd >= 0) ::close(fd);
        if (!answered) {
            state.SkipWithError("no answer");
            break;
        }
    }
    for (int fd : held)
        if (fd >= 0) ::close(fd);
}
BENCHMARK(BM_EmulatorAnswersWhileConnectionsAreHeld)
    ->Arg(0)
    ->Arg(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// 200 kept-alive clients each send a request before any answer is read; each iteration is one such
// round, answered whole.
void BM_EmulatorTwoHundredClientsAtOnce(benchmark::State& state) {
    Scratch scratch;
    lockservice::LockService service;
    service.seed({{"users", {{{"user_id", "7"}, {"account", "13800000000"}, {"password", "pw"}}}}});
    if (service.start(0) < 0) return state.SkipWithError("emulator did not start");
    const auto session = service.call("common/user/login",
                                      {{"account", "13800000000"}, {"password", "pw"}, {"phone_sn", "SN"}});
    const auto request = viewRequest(session["data"]["access_token"]);
    std::vector<int> clients;
    for (int i = 0; i < 200; ++i) clients.push_back(connectTo(service.port()));
    for (auto _ : state) {
        bool all = true;
        for (int fd : clients) all = all && fd >= 0 && sendAll(fd, request);
        for (int fd : clients) all = all && readReply(fd);
        if (!all) {
            state.SkipWithError("a client got no answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(clients.size()));
    for (int fd : clients)
        if (fd >= 0) ::close(fd);
}
BENCHMARK(BM_EmulatorTwoHundredClientsAtOnce)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
