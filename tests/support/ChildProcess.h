#pragma once
// Programs a test or a test driver runs as processes of their own: started with an environment of
// the caller's choice and, when asked, one output stream on a pipe; waited for within a time limit,
// past which they are killed, so that no run outlives its test.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// This process's environment as it stands now ("NAME=value" each).
inline std::vector<std::string> currentEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    return env;
}

// A started program: its id (-1 when it could not start) and the reading end of the pipe its output
// stream goes to (-1 when none was asked for).
struct Child {
    pid_t pid = -1;
    int output = -1;
};

// Starts `args` (the first is the program's path) with `env`; with `stream` (STDOUT_FILENO or
// STDERR_FILENO) given, that stream goes to a pipe whose reading end the caller closes.
inline Child spawn(std::vector<std::string> args, std::vector<std::string> env = currentEnvironment(),
                   int stream = -1) {
    int fds[2] = {-1, -1};
    if (stream >= 0 && ::pipe(fds) != 0) return {};
    // Made before the fork: the child of a process with threads may only exec.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (stream >= 0) {
            ::dup2(fds[1], stream);
            ::close(fds[0]);
            ::close(fds[1]);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (stream >= 0) ::close(fds[1]);
    if (pid < 0) {
        if (stream >= 0) ::close(fds[0]);
        return {};
    }
    return {pid, stream >= 0 ? fds[0] : -1};
}

// Waits for `pid` to end, killing it (SIGKILL) once `limit` has passed: its wait status.
inline int waitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

// Asks `pid` to end with `signal`, then waits for it as waitFor does: its wait status.
inline int stop(pid_t pid, int signal, std::chrono::milliseconds limit) {
    ::kill(pid, signal);
    return waitFor(pid, limit);
}

// How a child ended, as a test reads it: "exit 0", "exit 1", "signal 6".
inline std::string endOf(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}  // namespace testing_support
