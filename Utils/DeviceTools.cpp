/*
 * Gathers facts about the device and the app from the platform layer and passes them on in the
 * form callers want. createUUID alone stores something, in the preferences; the other methods ask
 * the platform again on each call.
 */
#include "Utils/DeviceTools.h"

#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Random.h"

using platform::Device;

namespace {
// An empty text counts as no value, so a reader of the result finds either real text or no key.
void put(nlohmann::json& info, const char* key, const std::optional<std::string>& value) {
    if (value && !value->empty()) info[key] = *value;
}
}  // namespace

nlohmann::json DeviceTools::deviceInfo() {
    auto info = nlohmann::json::object();
    put(info, "deviceToolsName", Device::name());
    put(info, "deviceToolsModel", Device::model());
    put(info, "deviceToolsType", Device::localizedModel());
    put(info, "deviceToolsSystemName", Device::systemName());
    put(info, "deviceToolsSystemVersion", Device::systemVersion());
    put(info, "deviceToolsAppVersion", platform::Bundle::infoValue("CFBundleVersion"));
    put(info, "deviceToolsAppBuildVersion", platform::Bundle::infoValue("CFBundleShortVersionString"));
    return info;
}

std::string DeviceTools::deviceIdentifier() {
    return Device::identifierForVendor();
}

std::string DeviceTools::createUUID() {
    auto& prefs = platform::Preferences::standard();
    constexpr const char* kKey = "UUID";
    if (auto kept = prefs.stringForKey(kKey)) return *kept;
    prefs.setObject(kKey, platform::Random::uuid());
    // Reads the new value back, so the caller gets what the preferences now hold, or an empty text
    // when they hold nothing.
    return prefs.stringForKey(kKey).value_or("");
}

std::pair<double, double> DeviceTools::screenPixelSize() {
    const double scale = Device::screenScale();
    // The scale is pixels per point: a width of 390 at scale 3 gives 1170.
    return {Device::screenWidth() * scale, Device::screenHeight() * scale};
}

std::string DeviceTools::deviceCarrier() {
    return Device::carrierName().value_or("(null)");
}
std::string DeviceTools::deviceConnectType() {
    return Device::radioAccessTechnology().value_or("(null)");
}

void DeviceTools::deviceShake() {
    Device::vibrate();
}
