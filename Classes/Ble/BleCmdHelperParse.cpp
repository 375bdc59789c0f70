// The reply parsers of BleCmdHelper.
#include "Classes/Ble/BleCmdHelper.h"
#include "Protocol/BleCmd.h"
#include "Protocol/BleDebugLog.h"

int BleCmdHelper::parseProtocolForLockType(std::optional<int> lock_type) {
    return ble_reply_protocol(lock_type);
}

std::shared_ptr<BleCmdAck> BleCmdHelper::parseData(std::span<const std::uint8_t> data,
                                                   std::optional<int> lock_type,
                                                   const BleLinkExchange& link) {
    return ble_reply_parse(data, ble_reply_protocol(lock_type), link);
}

// A fresh exchange state is passed in, so values agreed on a live link have no part in this parse.
std::shared_ptr<BleCmdAck> BleCmdHelper::parseBleData(std::span<const std::uint8_t> data) {
    return ble_reply_parse(data, kBleProtocolPacket, BleLinkExchange{});
}

std::shared_ptr<BleCmdAck> BleCmdHelper::parseF1Data(std::span<const std::uint8_t> data,
                                                     const BleLinkExchange& link) {
    return ble_reply_parse(data, kBleProtocolSecure, link);
}

// Tests presence only; whether the bytes form a whole reply is left to parseData.
bool BleCmdHelper::validateResponseData(const std::optional<BleBytes>& data) {
    return data && !data->empty();
}

// Gives false for a null error too, so the result alone does not show that something failed. The
// debug line, written only when an error is present, is what tells the two cases apart.
bool BleCmdHelper::validateResponseData(const platform::ErrorPtr& error) {
    if (error) BleDebugLog("response error %d", error->code);
    return false;
}
