#pragma once
// What the application may learn of the device it runs on. Every value is a setting ("device.name",
// "device.model", ...) with the machine's own value or a phone-like default; a setting with an empty
// value means the device gives none (the value is absent).

#include <optional>
#include <string>

namespace platform {

class Device {
  public:
    // The name the user gave the device (default: the host name).
    static std::optional<std::string> name();
    // "iPhone" unless set.
    static std::optional<std::string> model();
    static std::optional<std::string> localizedModel();
    // The operating system's name and version (default: the kernel's, from uname).
    static std::optional<std::string> systemName();
    static std::optional<std::string> systemVersion();
    // The hardware's machine name, as "iPhone7,2" on a phone ("device.machine"; default: the
    // host's, from uname).
    static std::optional<std::string> machine();
    // The vendor identifier: the setting, else a random UUID made once and kept in the secure store.
    static std::string identifierForVendor();
    // The cellular carrier's name and the radio access technology; absent unless set.
    static std::optional<std::string> carrierName();
    static std::optional<std::string> radioAccessTechnology();
    // The main screen in points, and its scale (points to pixels).
    static double screenWidth();
    static double screenHeight();
    static double screenScale();
    // Vibrates (there is no motor here: the count is kept for whoever wants to know).
    static void vibrate();
    static int vibrationCount();
};

}  // namespace platform
