// lockservice: the lock service emulator on a loopback port. Prints "listening on 127.0.0.1:PORT"
// once it accepts requests.

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <system_error>
#include <thread>

#include "Peers/LockService/LockService.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
}

int main(int argc, char** argv) {
    CLI::App app{"Emulator of the lock service's HTTP API (loopback only)"};
    int port = 0;
    std::string seed;
    lockservice::Options options;
    bool expired = false;
    app.add_option("-p,--port", port, "Loopback port; 0 picks a free one")->check(CLI::Range(0, 65535));
    app.add_option("-s,--seed", seed, "JSON file with the accounts to start with")->check(CLI::ExistingFile);
    app.add_option("-d,--database", options.database, "SQLite file of the state (default: in memory)");
    app.add_option("--token-lifetime", options.tokenLifetime, "Seconds a session token stays valid");
    app.add_flag("--issue-expired-tokens", expired, "Tests: every token issued has expired already");
    app.add_flag("--issue-expired-commands", options.issueExpiredCommands,
                 "Tests: every open-door command's window has passed already");
    app.add_flag("-v,--verbose", options.verbose, "One line per request (never its body)");
    CLI11_PARSE(app, argc, argv);
    if (expired) options.tokenLifetime = 0;

    lockservice::LockService service(options);
    try {
        if (!seed.empty() && !service.seedFile(seed)) {
            std::fprintf(stderr, "lockservice: cannot read the seed file %s\n", seed.c_str());
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lockservice: seed file %s: %s\n", seed.c_str(), error.what());
        return 2;
    }
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::error_code failure;
    const int bound = service.start(port, failure);
    if (bound < 0) {
        if (failure == std::errc::address_in_use) {
            std::fprintf(stderr,
                         "lockservice: 127.0.0.1:%d is in use (another lockservice?): give another --port, "
                         "or 0 for a free one\n",
                         port);
        } else {
            std::fprintf(stderr, "lockservice: cannot listen on 127.0.0.1:%d: %s\n", port,
                         failure.message().c_str());
        }
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", bound);
    std::fflush(stdout);
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    service.stop();
    return 0;
}
