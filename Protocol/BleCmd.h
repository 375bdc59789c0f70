#pragma once
// The lock command class: process-wide command values, one packet per command as a byte buffer,
// and the secure-envelope entry points. Packets are independent of later set-ups.
// Builders that take data return an empty buffer (and set `error`) when the data does not fit.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "Platform/Foundation/Error.h"
#include "Protocol/BleCmdAck.h"
#include "Protocol/BleCmdCodec.h"
#include "Protocol/BleSecureFrame.h"

class CN_Quorvex_Locker_Ble_BleCmd {
  public:
    CN_Quorvex_Locker_Ble_BleCmd() = delete;

    // Stores the command values; the 8-bit values are the low bytes of the arguments.
    static void IOS_cn_quorvex_locker_ble_cmd_BleCmd_initParams(std::uint32_t lock_id,
                                                                std::uint32_t encode_type,
                                                                std::uint32_t lock_pos,
                                                                const std::uint8_t* lock_pos_pre /*8 bytes*/,
                                                                std::uint32_t auth_flag);
    // The current command values (lock id 0x0A000007 and zeros before any set-up).
    static CMD_VALUES commandValues();

    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKeySucc(std::uint32_t status);
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKey();
    // The current time of the main run loop's clock, Unix seconds.
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_setTime();
    // Openings are made by the server; this packet only serves the simulated lock's tests.
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_unlock();
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_getHistory();
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower();
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_reset();
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryHistory();
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_beginUpdateForSoftVersion(
        std::uint16_t soft_version, std::uint16_t hardware_version);
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(
        std::uint8_t pack_type, std::uint16_t pack_seq, std::uint32_t end_flag, std::uint16_t end_length,
        std::span<const std::uint8_t> pack_data, platform::ErrorPtr* error = nullptr);
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryLockStatus();
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiSSID();
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiPwd(std::uint16_t data_length,
                                                                    std::span<const std::uint8_t> pack_data,
                                                                    platform::ErrorPtr* error = nullptr);
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiLinkStatus();
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiResult(std::uint32_t result);
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryOpLockCard();
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_setOpCardResult(std::uint32_t result);
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_setLockAudioMode(std::uint32_t mode);
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryLockAudioMode();
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiSSIDNow();
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_getSetCmdSuc(std::uint32_t status,
                                                                      std::uint16_t data_length,
                                                                      std::span<const std::uint8_t> pack_data,
                                                                      platform::ErrorPtr* error = nullptr);

    // Header then body.
    static BleBytes _convert_to_result(const CMD_HEADER& header);

    // The packet wrapped for a protocol (16: enciphered type-3 frame, 160: plain type-4 frame, any
    // other: unchanged); empty for an empty packet.
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(
        int protocol_type, std::span<const std::uint8_t> pack_data, const BleLinkExchange& link);
    // The 8-byte hello frame.
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_startSecretExchange();
    // A new public-key frame (12 bytes, a new private exponent on `link`); empty while the link holds
    // no usable prime.
    static BleBytes IOS_cn_quorvex_locker_ble_cmd_BleCmd_sendPublicKey(BleLinkExchange& link);
    // The reply as a BleCmdAck (cmdType, status, length, extra set in that order), or nothing.
    static std::shared_ptr<BleCmdAck> IOS_cn_quorvex_locker_ble_cmd_BleCmd_parseCmd(
        const std::uint8_t* bytes, std::size_t length, int protocol_type, const BleLinkExchange& link);
};

// The wrapper protocol replies of a lock type come in: 1 (bare packet) within 0x03, an absent type
// counting as 0; else 16 (envelope frame).
int ble_reply_protocol(std::optional<int> lock_type);
// A reply as a BleCmdAck, parsed for the protocol; nothing for empty, incomplete or damaged bytes.
// Pure and cheap: a transport may ask after every received piece. Enciphered replies are deciphered
// with this link's shared value only.
std::shared_ptr<BleCmdAck> ble_reply_parse(std::span<const std::uint8_t> data, int protocol,
                                           const BleLinkExchange& link);
