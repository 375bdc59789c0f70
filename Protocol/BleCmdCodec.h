#pragma once
// The lock command packet: a 15-byte header guarded by a CRC-32 and a body that starts with a
// 10-byte addressing prefix and a 16-bit command code. Builders make one packet per command code in a
// buffer of its own (CMD_PACKET, no heap); the parser turns a received reply packet into a CMD_RESULT,
// or a CMD_RESULT_VIEW that points into the bytes. Pure byte work: no screens, no radio.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Platform/Foundation/Error.h"
#include "Protocol/BleCodes.h"

using BleBytes = std::vector<std::uint8_t>;

constexpr std::size_t kBleCmdHeaderLength = 15;
constexpr std::size_t kBleCmdBodyCapacity = 1042;
// Prefix (10 bytes) and code (2): the smallest reply, with its status, is 16 body bytes.
constexpr std::size_t kBleCmdMinBodyLength = 16;
// The most data bytes a reply carries after its status.
constexpr std::size_t kBleCmdMaxReplyDataLength = kBleCmdBodyCapacity - kBleCmdMinBodyLength;
// A 0x2006 reply's records: a count byte, then 7 bytes each (way, slot, time); at most this many fit.
constexpr std::size_t kBleHistoryEntryLength = 7;
constexpr std::size_t kBleMaxHistoryEntries = (kBleCmdMaxReplyDataLength - 1) / kBleHistoryEntryLength;
constexpr std::size_t kBleCmdMinPacketLength = kBleCmdHeaderLength + 12;
constexpr std::size_t kBleCmdMaxPacketLength = kBleCmdHeaderLength + kBleCmdBodyCapacity;
// The most network text a 0x6011 command carries.
constexpr std::size_t kBleCmdMaxWifiDataLength = 1028;
// Address 10.0.0.7: the lock id before any set-up, and the stand-in for an unreadable address.
constexpr std::uint32_t kBleDefaultLockId = 0x0A000007;

// The command values every packet carries.
struct CMD_VALUES {
    std::uint32_t lock_id = kBleDefaultLockId;
    std::uint8_t encode_type = 0;
    std::uint8_t lock_pos = 0;
    std::array<std::uint8_t, 8> lock_pos_pre{};
    std::uint8_t auth_flag = 0;
};

struct CMD_BODY {
    std::array<std::uint8_t, kBleCmdBodyCapacity> bytes{};
};

// The 15 header bytes as on the wire, owning their body: the packet in parts.
struct CMD_HEADER {
    std::array<std::uint8_t, kBleCmdHeaderLength> bytes{};
    std::unique_ptr<CMD_BODY> body;

    std::uint32_t lock_id() const;
    std::uint16_t body_length() const;
    std::uint32_t crc() const;
    // Header then body: the packet as sent.
    BleBytes serialize() const;
};

// A whole packet, header then body, built in a buffer of its own: building one takes no heap.
struct CMD_PACKET {
    // Leaves the buffer unwritten: a builder writes only the bytes the packet uses.
    CMD_PACKET() noexcept {}

    const std::uint8_t* data() const { return bytes.data(); }
    std::size_t size() const { return length; }
    std::span<const std::uint8_t> view() const { return {bytes.data(), length}; }
    // The packet as a buffer of its own.
    BleBytes serialize() const { return BleBytes(bytes.begin(), bytes.begin() + length); }

    std::array<std::uint8_t, kBleCmdMaxPacketLength> bytes;
    std::size_t length = 0;
};

struct CMD_RESULT {
    std::uint16_t code = 0;
    std::uint32_t status = 0;
    std::uint32_t pack_length = 0;
    std::uint32_t data_length = 0;
    BleBytes data;
    // Key-exchange frames only (0x11: prime and generator; 0x12: the peer's public value), for the
    // exchange driver. They are not reply data.
    std::uint32_t dh_prime = 0;
    std::uint32_t dh_generator = 0;
    std::uint32_t dh_peer = 0;
};

// The open-door window the application's own 0x6004 carries (it is only ever sent by the
// simulated lock's tests; real openings are made by the server).
constexpr std::uint32_t kBleUnlockWindowStart = 1388534144;
constexpr std::uint32_t kBleUnlockWindowEnd = 1476230400;

// CRC-32, reflected polynomial 0xEDB88320, initial value 0, no final XOR; `crc` continues a run.
std::uint32_t ble_crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc = 0);
// The packet's CRC: the header with its CRC field taken as zero, then the body.
std::uint32_t ble_cmd_crc32(const CMD_HEADER& header);

// A zeroed body with the addressing prefix written.
void ble_cmd_body_init(CMD_BODY& body, const CMD_VALUES& values);
// Writes the header for `body_length` body bytes, attaches the body and stores the CRC.
// -1 (and nothing written) when the body is missing or longer than its capacity.
int ble_cmd_header_init(CMD_HEADER& header, std::uint32_t lock_id, std::uint8_t encode_type,
                        std::uint16_t body_length, std::unique_ptr<CMD_BODY> body);

