/*
 * Checks when the Bluetooth debug log writes, how a line looks and that reply data stays out of
 * it. The switch is a pair of process-wide settings, bleDebugLog and bundleIdentifier, which each
 * test sets before it calls the logger.
 */
#include <gtest/gtest.h>

#include <regex>

#include "Platform/Foundation/Environment.h"
#include "Protocol/BleCmdAck.h"
#include "Protocol/BleDebugLog.h"
#include "tests/support/LockAppTest.h"

namespace {

class BleDebugLogTest : public testing_support::LockAppTest {
  protected:
    // Runs after a failed assertion too, so that these shared settings do not reach the next test.
    void TearDown() override {
        platform::Settings::shared().remove("bleDebugLog");
        platform::Settings::shared().remove("bundleIdentifier");
        LockAppTest::TearDown();
    }
};

TEST_F(BleDebugLogTest, OffUnlessAskedAndNeverInProduction) {
    platform::Settings::shared().remove("bleDebugLog");
    platform::Settings::shared().set("bundleIdentifier", "cn.quorvex.locker.dev");
    EXPECT_FALSE(ble_debug::enabled());
    platform::Settings::shared().set("bleDebugLog", "1");
    EXPECT_TRUE(ble_debug::enabled());
    // The flag is still set here, so the production identifier overrides it, and enabled() has to
    // look at the settings on each call.
    platform::Settings::shared().set("bundleIdentifier", platform::Bundle::kProductionIdentifier);
    EXPECT_FALSE(ble_debug::enabled());
}

TEST_F(BleDebugLogTest, LineFormat) {
    const std::string line = ble_debug::formatLine("获取密钥");
    EXPECT_TRUE(
        std::regex_match(line, std::regex(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} BLE\]: .*)")))
        << line;
    // The pattern ends in .* and accepts other text too, so the message is checked separately.
    EXPECT_NE(line.find("]: 获取密钥"), std::string::npos);
}

TEST_F(BleDebugLogTest, ReplyWithoutTypedFormIsNamedByCodeOnly) {
    platform::Settings::shared().set("bundleIdentifier", "cn.quorvex.locker.dev");
    platform::Settings::shared().set("bleDebugLog", "1");
    BleCmdAck ack;
    ack.setCmdType(0x200E);
    ack.setExtra({0xDE, 0xAD});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ack.handleResponseCMD());
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("BLE]: 200e ACK format error!"), std::string::npos) << out;
    // Looks for the payload byte DE in lower case, as the code 200e is printed; log wording that
    // contained "de" would fail here too.
    EXPECT_EQ(out.find("de"), std::string::npos);

    platform::Settings::shared().remove("bleDebugLog");
    testing::internal::CaptureStderr();
    ack.handleResponseCMD();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
