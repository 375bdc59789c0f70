/*
 * Keeps a device's dependent values in step with their sources, the identifier with the peripheral
 * and the distance text with the signal strength, and lets the main characteristic decide the main
 * service. BleUUID keeps one peripheral identifier per lock address in the user preferences, so a
 * later save replaces the earlier one.
 */
#include "Classes/Ble/BleDevice.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Platform/Foundation/Preferences.h"

void BleDevice::setPeripheral(platform::bt::PeripheralPtr peripheral) {
    peripheral_ = std::move(peripheral);
    identifier_ = peripheral_ ? peripheral_->identifier() : std::string();
}

void BleDevice::setRssi(std::optional<int> rssi) {
    rssi_ = rssi;
    // 10^((|rssi| - 49) / 40), with the exponent in single precision.
    const float exponent = (static_cast<float>(std::abs(rssi.value_or(0))) - 49.0f) / 40.0f;
    char text[32];
    // At -69 the exponent is 20 / 40 = 0.5, which gives 3.16 and the text "3.2". A missing rssi
    // counts as 0 and gives "0.1", so the text alone does not show that there was no reading.
    std::snprintf(text, sizeof text, "%.1f", std::pow(10.0, static_cast<double>(exponent)));
    distance_ = text;
}

platform::bt::ServicePtr BleDevice::mainService() const {
    if (mainCharacteristic) return mainCharacteristic->service();
    return mainService_;
}

void BleDevice::setMainService(platform::bt::ServicePtr service) {
    // While a main characteristic is set, the argument is ignored and the characteristic's own
    // service is stored, which remains after the characteristic is cleared.
    mainService_ = mainCharacteristic ? mainCharacteristic->service() : std::move(service);
}

nlohmann::json& BleDevice::extraInfo() {
    // Any other kind of value, such as the initial null, is replaced, so callers always get an
    // object.
    if (!extraInfo_.is_object()) extraInfo_ = nlohmann::json::object();
    return extraInfo_;
}

std::optional<std::string> BleDevice::statusDescription() const {
    if (lockStatus >= 1 && lockStatus <= 3) return std::string("已安装");
    return std::nullopt;
}

std::string BleDevice::description() const {
    auto number = [](const std::optional<int>& v) { return v ? std::to_string(*v) : std::string("(null)"); };
    return "perihperal: " + (peripheral_ ? peripheral_->identifier() : std::string("(null)")) +
           " ipstring: " + ipString + " rssi:" + number(rssi_) + ", " + number(lockType) + " " +
           number(softVersion) + " " + number(hardwareVersion);
}

void BleUUID::saveUUID(const std::string& uuid, const std::string& ipString) {
    if (ipString.empty()) return;
    platform::Preferences::standard().setObject(ipString, uuid);
}

std::optional<std::string> BleUUID::UUIDForIpString(const std::string& ipString) {
    if (ipString.empty()) return std::nullopt;
    auto stored = platform::Preferences::standard().stringForKey(ipString);
    // An empty stored identifier counts as none.
    if (!stored || stored->empty()) return std::nullopt;
    return stored;
}

std::string BleUUID::UUIDForPeripheral(const platform::bt::PeripheralPtr& peripheral) {
    return peripheral ? peripheral->identifier() : std::string();
}
