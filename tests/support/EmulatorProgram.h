#pragma once
// The emulator as a program of its own (`lockservice`, whose path the including test program defines
// as LOCKSERVICE_PROGRAM): started on a free loopback port for the length of a test, or run to its
// end with what it wrote on standard error.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/Foundation/URLSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LockAppTest.h"

namespace testing_support {

// One account, 13800000000 (user 7), whose password needs escaping in a form.
inline const nlohmann::json kProgramSeed = {{"users",
                                             {{{"user_id", "7"},
                                               {"account", "13800000000"},
                                               {"mobile", "13800000000"},
                                               {"password", "门锁 pass&word=1+1"},
                                               {"name", "小王"},
                                               {"role_code", "20"}}}}};

// This environment, but that a sanitizer's report in the child ends it with an abort (signal 6),
// which no exit status a test expects can be mistaken for.
inline std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    for (auto& entry : currentEnvironment()) {
        if (entry.rfind("ASAN_OPTIONS=", 0) != 0 && entry.rfind("UBSAN_OPTIONS=", 0) != 0)
            env.push_back(std::move(entry));
    }
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* given = std::getenv(name);
        env.push_back(std::string(name) + "=" + (given ? std::string(given) + ":" : "") + "abort_on_error=1");
    }
    return env;
}

// Starts the `lockservice` program with `args`, its standard output or error (`stream`) on a pipe;
// under the command `under` when one is given (setpriv, to run as another user).
inline Child spawnProgram(std::vector<std::string> args, int stream,
                          const std::vector<std::string>& under = {}) {
    args.insert(args.begin(), LOCKSERVICE_PROGRAM);
    args.insert(args.begin(), under.begin(), under.end());
    return spawn(std::move(args), childEnvironment(), stream);
}

// The command that runs a program as the user nobody when this process is root, whom no file's mode
// stops; none otherwise.
inline std::vector<std::string> asOrdinaryUser() {
    if (::geteuid() != 0) return {};
    return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

// The `lockservice` program on a free loopback port, for the length of a test. Asked to stop, it
// must end by itself with status 0: a crash, or a sanitizer's report (its own exit status or an
// abort), fails the test.
class EmulatorProcess {
  public:
    EmulatorProcess(const std::filesystem::path& seed, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--port", "0", "--seed", seed.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto [pid, output] = spawnProgram(args, STDOUT_FILENO);
        pid_ = pid;
        if (pid_ <= 0) return;
        // "listening on 127.0.0.1:PORT", once it has read its seed.
        std::string line;
        pollfd p{output, POLLIN, 0};
        char c;
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kHangGuard).count())) > 0 &&
               ::read(output, &c, 1) == 1) {
            line.push_back(c);
        }
        ::close(output);
        auto colon = line.rfind(':');
        if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
    }
    ~EmulatorProcess() {
        if (pid_ <= 0) return;
        // Closing curl's kept-alive connections first lets the server stop at once.
        platform::URLSession::shared().setTransport(nullptr);
        // Killed past the limit, which fails the test rather than leave it hanging.
        const int status = stop(pid_, SIGTERM, kHangGuard);
        EXPECT_EQ(endOf(status), "exit 0") << "the lockservice program ended abnormally";
    }
    int port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// A run of the `lockservice` program (under `under`, as spawnProgram) that should end by itself: its exit
// code (128 + the signal when a signal ended it; killed past the hang guard) and what it wrote on standard
// error.
struct ProgramRun {
    int status = -1;
    std::string errors;
};
inline ProgramRun runProgram(const std::vector<std::string>& args, const std::vector<std::string>& under = {}) {
    ProgramRun run;
    const auto [pid, errors] = spawnProgram(args, STDERR_FILENO, under);
    if (pid <= 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    pollfd p{errors, POLLIN, 0};
    char buffer[512];
    while (std::chrono::steady_clock::now() < deadline && ::poll(&p, 1, 100) >= 0) {
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        const auto n = ::read(errors, buffer, sizeof buffer);
        if (n <= 0) break;
        run.errors.append(buffer, static_cast<size_t>(n));
    }
    ::close(errors);
    // Its output closes just before it ends: what is left of the limit lets it be gone.
    const int status = waitFor(pid, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now()));
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace testing_support
