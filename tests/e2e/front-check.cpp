// Runs a script of lockapp (not the demo) against the demo's service as a deployment reaches it, all
// on 127.0.0.1: over HTTPS with a certificate of the test's own authority, which the settings file tells
// lockapp to trust (caFile), and
//   proxy: behind a company's proxy, reached only through an HTTP proxy's CONNECT tunnels (https_proxy);
//          passes when the script ends well and the proxy carried the requests;
//   nginx: behind nginx terminating TLS over HTTP/2, which closes connections idle for a second and
//          takes two requests a connection; passes when the script ends well and nginx answered every
//          request it passed on with 200, over more than one connection (so lockapp met the end of
//          one). That no request failed on a connection's end is what lockapp shows, which the test's
//          FAIL_REGULAR_EXPRESSION checks. Exits 77 (skipped) when nginx is not installed, or fails
//          under CI, which installs it.
// Usage: front-check proxy|nginx LOCKAPP SCRIPT FOLDER (FOLDER is emptied first).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "App/DemoEnvironment.h"
#include "Peers/LockService/LockService.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NginxFront.h"
#include "tests/support/ProxiedService.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

constexpr int kSkipped = 77;

// Runs lockapp with the settings and the script; true when it ended well.
bool runLockapp(const char* lockapp, const fs::path& settings, const char* script) {
    std::fflush(stdout);  // what this program wrote comes before lockapp's output
    const pid_t child =
        spawn({lockapp, "--settings", settings.string(), "--script", script, "--wait-timeout", "20"}).pid;
    if (child < 0) return false;
    // Within the test's time limit, so that this program still stops nginx and says why.
    const int status = waitFor(child, std::chrono::seconds(100));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "front-check: lockapp ended with %s\n", endOf(status).c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 5 ? argv[1] : "";
    if (mode != "proxy" && mode != "nginx") {
        std::fprintf(stderr, "usage: front-check proxy|nginx LOCKAPP SCRIPT FOLDER\n");
        return 2;
    }
    if (mode == "nginx" && NginxFront::program().empty()) {
        std::printf("front-check: nginx is not installed (%s)\n",
                    NginxFront::required() ? "CI installs it" : "scripts/setup.sh installs it");
        return NginxFront::required() ? 1 : kSkipped;
    }
    const fs::path folder = argv[4];
    fs::remove_all(folder);
    fs::create_directories(folder);

    lockservice::LockService service{lockservice::Options{}};
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    service.seed(DemoEnvironment::seed(now));
    const int port = service.start();
    // The proxy's variables of the child are this run's alone, whatever the machine set: the proxied
    // service sets https_proxy; behind nginx none is set.
    std::optional<ProxiedService> proxied;
    std::optional<ScopedProxyEnvironment> noProxy;
    std::optional<TestAuthority> authority;
    std::optional<NginxFront> nginx;
    std::string base;
    if (mode == "proxy") {
        proxied.emplace(port, folder);
        if (proxied->ready()) base = proxied->url();
    } else {
        noProxy.emplace();
        authority.emplace("127.0.0.1");
        nginx.emplace(*authority, port, folder / "nginx",
                      NginxOptions{.keepaliveTimeout = "1s", .keepaliveRequests = 2, .http2 = true});
        if (nginx->running() && authority->writeCertificate(folder / "ca.pem")) base = nginx->url();
        service.setLinkBaseURL(base);
    }
    if (port < 0 || base.empty()) {
        std::fprintf(stderr, "front-check: cannot set up the service, its TLS or its %s\n", mode.c_str());
        if (nginx) std::fprintf(stderr, "%s", nginx->errors().c_str());
        return 1;
    }
    const fs::path settings = folder / "lockapp.settings";
    std::ofstream(settings) << "serviceBaseURL = " << base << "\n"
                            << "caFile = " << (folder / "ca.pem").string() << "\n"
                            << "home = " << (folder / "home").string() << "\n";

    const bool ended = runLockapp(argv[2], settings, argv[3]);
    service.stop();
    if (!ended) return 1;
    if (proxied) {
        const int tunnels = proxied->proxy().tunnels();
        std::printf("front-check: the proxy opened %d tunnels\n", tunnels);
        return tunnels > 0 ? 0 : 1;
    }
    nginx->stop();  // it logs a request just after its reply: once it has ended, its log is whole
    const auto log = nginx->log(0);
    std::set<long> connections;
    size_t failed = 0;
    for (const auto& entry : log) {
        connections.insert(entry.connection);
        failed += entry.status != 200;
    }
    std::printf("front-check: nginx passed on %zu requests over %zu connections, %zu not answered with 200\n",
                log.size(), connections.size(), failed);
    return failed == 0 && connections.size() > 1 ? 0 : 1;
}
