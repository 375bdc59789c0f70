#pragma once
// Values of the Bluetooth LE central layer: adapter and peripheral states, UUID texts,
// advertisement data and the platform's error codes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Bytes.h"
#include "Platform/Foundation/Error.h"

namespace platform::bt {

// The adapter's state, numbered as the phone numbered it.
enum class ManagerState : int {
    Unknown = 0,
    Resetting = 1,
    Unsupported = 2,
    Unauthorized = 3,
    PoweredOff = 4,
    PoweredOn = 5,
};

enum class PeripheralState : int {
    Disconnected = 0,
    Connecting = 1,
    Connected = 2,
    Disconnecting = 3,
};

enum class WriteType { WithResponse, WithoutResponse };

// Characteristic properties (bit values of the attribute protocol).
enum CharacteristicProperty : std::uint32_t {
    PropertyRead = 0x02,
    PropertyWriteWithoutResponse = 0x04,
    PropertyWrite = 0x08,
    PropertyNotify = 0x10,
    PropertyIndicate = 0x20,
};

// A Bluetooth UUID in its canonical text: upper case; 16- and 32-bit UUIDs of the Bluetooth base
// UUID shortened to their 4 or 8 hexadecimal digits ("6958", "FFF0").
std::string canonicalUUID(const std::string& text);
inline bool sameUUID(const std::string& a, const std::string& b) {
    return canonicalUUID(a) == canonicalUUID(b);
}

// What one advertisement packet carried.
struct AdvertisementData {
    std::string localName;
    std::vector<std::string> serviceUUIDs;  // in the order advertised
    std::optional<Bytes> manufacturerData;  // from the company identifier's position on
    bool connectable = true;
};

// Error domains and codes of the central layer (the phone's values, which the lock link tests).
inline constexpr const char* kErrorDomain = "CBErrorDomain";
inline constexpr const char* kATTErrorDomain = "CBATTErrorDomain";
enum ErrorCode : int {
    ErrorUnknown = 0,
    ErrorConnectionTimeout = 6,       // the link was lost (supervision time-out, out of range)
    ErrorPeripheralDisconnected = 7,  // the peripheral ended the link
    ErrorConnectionFailed = 10,
};
enum ATTErrorCode : int {
    ATTErrorWriteNotPermitted = 3,
    ATTErrorAttributeNotFound = 10,
    ATTErrorUnlikelyError = 14,
};
ErrorPtr makeCentralError(int code);
ErrorPtr makeATTError(int code);

}  // namespace platform::bt
