// Peak resident memory of `lockapp`, as the kernel counts it for the finished child (ru_maxrss): with
// --demo running an end-to-end script (LOCKAPP_MEMORY_SCRIPT names another), and on its first screen
// after its first request, the service unreachable. One run per benchmark iteration; counters in KiB.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs the program with its output discarded; the child's peak resident set in KiB, or -1.
long runAndMeasure(const std::vector<std::string>& argv) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

void BM_LockappDemoScript(benchmark::State& state) {
    const char* chosen = std::getenv("LOCKAPP_MEMORY_SCRIPT");
    const std::string script = chosen ? chosen : LOCKAPP_MEMORY_SCRIPT;
    const auto home = std::filesystem::temp_directory_path() / "lockapp-bench-memory";
    long peak = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(home);
        peak = runAndMeasure({LOCKAPP_PROGRAM, "--demo", "--home", home.string(), "--script", script});
        if (peak < 0) {
            state.SkipWithError("lockapp did not finish the script");
            break;
        }
    }
    std::filesystem::remove_all(home);
    state.counters["peak_rss_KiB"] = static_cast<double>(peak);
}
BENCHMARK(BM_LockappDemoScript)->Iterations(1)->Unit(benchmark::kMillisecond);

// A loopback port that nothing listens on: one the system just gave out and took back.
int closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// The login screen after the start-up's version request has failed: no emulator, the service URL on
// a closed loopback port, three seconds on the first screen. The goal is 24 MiB (24576 KiB).
void BM_LockappFirstScreenServiceUnreachable(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "lockapp-bench-first-screen";
    const auto home = folder / "home";
    const auto script = folder / "first-screen.lockapp";
    const int port = closedLoopbackPort();
    if (port < 0) return state.SkipWithError("no loopback port");
    long peak = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::ofstream(script) << "wait 3\nquit\n";
        peak = runAndMeasure({LOCKAPP_PROGRAM, "--home", home.string(), "--base-url",
                              "http://127.0.0.1:" + std::to_string(port) + "/", "--script", script.string()});
        if (peak < 0) {
            state.SkipWithError("lockapp did not finish the script");
            break;
        }
    }
    std::filesystem::remove_all(folder);
    state.counters["peak_rss_KiB"] = static_cast<double>(peak);
}
BENCHMARK(BM_LockappFirstScreenServiceUnreachable)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
