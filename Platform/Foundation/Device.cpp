/*
 * Answers questions about the device by looking first in the settings, then falling back to what
 * the host reports or to a fixed default. Text values pass through one helper and screen measures
 * through another, which treat unusable settings differently: an empty text means absent, a
 * non-positive number means the default. Only the vendor identifier and the vibration count keep
 * state, in the secure store and the registry.
 */
#include "Platform/Foundation/Device.h"

#include <sys/utsname.h>
#include <unistd.h>

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/Text.h"

namespace platform {

namespace {
// The phone's motor, which outlives the application.
struct Vibrations {
    static constexpr bool kOutlivesApplication = true;
    int count = 0;
};

// A present setting replaces the fallback even when empty, so "device.model" set to an empty text
// yields std::nullopt and not "iPhone". An empty fallback is absent too.
std::optional<std::string> value(const std::string& key, std::optional<std::string> fallback) {
    auto& settings = Settings::shared();
    if (settings.has(key)) fallback = settings.get(key);
    if (fallback && fallback->empty()) return std::nullopt;
    return fallback;
}

double number(const std::string& key, double fallback) {
    auto& settings = Settings::shared();
    if (!settings.has(key)) return fallback;
    const double v = text::doubleValue(settings.get(key));
    // Zero, negative numbers and NaN all fail this test, so callers always get a size above zero
    // as long as their fallback is one.
    return v > 0 ? v : fallback;
}

// The member pointer picks which uname field to copy; its type fixes the array length at 65, which
// must match the platform's utsname.
std::optional<std::string> unameField(char (utsname::*field)[65]) {
    utsname u{};
    if (::uname(&u) != 0) return std::nullopt;
    return std::string(u.*field);
}
}  // namespace

std::optional<std::string> Device::name() {
    char host[256] = {};
    std::optional<std::string> fallback;
    // Leaving out the last byte keeps the zero there, so the text ends even if the host name fills
    // the buffer.
    if (::gethostname(host, sizeof host - 1) == 0) fallback = host;
    return value("device.name", fallback);
}

std::optional<std::string> Device::model() {
    return value("device.model", "iPhone");
}
std::optional<std::string> Device::localizedModel() {
    return value("device.localizedModel", "iPhone");
}
std::optional<std::string> Device::systemName() {
    return value("device.systemName", unameField(&utsname::sysname));
}
std::optional<std::string> Device::systemVersion() {
    return value("device.systemVersion", unameField(&utsname::release));
}

std::optional<std::string> Device::machine() {
    return value("device.machine", unameField(&utsname::machine));
}

std::string Device::identifierForVendor() {
    // An empty setting counts as none here, so this goes on to the stored identifier and never
    // reports an absent one.
    if (auto set = value("device.identifierForVendor", std::nullopt)) return *set;
    auto& store = SecureStore::shared();
    constexpr const char* kKey = "identifierForVendor";
    if (auto kept = store.get(kKey)) return *kept;
    auto made = Random::uuid();
    // Stored before it is returned, so later calls find it above instead of making another.
    store.set(kKey, made);
    return made;
}

std::optional<std::string> Device::carrierName() {
    return value("device.carrier", std::nullopt);
}
std::optional<std::string> Device::radioAccessTechnology() {
    return value("device.radioAccessTechnology", std::nullopt);
}

double Device::screenWidth() {
    return number("device.screenWidth", 375);
}
double Device::screenHeight() {
    return number("device.screenHeight", 667);
}
double Device::screenScale() {
    return number("device.screenScale", 2);
}

void Device::vibrate() {
    ++Registry::shared<Vibrations>()->count;
}
int Device::vibrationCount() {
    return Registry::shared<Vibrations>()->count;
}

}  // namespace platform
