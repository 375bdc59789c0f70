#pragma once
// One lock or gateway seen over Bluetooth LE, the pairing of a peripheral identifier with a lock
// address, and the memory of which peripheral last connected for an address.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Bluetooth/CentralManager.h"

class BleDevice {
  public:
    const platform::bt::PeripheralPtr& peripheral() const { return peripheral_; }
    // Also takes the peripheral's identifier (empty without a peripheral).
    void setPeripheral(platform::bt::PeripheralPtr peripheral);
    const std::string& identifier() const { return identifier_; }

    std::optional<platform::bt::AdvertisementData> advertisementData;

    const std::optional<int>& rssi() const { return rssi_; }
    // Also recomputes `distance`.
    void setRssi(std::optional<int> rssi);
    const std::string& distance() const { return distance_; }

    std::string ipString;
    bool finishInitialized = false;
    std::vector<platform::bt::ServicePtr> discoverServices;
    platform::bt::ServicePtr discoverCharacteristicsService;

    // The service of the main characteristic when one is set, else the stored service.
    platform::bt::ServicePtr mainService() const;
    void setMainService(platform::bt::ServicePtr service);
    platform::bt::CharacteristicPtr mainCharacteristic;

    unsigned autoConnectCount = 0;
    unsigned autoStartNotification = 0;
    std::optional<int> lockType;
    std::optional<int> softVersion;
    std::optional<int> hardwareVersion;
    std::string lock_id;
    long lockStatus = 0;
    // Free values of the binding screens; made empty on first use.
    nlohmann::json& extraInfo();

    // "已安装" for the statuses 1, 2 and 3.
    std::optional<std::string> statusDescription() const;
    // Forgets the main characteristic; the stored service stays.
    void clearServiceAndCharacteristic() { mainCharacteristic.reset(); }
    std::string description() const;

  private:
    platform::bt::PeripheralPtr peripheral_;
    std::string identifier_;
    std::optional<int> rssi_;
    std::string distance_;
    platform::bt::ServicePtr mainService_;
    nlohmann::json extraInfo_;
};
using BleDevicePtr = std::shared_ptr<BleDevice>;

struct BleDeviceIdentifier {
    std::string identifier;
    std::string deviceIpString;
};

// Bluetooth and peripheral identifiers, and per lock address the identifier of the peripheral that
// last connected for it (a plain user preference under the address text).
class BleUUID {
  public:
    static void saveUUID(const std::string& uuid, const std::string& ipString);
    static std::optional<std::string> UUIDForIpString(const std::string& ipString);
    static std::string UUIDForPeripheral(const platform::bt::PeripheralPtr& peripheral);
    static std::string UUIDStringForUUID(const std::string& uuid) {
        return platform::bt::canonicalUUID(uuid);
    }
    static std::string UUIDForUUIDString(const std::string& text) {
        return platform::bt::canonicalUUID(text);
    }
    static std::vector<std::string> UUIDS_SCAN() { return {"0000fff0-0000-1000-8000-00805f9b34fb"}; }
};
