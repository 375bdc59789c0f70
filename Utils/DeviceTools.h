#pragma once
// Device and application information (the feedback screen sends it), device identifiers, the screen
// size in pixels, the carrier, the radio technology and vibration.

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

class DeviceTools {
  public:
    // Texts under "deviceToolsName", "deviceToolsModel", "deviceToolsType", "deviceToolsSystemName",
    // "deviceToolsSystemVersion", "deviceToolsAppVersion" (the build number, "CFBundleVersion") and
    // "deviceToolsAppBuildVersion" (the short version); a key is left out when the device gives no value.
    static nlohmann::json deviceInfo();
    // The vendor identifier of the device.
    static std::string deviceIdentifier();
    // A random UUID text made once and kept in the preference "UUID".
    static std::string createUUID();
    // Width and height of the main screen in pixels.
    static std::pair<double, double> screenPixelSize();
    // The carrier's name and the radio access technology; "(null)" when there is none.
    static std::string deviceCarrier();
    static std::string deviceConnectType();
    // Vibrates the phone.
    static void deviceShake();
};
