// Peak resident memory of `lockapp --demo` running an end-to-end script, as the kernel counts it for
// the finished child (ru_maxrss). One run per benchmark iteration; the counter is in KiB.
// LOCKAPP_MEMORY_SCRIPT names another script.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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

}  // namespace
