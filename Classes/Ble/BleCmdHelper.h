#pragma once
// The command front of the lock link. This part holds the reply parsers: received bytes become a
// BleCmdAck by the lock's type (within 0x03: bare packet; any other type: envelope frame).
// The parsers are pure and cheap, so the transport may ask after every received piece whether the
// gathered bytes form a whole reply. The link's exchange state is passed in: enciphered replies of a
// lock of type 16 are deciphered with that link's shared value only.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "Classes/Ble/BleCmdAck.h"
#include "Classes/Ble/BleLinkCipher.h"
#include "Platform/Foundation/Error.h"

class BleCmdHelper {
  public:
    BleCmdHelper() = delete;

    // Protocol for a lock type: 1 within 0x03 (an absent type counts as 0), else 16.
    static int parseProtocolForLockType(std::optional<int> lock_type);

    // Nothing for empty, incomplete or damaged bytes.
    static std::shared_ptr<BleCmdAck> parseData(std::span<const std::uint8_t> data,
                                                std::optional<int> lock_type, const BleLinkExchange& link);
    // As parseData with protocol 1 whatever the lock type.
    static std::shared_ptr<BleCmdAck> parseBleData(std::span<const std::uint8_t> data);
    // As parseData with protocol 16 whatever the lock type.
    static std::shared_ptr<BleCmdAck> parseF1Data(std::span<const std::uint8_t> data,
                                                  const BleLinkExchange& link);
    // True for a non-empty byte buffer; false for nothing, an empty buffer or an error (with a debug line).
    static bool validateResponseData(const std::optional<BleBytes>& data);
    static bool validateResponseData(const platform::ErrorPtr& error);
};
