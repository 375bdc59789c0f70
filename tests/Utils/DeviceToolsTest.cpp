/*
 * Checks what the app reports about its device and how long its identifiers last. Settings are
 * written first to play the device, then the getters are read back. One identifier is kept in the
 * preferences, while the other is also held in a store file under the private folder and so
 * outlives them.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Preferences.h"
#include "Utils/DeviceTools.h"
#include "Utils/SvUDIDTools.h"
#include "tests/support/LockAppTest.h"

using platform::Settings;

class DeviceToolsTest : public testing_support::LockAppTest {};

TEST_F(DeviceToolsTest, DeviceInfoLeavesOutWhatTheDeviceDoesNotGive) {
    auto& settings = Settings::shared();
    settings.set("device.name", "张三的 iPhone");
    // Empty text counts as not given: the key is expected to be absent below, not present with an
    // empty value.
    settings.set("device.localizedModel", "");
    settings.set("bundleVersion", "42");
    settings.set("bundleShortVersion", "2.3.1");
    const auto info = DeviceTools::deviceInfo();
    EXPECT_EQ(info["deviceToolsName"], "张三的 iPhone");
    EXPECT_EQ(info["deviceToolsModel"], "iPhone");
    EXPECT_FALSE(info.contains("deviceToolsType"));
    EXPECT_TRUE(info.contains("deviceToolsSystemName"));
    EXPECT_EQ(info["deviceToolsAppVersion"], "42");  // the build number
    EXPECT_EQ(info["deviceToolsAppBuildVersion"], "2.3.1");
}

TEST_F(DeviceToolsTest, CreateUUIDIsKeptInThePreferences) {
    const auto first = DeviceTools::createUUID();
    // The text form of a UUID: 32 hex digits and 4 hyphens.
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(DeviceTools::createUUID(), first);
    EXPECT_EQ(platform::Preferences::standard().stringForKey("UUID"), first);
}

TEST_F(DeviceToolsTest, UDIDIsMadeOnceAndSurvivesWipedPreferences) {
    const auto udid = SvUDIDTools::UDID();
    EXPECT_EQ(udid.size(), 36u);
    // A UDID kept only in the preferences would come back different after this.
    platform::Preferences::standard().removeAll();
    EXPECT_EQ(SvUDIDTools::UDID(), udid);
    // Read back from the file, as the next launch would.
    EXPECT_EQ(platform::SecureStore(platform::Paths::privateDir() / "keychain.json").get("UDID"), udid);
}

TEST_F(DeviceToolsTest, ScreenCarrierAndVibration) {
    EXPECT_EQ(DeviceTools::screenPixelSize(), (std::pair<double, double>{750, 1334}));
    // Has to run before the carrier is set below; with none given the result is this literal text,
    // not an empty one.
    EXPECT_EQ(DeviceTools::deviceCarrier(), "(null)");
    Settings::shared().set("device.carrier", "中国移动");
    Settings::shared().set("device.radioAccessTechnology", "CTRadioAccessTechnologyLTE");
    EXPECT_EQ(DeviceTools::deviceCarrier(), "中国移动");
    EXPECT_EQ(DeviceTools::deviceConnectType(), "CTRadioAccessTechnologyLTE");
    DeviceTools::deviceShake();
    EXPECT_EQ(platform::Device::vibrationCount(), 1);
    EXPECT_EQ(DeviceTools::deviceIdentifier(), DeviceTools::deviceIdentifier());
}
