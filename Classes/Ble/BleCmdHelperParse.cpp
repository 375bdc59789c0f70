// The reply parsers of BleCmdHelper.
#include "Classes/Ble/BleCmd.h"
#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleDebugLog.h"

namespace {
std::shared_ptr<BleCmdAck> parseWith(std::span<const std::uint8_t> data, int protocol,
                                     const BleLinkExchange& link) {
    if (data.empty()) return nullptr;
    // The parsers read the bytes and never change them, so no copy is needed.
    return CN_Quorvex_Locker_Ble_BleCmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_parseCmd(
        data.data(), data.size(), protocol, link);
}
}  // namespace

int BleCmdHelper::parseProtocolForLockType(std::optional<int> lock_type) {
    const unsigned t = static_cast<std::uint8_t>(lock_type.value_or(0));
    return (t & 0x03u) == t ? kBleProtocolPacket : kBleProtocolSecure;
}

std::shared_ptr<BleCmdAck> BleCmdHelper::parseData(std::span<const std::uint8_t> data,
                                                   std::optional<int> lock_type,
                                                   const BleLinkExchange& link) {
    return parseWith(data, parseProtocolForLockType(lock_type), link);
}

std::shared_ptr<BleCmdAck> BleCmdHelper::parseBleData(std::span<const std::uint8_t> data) {
    return parseWith(data, kBleProtocolPacket, BleLinkExchange{});
}

std::shared_ptr<BleCmdAck> BleCmdHelper::parseF1Data(std::span<const std::uint8_t> data,
                                                     const BleLinkExchange& link) {
    return parseWith(data, kBleProtocolSecure, link);
}

bool BleCmdHelper::validateResponseData(const std::optional<BleBytes>& data) {
    return data && !data->empty();
}

bool BleCmdHelper::validateResponseData(const platform::ErrorPtr& error) {
    if (error) BleDebugLog("response error %d", error->code);
    return false;
}
