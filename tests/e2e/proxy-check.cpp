// Runs a script of lockapp (not the demo) against the demo's service behind a company's proxy: the
// emulator over HTTPS with a certificate of the test's own authority, which the settings file tells
// lockapp to trust (caFile), reached only through an HTTP proxy's CONNECT tunnels (https_proxy), all
// on 127.0.0.1. Passes when the script ends well and the proxy carried the requests.
// Usage: proxy-check LOCKAPP SCRIPT FOLDER (FOLDER is emptied first).

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "App/DemoEnvironment.h"
#include "Peers/LockService/LockService.h"
#include "tests/support/ProxiedService.h"

namespace fs = std::filesystem;
using namespace testing_support;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: proxy-check LOCKAPP SCRIPT FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[3];
    fs::remove_all(folder);
    fs::create_directories(folder);

    lockservice::LockService service{lockservice::Options{}};
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    service.seed(DemoEnvironment::seed(now));
    const int port = service.start();
    TestAuthority authority(kProxiedServiceName);
    TlsFront front(authority, port);
    ConnectProxy proxy;
    if (port < 0 || front.port() == 0 || proxy.port() == 0 ||
        !authority.writeCertificate(folder / "ca.pem")) {
        std::fprintf(stderr, "proxy-check: cannot set up the service, its TLS or the proxy\n");
        return 1;
    }
    const fs::path settings = folder / "lockapp.settings";
    std::ofstream(settings) << "serviceBaseURL = https://" << kProxiedServiceName << ":" << front.port()
                            << "/\n"
                            << "caFile = " << (folder / "ca.pem").string() << "\n"
                            << "home = " << (folder / "home").string() << "\n";

    // The child has the proxy's variables of this run alone, whatever the machine set.
    ScopedProxyEnvironment environment(proxy.url());
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(argv[1], argv[1], "--settings", settings.c_str(), "--script", argv[2], "--wait-timeout", "20",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return 1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "proxy-check: lockapp ended with status %d\n", status);
        return 1;
    }
    std::printf("proxy-check: the proxy opened %d tunnels\n", proxy.tunnels());
    service.stop();
    return proxy.tunnels() > 0 ? 0 : 1;
}
