/*
 * Builds lock command packets as byte buffers and turns the lock's reply bytes into BleCmdAck
 * objects. One shared set of command values, stored by initParams, goes into the packets: a
 * command builder takes a locked copy, hands it to its ble_cmd_ function and serializes the
 * result, so initParams has to run first for a packet to carry the real lock's values. Wrapping a
 * packet for the link is a separate later step, made with the caller's BleLinkExchange. Replies
 * come back through ble_reply_parse and parseCmd with that same link.
 */
#include "Protocol/BleCmd.h"

#include <algorithm>
#include <mutex>

#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/PhoneClock.h"

namespace {

// The process-wide command values. The firmware upload builds packets on a worker thread, so they
// are read under a lock.
struct BleCmdValuesStore {
    // Guards `values`; both users hold it just long enough to copy the whole struct in or out.
    std::mutex mutex;
    CMD_VALUES values;
};

// Overload for commands whose codec function returns a packet outright; overload resolution picks
// it, so the builders below all read alike.
BleBytes serialize(const CMD_PACKET& packet) {
    return packet.serialize();
}
// A codec function that refuses its data gives no packet, which becomes an empty buffer here.
// Callers therefore test for emptiness before sending.
BleBytes serialize(const std::optional<CMD_PACKET>& packet) {
    return packet ? packet->serialize() : BleBytes{};
}

}  // namespace

using Cmd = CN_Quorvex_Locker_Ble_BleCmd;

// Fills a fresh CMD_VALUES before taking the lock, then replaces the stored one in a single
// assignment, so a builder on another thread sees the old set or the new one, not a mix. Nothing
// carries over from an earlier call.
void Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_initParams(std::uint32_t lock_id, std::uint32_t encode_type,
                                                          std::uint32_t lock_pos,
                                                          const std::uint8_t* lock_pos_pre,
                                                          std::uint32_t auth_flag) {
    CMD_VALUES v;
    v.lock_id = lock_id;
    // Narrowing keeps the low byte: 0x102 is stored as 0x02.
    v.encode_type = static_cast<std::uint8_t>(encode_type);
    v.lock_pos = static_cast<std::uint8_t>(lock_pos);
    // Exactly 8 bytes are read, so a non-null pointer must have that many behind it. With null the
    // field keeps its CMD_VALUES default, even if an earlier call had set it.
    if (lock_pos_pre) std::copy(lock_pos_pre, lock_pos_pre + 8, v.lock_pos_pre.begin());
    v.auth_flag = static_cast<std::uint8_t>(auth_flag);
    auto store = platform::Registry::shared<BleCmdValuesStore>();
    std::lock_guard lock(store->mutex);
    store->values = v;
}

// The returned copy is made before the lock is released, so callers can use it without holding the
// mutex.
CMD_VALUES Cmd::commandValues() {
    auto store = platform::Registry::shared<BleCmdValuesStore>();
    std::lock_guard lock(store->mutex);
    return store->values;
}

// Works from the given header alone and reads none of the shared values.
BleBytes Cmd::_convert_to_result(const CMD_HEADER& header) {
    return header.serialize();
}

BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKeySucc(std::uint32_t status) {
    return serialize(ble_cmd_fetch_key_succ(commandValues(), status));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKey() {
    return serialize(ble_cmd_fetch_key(commandValues()));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setTime() {
    // The clock counts microseconds; the integer division drops the fraction, so
    // 1,700,000,000,900,000 becomes 1,700,000,000. The time is fixed when the packet is built, so
    // build it right before sending.
    const auto now = static_cast<std::uint32_t>(platform::phone_clock::now() / platform::kMicrosPerSecond);
    return serialize(ble_cmd_set_time(commandValues(), now));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_unlock() {
    return serialize(ble_cmd_unlock(commandValues()));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getHistory() {
    return serialize(ble_cmd_get_history(commandValues()));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower() {
    return serialize(ble_cmd_get_power(commandValues()));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_reset() {
    return serialize(ble_cmd_reset(commandValues()));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryHistory() {
    return serialize(ble_cmd_query_history(commandValues()));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_beginUpdateForSoftVersion(std::uint16_t soft_version,
                                                                             std::uint16_t hardware_version) {
    return serialize(ble_cmd_begin_update(commandValues(), soft_version, hardware_version));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(
    std::uint8_t pack_type, std::uint16_t pack_seq, std::uint32_t end_flag, std::uint16_t end_length,
    std::span<const std::uint8_t> pack_data, platform::ErrorPtr* error) {
    // Just the low byte of end_flag reaches the codec, so a flag of 0x100 would arrive as 0. Pass
    // values from 0 to 255.
    return serialize(ble_cmd_exec_update(commandValues(), pack_type, pack_seq,
                                         static_cast<std::uint8_t>(end_flag), end_length, pack_data, error));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryLockStatus() {
    return serialize(ble_cmd_query_lock_status(commandValues()));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiSSID() {
    return serialize(ble_cmd_query_wifi_ssid(commandValues()));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiPwd(std::uint16_t data_length,
                                                              std::span<const std::uint8_t> pack_data,
                                                              platform::ErrorPtr* error) {
    return serialize(ble_cmd_set_wifi_pwd(commandValues(), data_length, pack_data, error));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiLinkStatus() {
    return serialize(ble_cmd_query_wifi_link_status(commandValues()));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiResult(std::uint32_t result) {
    return serialize(ble_cmd_set_wifi_result(commandValues(), result));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryOpLockCard() {
    return serialize(ble_cmd_query_op_lock_card(commandValues()));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setOpCardResult(std::uint32_t result) {
    return serialize(ble_cmd_set_op_card_result(commandValues(), result));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setLockAudioMode(std::uint32_t mode) {
    return serialize(ble_cmd_set_lock_audio_mode(commandValues(), mode));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryLockAudioMode() {
    return serialize(ble_cmd_query_lock_audio_mode(commandValues()));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiSSIDNow() {
    return serialize(ble_cmd_query_wifi_ssid_now(commandValues()));
}
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getSetCmdSuc(std::uint32_t status,
                                                                std::uint16_t data_length,
                                                                std::span<const std::uint8_t> pack_data,
                                                                platform::ErrorPtr* error) {
    return serialize(ble_cmd_get_set_cmd_suc(commandValues(), status, data_length, pack_data, error));
}

// Takes a packet that a builder above has already serialized. An empty result means it was too
// long or the wrapper gave nothing, and must not be sent. 65535 bytes still pass the size check;
// 65536 do not.
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(
    int protocol_type, std::span<const std::uint8_t> pack_data, const BleLinkExchange& link) {
    // The wrapper takes a 16-bit count: a longer packet is refused rather than cut.
    if (pack_data.size() > 0xFFFF) return {};
    auto packed = ble_link_pack(pack_data.data(), pack_data.size(), protocol_type, link);
    // Moving out of the optional hands over the buffer without copying the frame.
    return packed ? std::move(*packed) : BleBytes{};
}

// Uses neither the command values nor a link, so this frame can be built before any set-up and
// before a link holds a prime.
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_startSecretExchange() {
    return ble_link_pack_hello();
}

// The link is taken by non-const reference, unlike in the wrap and parse calls, because packing
// puts a new private exponent on it. Send the frame of the latest call: an earlier frame belongs
// to an exponent that has been replaced.
BleBytes Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_sendPublicKey(BleLinkExchange& link) {
    auto packed = ble_link_pack_public_key(link);
    return packed ? std::move(*packed) : BleBytes{};
}

// Gives the plain base ack with its data undecoded; handleResponseCMD on it makes the typed form.
// Null means ble_link_parse found no reply in the bytes.
std::shared_ptr<BleCmdAck> Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_parseCmd(const std::uint8_t* bytes,
                                                                              std::size_t length,
                                                                              int protocol_type,
                                                                              const BleLinkExchange& link) {
    auto result = ble_link_parse(bytes, length, protocol_type, link);
    if (!result) return nullptr;
    auto ack = std::make_shared<BleCmdAck>();
    ack->setCmdType(result->code);
    ack->setStatus(static_cast<std::int32_t>(result->status));
    ack->setLength(static_cast<std::int32_t>(result->pack_length));
    // Runs even when the reply has no data, so `extra` then holds an empty buffer, and
    // handleResponseCMD still passes it on to the typed ack.
    ack->setExtra(std::move(result->data));
    return ack;
}

int ble_reply_protocol(std::optional<int> lock_type) {
    // Only the low byte of the type counts, and it must have no bit outside 0x03. Types 0 to 3
    // give the bare packet protocol; 4 gives the secure one, since 4 & 3 is 0; -1 becomes 255 and
    // is secure too.
    const unsigned t = static_cast<std::uint8_t>(lock_type.value_or(0));
    return (t & 0x03u) == t ? kBleProtocolPacket : kBleProtocolSecure;
}

std::shared_ptr<BleCmdAck> ble_reply_parse(std::span<const std::uint8_t> data, int protocol,
                                           const BleLinkExchange& link) {
    // The data pointer of an empty span may be null, so it is stopped here before it reaches the
    // parser.
    if (data.empty()) return nullptr;
    // The parsers read the bytes and never change them, so no copy is needed.
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_parseCmd(data.data(), data.size(), protocol, link);
}
