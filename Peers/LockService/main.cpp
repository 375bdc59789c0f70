// lockservice: the lock service emulator on a loopback port. Prints "listening on 127.0.0.1:PORT"
// once it accepts requests. Behind a TLS front, --public-url gives the address clients reach it by,
// which the links it hands out (head images, firmware downloads) start with.

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>

#include "Peers/LockService/LockService.h"

namespace {
// A signal handler may portably write little besides a volatile sig_atomic_t, so the handlers only
// set this flag, and main's closing loop polls it to do the actual stopping.
volatile std::sig_atomic_t stopRequested = 0;
// A mistake in what the program was given: an option, the seed or the database.
constexpr int kUsageError = 2;
// Comes to 315360000 seconds, the upper bound that the option's help and its error message spell
// out; the three must change together.
constexpr double kLongestTokenLifetime = 10 * 365 * 24 * 3600.0;
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Emulator of the lock service's HTTP API (loopback only)"};
    int port = 0;
    std::string seed;
    lockservice::Options options;
    bool expired = false;
    std::string publicURL;
    app.add_option("-p,--port", port,
                   "Loopback port, 0 to 65535 (default 0: a free one, printed at the start)")
        ->check(CLI::Validator(
            [](const std::string& value) -> std::string {
                // Five digits at most keeps std::stoi below from overflowing and throwing. "65536"
                // passes this test and fails the range, while "+80", "80 " and an empty text fail
                // here.
                const bool digits = !value.empty() && value.size() <= 5 &&
                                    value.find_first_not_of("0123456789") == std::string::npos;
                if (digits && std::stoi(value) <= 65535) return {};
                return value + " is not a port number: give one from 0 to 65535, or 0 for a free one";
            },
            "PORT"));
    app.add_option("-s,--seed", seed,
                   "JSON file with the accounts to start with (docs/SEED.md; default: none, an empty "
                   "service); on a database that took it before, only what was added to it or changed in "
                   "it since is applied");
    app.add_option("-d,--database", options.database, "SQLite file of the state (default: in memory)");
    app.add_option("--token-lifetime", options.tokenLifetime,
                   "Seconds a session token stays valid, 1 to 315360000 (ten years; default 604800, a week)")
        ->check(CLI::Validator(
            [](const std::string& value) -> std::string {
                // Past the range an expiry would overflow, and below it every sign-in ends at once.
                char* end = nullptr;
                // strtod stops at the first character it can't use, so "60x" leaves end on the "x"
                // and is refused. "nan" is read whole but fails both comparisons.
                const double seconds = std::strtod(value.c_str(), &end);
                if (!value.empty() && *end == '\0' && seconds >= 1 && seconds <= kLongestTokenLifetime)
                    return {};
                return value +
                       " is not a lifetime: give seconds from 1 to 315360000 (ten years), or "
                       "--issue-expired-tokens for tokens that have expired already";
            },
            "SECONDS"));
    app.add_flag("--issue-expired-tokens", expired, "Tests: every token issued has expired already");
    app.add_flag("--issue-expired-commands", options.issueExpiredCommands,
                 "Tests: every open-door command's window has passed already");
    app.add_flag("-v,--verbose", options.verbose, "One line per request (never its body)");
    app.add_option("--public-url", publicURL,
                   "The base URL clients reach the service by (behind a TLS front), ending with /: the "
                   "links it hands out (head images, firmware downloads) start with it (default: its own "
                   "loopback address)")
        ->check(CLI::Validator(
            [](const std::string& url) -> std::string {
                const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
                if (web && url.size() > 8 && url.back() == '/') return {};
                return "must be an http:// or https:// URL ending with /";
            },
            "URL"));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and its like end well; every other mistake on the command line is a usage error.
        return app.exit(e) == 0 ? 0 : kUsageError;
    }
    // Set after parsing, so the flag wins over any --token-lifetime, and set directly because that
    // option's validator refuses 0.
    if (expired) options.tokenLifetime = 0;

    // Declared outside the try so that the service outlives it; the catch covers a database
    // failure while the service is constructed.
    std::unique_ptr<lockservice::LockService> made;
    try {
        made = std::make_unique<lockservice::LockService>(options);
    } catch (const lockservice::DatabaseError& error) {
        std::fprintf(
            stderr,
            "lockservice: cannot keep the state in the database %s\n"
            "lockservice: give --database a file in a folder the emulator may write in, or leave it out "
            "to keep the state in memory\n",
            error.what());
        return kUsageError;
    }
    auto& service = *made;
    try {
        // The seed goes in before the port opens, so no client meets a service without its
        // accounts.
        if (!seed.empty()) service.seedFile(seed);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lockservice: seed file %s: %s\n", seed.c_str(), error.what());
        return kUsageError;
    }
    // Installed before the service listens: a signal that comes during the start is remembered,
    // and the loop below then ends at its first test.
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::error_code failure;
    // The returned port matters when 0 was asked for, since it is the one printed; a negative
    // value means failure holds the reason.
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
        // Status 1 sets a port that can't be opened apart from status 2, which stands for options,
        // seed and database.
        return 1;
    }
    // Done before the line below is printed, so a client that waits for that line gets links with
    // the public base.
    if (!publicURL.empty()) service.setLinkBaseURL(publicURL);
    std::printf("listening on 127.0.0.1:%d\n", bound);
    // Output to a pipe is buffered in full, so without the flush a parent process waiting for this
    // line would not see it.
    std::fflush(stdout);
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Reached some 50 ms at most after a signal, the length of one sleep.
    service.stop();
    return 0;
}
