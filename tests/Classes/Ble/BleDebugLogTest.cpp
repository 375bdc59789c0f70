/*
 * Checks when the BLE debug log is on and how one of its lines is laid out. The fixture removes
 * the two settings the first test changes, so that no later test inherits them.
 */
#include <gtest/gtest.h>

#include <regex>

#include "Classes/Ble/BleDebugLog.h"
#include "Platform/Foundation/Environment.h"
#include "tests/support/LockAppTest.h"

namespace {

class BleDebugLogTest : public testing_support::LockAppTest {
  protected:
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
    // The switch is still "1" here, so only the identifier can turn the log off.
    platform::Settings::shared().set("bundleIdentifier", platform::Bundle::kProductionIdentifier);
    EXPECT_FALSE(ble_debug::enabled());
}

TEST_F(BleDebugLogTest, LineFormat) {
    const std::string line = ble_debug::formatLine("获取密钥");
    EXPECT_TRUE(
        std::regex_match(line, std::regex(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} BLE\]: .*)")))
        << line;
    // The pattern's tail takes any text; this search shows that the message itself follows the
    // prefix.
    EXPECT_NE(line.find("]: 获取密钥"), std::string::npos);
}

}  // namespace
