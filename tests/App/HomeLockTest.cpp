// One program at a time on a home: a second copy is refused with the home and the running copy named,
// and a home whose copy ended, however it ended, is free at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "App/HomeLock.h"
#include "tests/support/LockAppTest.h"

namespace {

class HomeLockTest : public testing_support::LockAppTest {
  protected:
    std::filesystem::path shared() const { return home() / "shared home"; }
};

TEST_F(HomeLockTest, ASecondCopyIsRefusedWithTheHomeAndTheRunningCopyNamed) {
    auto first = std::make_unique<HomeLock>(shared());
    ASSERT_TRUE(first->held()) << first->refusal();
    HomeLock second(shared());
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.refusal(),
              "the home " + shared().string() + " is in use by another lockapp (pid " + std::to_string(::getpid()) + ")");
    first.reset();
    EXPECT_TRUE(HomeLock(shared()).held()) << "the home is free once its copy ends";
}

// The kernel drops the lock with the process: no stale file keeps the home after a kill.
TEST_F(HomeLockTest, AHomeLeftByAKilledCopyIsFreeAtOnce) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HomeLock held(shared());
        const char byte = held.held() ? 1 : 0;
        (void)!::write(ready[1], &byte, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(byte, 1) << "the child took the home";
    {
        HomeLock refused(shared());
        EXPECT_FALSE(refused.held());
        EXPECT_NE(refused.refusal().find("(pid " + std::to_string(child) + ")"), std::string::npos)
            << refused.refusal();
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    HomeLock after(shared());
    EXPECT_TRUE(after.held()) << after.refusal();
}

// Something else where the lock file belongs is no copy at work: it is named for what it is, with the
// way out, and the home is left as it was.
TEST_F(HomeLockTest, ALockFileThatIsNoFileIsNamedForWhatItIs) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* named;
    };
    const Case cases[] = {
        {"a folder", [](const auto& file) { std::filesystem::create_directories(file / "kept"); },
         "a folder"},
        {"a named pipe", [](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "a named pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto home = shared() / c.what;
        const auto file = home / HomeLock::kFileName;
        std::filesystem::create_directories(home);
        c.make(file);
        HomeLock lock(home);
        EXPECT_FALSE(lock.held());
        EXPECT_FALSE(lock.inUse());
        EXPECT_EQ(lock.refusal(), "the home " + home.string() + " cannot be held: " + file.string() + " is " +
                                      c.named +
                                      ", not the file lockapp locks: move it away, or give another --home");
        EXPECT_FALSE(std::filesystem::is_regular_file(file)) << "left as it was";
    }
    HomeLock free(shared() / "free");
    EXPECT_TRUE(free.held()) << free.refusal();
    HomeLock second(shared() / "free");
    EXPECT_TRUE(second.inUse());
}

}  // namespace
