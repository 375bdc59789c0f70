#pragma once
// The base fixture of every test: a fresh registry, a fresh temporary home and the virtual clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/support/HangGuard.h"

namespace testing_support {

class LockAppTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    platform::RunLoop& loop() { return platform::RunLoop::main(); }
    platform::VirtualClock& clock() { return *clock_; }
    const std::filesystem::path& home() const { return home_; }
    // Runs the loop until the condition holds or `timeout` virtual seconds pass.
    bool runUntil(const std::function<bool()>& condition, double timeout = 60) {
        return loop().runUntil(condition, timeout);
    }
    void runFor(double seconds) { loop().runFor(seconds); }

  private:
    std::filesystem::path home_;
    std::shared_ptr<platform::VirtualClock> clock_;
};

// The checkout's root. Only the support library's unit spells the path, so the test programs compile
// alike in every checkout and a fresh clone finds them in the compiler cache.
std::filesystem::path sourceDir();

// A fresh temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace testing_support
