// The libraries' log lines in the program: lines of the request log, never the terminal's, where
// libcurl's version line fell between a screen's lines in every session.
#include <gtest/gtest.h>

#include <spdlog/spdlog.h>

#include "Platform/Foundation/LibraryLog.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/LoggedText.h"

namespace {

class LibraryLogTest : public testing_support::LockAppTest {
  protected:
    void TearDown() override {
        platform::library_log::sendTo(nullptr);
        LockAppTest::TearDown();
    }
};

TEST_F(LibraryLogTest, ALibrarysLinesGoToTheRequestLogAndNotTheTerminal) {
    DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
    platform::library_log::sendTo(DDLoggerHelper::librarySink());
    const auto curl = platform::library_log::logger("libcurl");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    curl->info("libcurl {}，TLS 库 {}", "7.88.1", "OpenSSL/3.0.17");
    curl->warn("libcurl 调试文字的说法未知（{}）", "版本早于 7.88");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto logged = testing_support::loggedText();
    EXPECT_NE(logged.find("  libcurl: libcurl 7.88.1，TLS 库 OpenSSL/3.0.17\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("  libcurl: libcurl 调试文字的说法未知（版本早于 7.88）\n"), std::string::npos) << logged;
}

// Outside the program (tests, tools) nothing sends them anywhere else: standard error has them.
TEST_F(LibraryLogTest, UntilSentElsewhereTheyGoToStandardError) {
    testing::internal::CaptureStderr();
    platform::library_log::logger("libcurl")->info("libcurl 7.88.1");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[libcurl] [info] libcurl 7.88.1"), std::string::npos);
}

}  // namespace