// Any packet: `code` then `params` at body offset 12. Refuses (nullopt, `error` set) parameters
// that do not fit the body. Replies use it with the status and reply data as parameters.
std::optional<CMD_PACKET> ble_cmd_new(const CMD_VALUES& values, std::uint16_t code,
                                      std::span<const std::uint8_t> params,
                                      platform::ErrorPtr* error = nullptr);

CMD_PACKET ble_cmd_fetch_key_succ(const CMD_VALUES& v, std::uint32_t status);
CMD_PACKET ble_cmd_fetch_key(const CMD_VALUES& v);
CMD_PACKET ble_cmd_set_time(const CMD_VALUES& v, std::uint32_t unix_seconds);
CMD_PACKET ble_cmd_unlock(const CMD_VALUES& v);
CMD_PACKET ble_cmd_get_history(const CMD_VALUES& v);
CMD_PACKET ble_cmd_get_power(const CMD_VALUES& v);
CMD_PACKET ble_cmd_reset(const CMD_VALUES& v);
CMD_PACKET ble_cmd_query_history(const CMD_VALUES& v);
CMD_PACKET ble_cmd_begin_update(const CMD_VALUES& v, std::uint16_t soft_version,
                                std::uint16_t hardware_version);
// Data bytes carried: end_length when end_flag is non-zero, else 128 << pack_type. Refuses a pack
// type above 3, an end length above 1024 and data shorter than what the packet carries.
std::optional<CMD_PACKET> ble_cmd_exec_update(const CMD_VALUES& v, std::uint8_t pack_type,
                                              std::uint16_t pack_seq, std::uint8_t end_flag,
                                              std::uint16_t end_length, std::span<const std::uint8_t> data,
                                              platform::ErrorPtr* error = nullptr);
CMD_PACKET ble_cmd_query_lock_status(const CMD_VALUES& v);
CMD_PACKET ble_cmd_query_wifi_ssid(const CMD_VALUES& v);
// Refuses more than 1028 bytes, or a length beyond the data given.
std::optional<CMD_PACKET> ble_cmd_set_wifi_pwd(const CMD_VALUES& v, std::uint16_t length,
                                               std::span<const std::uint8_t> data,
                                               platform::ErrorPtr* error = nullptr);
CMD_PACKET ble_cmd_query_wifi_link_status(const CMD_VALUES& v);
CMD_PACKET ble_cmd_set_wifi_result(const CMD_VALUES& v, std::uint32_t result);
CMD_PACKET ble_cmd_query_op_lock_card(const CMD_VALUES& v);
CMD_PACKET ble_cmd_set_op_card_result(const CMD_VALUES& v, std::uint32_t result);
CMD_PACKET ble_cmd_set_lock_audio_mode(const CMD_VALUES& v, std::uint32_t mode);
CMD_PACKET ble_cmd_query_lock_audio_mode(const CMD_VALUES& v);
CMD_PACKET ble_cmd_query_wifi_ssid_now(const CMD_VALUES& v);
// Refuses more than 1026 bytes, or a length beyond the data given.
std::optional<CMD_PACKET> ble_cmd_get_set_cmd_suc(const CMD_VALUES& v, std::uint32_t status,
                                                  std::uint16_t length, std::span<const std::uint8_t> data,
                                                  platform::ErrorPtr* error = nullptr);

// Data bytes of a firmware packet of this pack type (0..3); 0 for any other.
std::size_t ble_cmd_pack_data_length(std::uint8_t pack_type);

// A reply packet read in place: `data` points into the parsed bytes and lives as long as they do.
struct CMD_RESULT_VIEW {
    std::uint16_t code = 0;
    std::uint32_t status = 0;
    std::uint32_t pack_length = 0;
    std::span<const std::uint8_t> data;
};

// A reply packet, or nothing when it is short, damaged, incomplete or claims a body it lacks.
// The CRC covers every byte given, so an incomplete packet yields nothing. Reads, never writes.
std::optional<CMD_RESULT> ble_cmd_parse(const std::uint8_t* bytes, std::size_t count);
// The same, without copying the reply data (no heap).
std::optional<CMD_RESULT_VIEW> ble_cmd_parse_view(const std::uint8_t* bytes, std::size_t count);

// A request packet as a lock reads it: header lock id, command code and parameter bytes.
struct CMD_REQUEST {
    std::uint32_t lock_id = 0;
    std::uint16_t code = 0;
    BleBytes params;
};
// The same checks as ble_cmd_parse, for the shorter bodies requests may have (12 bytes and up).
std::optional<CMD_REQUEST> ble_cmd_parse_request(const std::uint8_t* bytes, std::size_t count);

// A debug aid with no visible effect: packet bytes are never logged.
inline void ble_hex_dump(const std::uint8_t*, std::size_t) {}
