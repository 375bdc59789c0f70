// lockapp --demo as a program of its own (LOCKAPP_PROGRAM), ended by a signal as a person's machine
// ends it: a closed terminal, a kill, Ctrl-C or Ctrl-\ at a script. Its two temporary folders, the home
// with the keychain and the service's database, are removed first, and it ends by that signal.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/LockAppTest.h"

namespace {

namespace fs = std::filesystem;

// What the child wrote on the pipe until the text came, or the pipe ended (or it hung).
std::string readUntil(int output, const std::string& text) {
    std::string read;
    const auto deadline = std::chrono::steady_clock::now() + testing_support::kHangGuard;
    char chunk[4096];
    while (read.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{output, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const auto n = ::read(output, chunk, sizeof chunk);
        if (n <= 0) break;
        read.append(chunk, static_cast<std::size_t>(n));
    }
    return read;
}

std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    return entries;
}

TEST(ProgramSignalsTest, ASignalThatEndsTheDemoRemovesItsTemporaryFoldersFirst) {
    // Ctrl-\'s default ends with a core file, which a test leaves nowhere.
    rlimit core{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &core), 0);
    core.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &core), 0);
    testing_support::TempDir scripts;
    const auto script = scripts.path() / "long.lockapp";
    std::ofstream(script) << "wait 600\n";
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(::strsignal(signal));
        testing_support::TempDir temporary;
        auto environment = testing_support::currentEnvironment();
        std::erase_if(environment, [](const std::string& entry) { return entry.rfind("TMPDIR=", 0) == 0; });
        environment.push_back("TMPDIR=" + temporary.path().string());
        const auto child = testing_support::spawn({LOCKAPP_PROGRAM, "--demo", "--script", script.string()},
                                                  environment, STDOUT_FILENO);
        ASSERT_GT(child.pid, 0);
        // The first screen printed: the console runs, and waits out the script's line.
        const auto printed = readUntil(child.output, "\nscreen ");
        ASSERT_NE(printed.find("\nscreen "), std::string::npos) << printed;
        const auto made = entriesOf(temporary.path());
        EXPECT_EQ(made.size(), 2u);
        bool keychain = false;
        for (const auto& folder : made) keychain |= fs::exists(folder / "Library/Keychain/keychain.json");
        EXPECT_TRUE(keychain);

        const int status = testing_support::stop(child.pid, signal, testing_support::kHangGuard);
        ::close(child.output);
        EXPECT_EQ(testing_support::endOf(status), "signal " + std::to_string(signal));
        EXPECT_TRUE(entriesOf(temporary.path()).empty());
    }
}

}  // namespace
