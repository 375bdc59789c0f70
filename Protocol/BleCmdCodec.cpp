/*
 * Builds and checks lock command packets as raw bytes. The command functions lay out their
 * parameters in a local array and pass it to writePacket, through build where the size is fixed or
 * through ble_cmd_new, which first checks it against the body capacity. writePacket fills the
 * body, then the header with a zero CRC field, then stores the CRC of the whole packet, so that
 * order has to stay. Parsing runs the other way: checkedBody verifies the CRC and the stated
 * length before ble_cmd_parse_view or ble_cmd_parse_request picks out its fields.
 */
#include "Protocol/BleCmdCodec.h"

#include <algorithm>
#include <cstring>

#include "Protocol/BleByteOrder.h"

using namespace ble_bytes;

namespace {

// Counted from the start of the packet; the code and parameter offsets below count from the start
// of the body.
constexpr std::size_t kCrcOffset = 11;
constexpr std::size_t kCodeOffset = 10;
constexpr std::size_t kParamsOffset = 12;
constexpr std::size_t kMaxParams = kBleCmdBodyCapacity - kParamsOffset;

// Slice-by-8 tables of the bitwise reflected CRC (one shift-right step per bit, 0xEDB88320 on a set
// bit): table k advances a byte k more zero bytes, so eight bytes take one step.
using Crc32Tables = std::array<std::array<std::uint32_t, 256>, 8>;
constexpr Crc32Tables makeCrc32Tables() {
    Crc32Tables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Index 128 shows the loop: seven plain shifts bring it to 1, and the eighth shifts out
        // that set bit and leaves 0xEDB88320.
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    // Each table is made from the one before it, so table 0 must be complete and k has to rise.
    for (std::size_t k = 1; k < t.size(); ++k)
        for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}
constexpr Crc32Tables kCrc32 = makeCrc32Tables();

// The CRC run over a header whose CRC field is taken as zero.
std::uint32_t headerCrc(const std::uint8_t* header) {
    // Four zero bytes take the place of the stored CRC, so the result is the same whether or not
    // the field has been filled in yet.
    static constexpr std::uint8_t zeros[4] = {};
    return ble_crc32(zeros, 4, ble_crc32(header, kCrcOffset));
}

// The 15 header bytes with the CRC field zero.
void writeHeader(std::uint8_t* out, std::uint32_t lock_id, std::uint8_t encode_type,
                 std::uint16_t body_length) {
    put32(out, lock_id);
    // The body length goes in twice, here and at offset 7. body_length() and checkedBody read the
    // copy at 7.
    put16(out + 4, body_length);
    out[6] = encode_type;
    put16(out + 7, body_length);
    out[9] = 0x10;
    out[10] = 0x00;
    put32(out + kCrcOffset, 0);
}

// Header (CRC field zero) then body, written in place; the length of the packet.
std::size_t writePacket(std::uint8_t* out, const CMD_VALUES& v, std::uint16_t code,
                        std::span<const std::uint8_t> params) {
    // Relies on params holding at most kMaxParams (1030) bytes, for the copy below as well as the
    // 16-bit length. Four parameter bytes give a body of 16 and a packet of 31.
    const auto body_length = static_cast<std::uint16_t>(kParamsOffset + params.size());
    std::uint8_t* body = out + kBleCmdHeaderLength;
    // The buffer may arrive unwritten, so every body byte up to body_length has to be set here: 0,
    // 1 to 8, 9, 10 to 11, then the parameters.
    body[0] = v.lock_pos;
    std::memcpy(body + 1, v.lock_pos_pre.data(), v.lock_pos_pre.size());
    body[9] = v.auth_flag;
    put16(body + kCodeOffset, code);
    if (!params.empty()) std::memcpy(body + kParamsOffset, params.data(), params.size());
    writeHeader(out, v.lock_id, v.encode_type, body_length);
    const std::size_t length = kBleCmdHeaderLength + body_length;
    // Comes last because it covers everything written above, with its own field still zero.
    put32(out + kCrcOffset, ble_crc32(out, length));
    return length;
}

platform::ErrorPtr refusal(const char* what) {
    return platform::makeError(-100, "参数错误", what);
}

// Returns the empty optional so that a builder can refuse in one statement; with a null error
// pointer the reason is dropped.
std::optional<CMD_PACKET> refuse(platform::ErrorPtr* error, const char* what) {
    if (error) *error = refusal(what);
    return std::nullopt;
}

// Commands whose parameters are fixed: the builders below cannot fail.
CMD_PACKET build(const CMD_VALUES& v, std::uint16_t code, std::span<const std::uint8_t> params) {
    CMD_PACKET packet;
    packet.length = writePacket(packet.bytes.data(), v, code, params);
    return packet;
}
// Commands without arguments still send four zero bytes, so their body is 16 bytes long and not
// 12.
CMD_PACKET buildNone(const CMD_VALUES& v, std::uint16_t code) {
    static constexpr std::uint8_t zeros[4] = {};
    return build(v, code, zeros);
}
CMD_PACKET build32(const CMD_VALUES& v, std::uint16_t code, std::uint32_t value) {
    std::uint8_t params[4];
    put32(params, value);
    return build(v, code, params);
}

}  // namespace

std::uint32_t CMD_HEADER::lock_id() const {
    return le32(bytes.data());
}
std::uint16_t CMD_HEADER::body_length() const {
    return le16(bytes.data() + 7);
}
std::uint32_t CMD_HEADER::crc() const {
    return le32(bytes.data() + kCrcOffset);
}

// Takes the body size from the header, not from the fixed 1042-byte array, so the header must be
// initialised first. Without a body the result is the 15 header bytes alone.
BleBytes CMD_HEADER::serialize() const {
    const std::size_t n = body ? body_length() : 0;
    BleBytes out(kBleCmdHeaderLength + n);
    std::memcpy(out.data(), bytes.data(), kBleCmdHeaderLength);
    if (n) std::memcpy(out.data() + kBleCmdHeaderLength, body->bytes.data(), n);
    return out;
}

// Passing an earlier result as crc continues that run, so input cut into pieces gives the same
// value as one call. A count of 0 returns crc unchanged.
std::uint32_t ble_crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc) {
    const auto& t = kCrc32;
    // The running CRC is folded into the first four bytes only. The first byte has seven more
    // behind it and so uses table 7; the eighth has none and uses table 0.
    for (; count >= 8; bytes += 8, count -= 8) {
        const std::uint32_t lo = le32(bytes) ^ crc;
        const std::uint32_t hi = le32(bytes + 4);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    if (count >= 4) {
        const std::uint32_t lo = le32(bytes) ^ crc;
        crc = t[3][lo & 0xFF] ^ t[2][(lo >> 8) & 0xFF] ^ t[1][(lo >> 16) & 0xFF] ^ t[0][lo >> 24];
        bytes += 4;
        count -= 4;
    }
    for (; count > 0; ++bytes, --count) crc = t[0][(crc ^ *bytes) & 0xFF] ^ (crc >> 8);
    return crc;
}

// The header's length field decides how much of the body is covered, so it must be written, and be
// no more than kBleCmdBodyCapacity, before this call.
std::uint32_t ble_cmd_crc32(const CMD_HEADER& header) {
    std::uint32_t crc = headerCrc(header.bytes.data());
    if (header.body) crc = ble_crc32(header.body->bytes.data(), header.body_length(), crc);
    return crc;
}

void ble_cmd_body_init(CMD_BODY& body, const CMD_VALUES& values) {
    // Clears the code and parameter bytes too, so those are written after this call and before
    // ble_cmd_header_init computes the CRC.
    body.bytes.fill(0);
    body.bytes[0] = values.lock_pos;
    std::copy(values.lock_pos_pre.begin(), values.lock_pos_pre.end(), body.bytes.begin() + 1);
    body.bytes[9] = values.auth_flag;
}

int ble_cmd_header_init(CMD_HEADER& header, std::uint32_t lock_id, std::uint8_t encode_type,
                        std::uint16_t body_length, std::unique_ptr<CMD_BODY> body) {
    // The body is taken by value: on refusal it is destroyed with the parameter, while the header
    // keeps its earlier contents.
    if (!body || body_length > kBleCmdBodyCapacity) return -1;
    writeHeader(header.bytes.data(), lock_id, encode_type, body_length);
    // Attached before the CRC is computed, because ble_cmd_crc32 reaches the body through the
    // header.
    header.body = std::move(body);
    put32(header.bytes.data() + kCrcOffset, ble_cmd_crc32(header));
    return 0;
}

std::optional<CMD_PACKET> ble_cmd_new(const CMD_VALUES& values, std::uint16_t code,
                                      std::span<const std::uint8_t> params, platform::ErrorPtr* error) {
    if (params.size() > kMaxParams) return refuse(error, "command parameters do not fit the packet body");
    std::optional<CMD_PACKET> packet(std::in_place);
    packet->length = writePacket(packet->bytes.data(), values, code, params);
    return packet;
}

CMD_PACKET ble_cmd_fetch_key_succ(const CMD_VALUES& v, std::uint32_t status) {
    return build32(v, kBleCmdFetchKeySucc, status);
}
CMD_PACKET ble_cmd_fetch_key(const CMD_VALUES& v) {
    return buildNone(v, kBleCmdFetchKey);
}
CMD_PACKET ble_cmd_set_time(const CMD_VALUES& v, std::uint32_t unix_seconds) {
    return build32(v, kBleCmdSetTime, unix_seconds);
}
CMD_PACKET ble_cmd_unlock(const CMD_VALUES& v) {
    // Start, then end, 4 bytes each: a 20-byte body and a 35-byte packet.
    std::uint8_t params[8];
    put32(params, kBleUnlockWindowStart);
    put32(params + 4, kBleUnlockWindowEnd);
    return build(v, kBleCmdUnlock, params);
}
CMD_PACKET ble_cmd_get_history(const CMD_VALUES& v) {
    return buildNone(v, kBleCmdGetHistory);
}
CMD_PACKET ble_cmd_get_power(const CMD_VALUES& v) {
    return buildNone(v, kBleCmdGetPower);
}
CMD_PACKET ble_cmd_reset(const CMD_VALUES& v) {
    return buildNone(v, kBleCmdReset);
}
CMD_PACKET ble_cmd_query_history(const CMD_VALUES& v) {
    return buildNone(v, kBleCmdQueryHistory);
}
CMD_PACKET ble_cmd_begin_update(const CMD_VALUES& v, std::uint16_t soft_version,
                                std::uint16_t hardware_version) {
    std::uint8_t params[4];
    put16(params, soft_version);
    put16(params + 2, hardware_version);
    return build(v, kBleCmdBeginUpdate, params);
}

std::size_t ble_cmd_pack_data_length(std::uint8_t pack_type) {
    // Each type doubles the size: 0 gives 128, 1 gives 256, 2 gives 512 and 3 gives 1024.
    return pack_type <= 3 ? std::size_t{128} << pack_type : 0;
}

std::optional<CMD_PACKET> ble_cmd_exec_update(const CMD_VALUES& v, std::uint8_t pack_type,
                                              std::uint16_t pack_seq, std::uint8_t end_flag,
                                              std::uint16_t end_length, std::span<const std::uint8_t> data,
                                              platform::ErrorPtr* error) {
    // Has to come first: ble_cmd_pack_data_length answers 0 for such a type, which would otherwise
    // pass as a packet without data.
    if (pack_type > 3) return refuse(error, "firmware pack type above 3");
    const std::size_t n = end_flag ? end_length : ble_cmd_pack_data_length(pack_type);
    // Only end_length can exceed this; the test keeps the copy inside the params array.
    if (n > ble_cmd_pack_data_length(3)) return refuse(error, "firmware packet longer than 1024 bytes");
    if (data.size() < n) return refuse(error, "firmware packet data shorter than its length");
    // Six bytes of fields and 1024 of data make exactly kMaxParams, so the largest packet still
    // passes ble_cmd_new.
    std::uint8_t params[6 + 1024];
    params[0] = pack_type;
    put16(params + 1, pack_seq);
    params[3] = end_flag;
    put16(params + 4, end_length);
    if (n) std::memcpy(params + 6, data.data(), n);
    return ble_cmd_new(v, kBleCmdExecUpdate, std::span(params, 6 + n), error);
}

CMD_PACKET ble_cmd_query_lock_status(const CMD_VALUES& v) {
    return buildNone(v, kBleCmdQueryLockStatus);
}
CMD_PACKET ble_cmd_query_wifi_ssid(const CMD_VALUES& v) {
    return buildNone(v, kBleCmdQueryWifiSSID);
}

std::optional<CMD_PACKET> ble_cmd_set_wifi_pwd(const CMD_VALUES& v, std::uint16_t length,
                                               std::span<const std::uint8_t> data,
                                               platform::ErrorPtr* error) {
    // Ties the limit to the array below: 2 length bytes and 1028 data bytes fill its 1030.
    static_assert(kBleCmdMaxWifiDataLength == kMaxParams - 2);
    if (length > kBleCmdMaxWifiDataLength) return refuse(error, "Wi-Fi data longer than 1028 bytes");
    if (data.size() < length) return refuse(error, "Wi-Fi data shorter than its length");
    std::uint8_t params[kMaxParams];
    put16(params, length);
    if (length) std::memcpy(params + 2, data.data(), length);
    return ble_cmd_new(v, kBleCmdSetWifiPwd, std::span(params, 2 + length), error);
}

CMD_PACKET ble_cmd_query_wifi_link_status(const CMD_VALUES& v) {
    return buildNone(v, kBleCmdQueryWifiLinkStatus);
}
CMD_PACKET ble_cmd_set_wifi_result(const CMD_VALUES& v, std::uint32_t result) {
    return build32(v, kBleCmdSetWifiResult, result);
}
CMD_PACKET ble_cmd_query_op_lock_card(const CMD_VALUES& v) {
    return buildNone(v, kBleCmdQueryOpLockCard);
}
CMD_PACKET ble_cmd_set_op_card_result(const CMD_VALUES& v, std::uint32_t result) {
    return build32(v, kBleCmdSetOpCardResult, result);
}
CMD_PACKET ble_cmd_set_lock_audio_mode(const CMD_VALUES& v, std::uint32_t mode) {
    return build32(v, kBleCmdSetLockAudioMode, mode);
}
CMD_PACKET ble_cmd_query_lock_audio_mode(const CMD_VALUES& v) {
    return buildNone(v, kBleCmdQueryLockAudioMode);
}
CMD_PACKET ble_cmd_query_wifi_ssid_now(const CMD_VALUES& v) {
    return buildNone(v, kBleCmdQueryWifiSSIDNow);
}

std::optional<CMD_PACKET> ble_cmd_get_set_cmd_suc(const CMD_VALUES& v, std::uint32_t status,
                                                  std::uint16_t length, std::span<const std::uint8_t> data,
                                                  platform::ErrorPtr* error) {
    // The 4 status bytes leave 1026 of the 1030. No length field is written, so the data size
    // shows only in the body length.
    if (length > kMaxParams - 4) return refuse(error, "record data longer than 1026 bytes");
    if (data.size() < length) return refuse(error, "record data shorter than its length");
    std::uint8_t params[kMaxParams];
    put32(params, status);
    if (length) std::memcpy(params + 4, data.data(), length);
    return ble_cmd_new(v, kBleCmdGetSetCmdSuc, std::span(params, 4 + length), error);
}

namespace {
// The body of a packet whose CRC covers every byte given and whose body holds at least `min_body`
// bytes inside them; nullptr otherwise.
const std::uint8_t* checkedBody(const std::uint8_t* bytes, std::size_t count, std::size_t min_body,
                                std::size_t& body_length) {
    if (!bytes || count < kBleCmdHeaderLength + min_body) return nullptr;
    const std::uint32_t crc =
        ble_crc32(bytes + kBleCmdHeaderLength, count - kBleCmdHeaderLength, headerCrc(bytes));
    if (crc != le32(bytes + kCrcOffset)) return nullptr;
    body_length = le16(bytes + 7);
    // A matching CRC does not settle the length. The CRC starts at 0, so an all-zero buffer
    // matches its own zero field and is turned away here, its length 0 being below min_body. The
    // stated body may be shorter than the bytes given, but not longer.
    if (body_length < min_body || kBleCmdHeaderLength + body_length > count) return nullptr;
    return bytes + kBleCmdHeaderLength;
}
}  // namespace

std::optional<CMD_RESULT_VIEW> ble_cmd_parse_view(const std::uint8_t* bytes, std::size_t count) {
    // At least 27 bytes before the CRC is even looked at.
    if (count < kBleCmdMinPacketLength) return std::nullopt;
    std::size_t body_length = 0;
    const std::uint8_t* body = checkedBody(bytes, count, kBleCmdMinBodyLength, body_length);
    if (!body) return std::nullopt;
    CMD_RESULT_VIEW result;
    result.code = le16(body + kCodeOffset);
    result.status = le32(body + kParamsOffset);
    // Comes from the stated length, not from count. A body of 20 gives 35 here and 4 data bytes; a
    // body of 16 gives an empty span.
    result.pack_length = static_cast<std::uint32_t>(body_length + kBleCmdHeaderLength);
    result.data = std::span(body + kBleCmdMinBodyLength, body + body_length);
    return result;
}

// Copies the data found by the view parser, so the result stays valid after the received bytes are
// gone.
std::optional<CMD_RESULT> ble_cmd_parse(const std::uint8_t* bytes, std::size_t count) {
    auto view = ble_cmd_parse_view(bytes, count);
    if (!view) return std::nullopt;
    CMD_RESULT result;
    result.code = view->code;
    result.status = view->status;
    result.pack_length = view->pack_length;
    result.data_length = static_cast<std::uint32_t>(view->data.size());
    result.data.assign(view->data.begin(), view->data.end());
    return result;
}

// A request has no status split off: all bytes after the code go into params, which is empty for a
// 12-byte body.
std::optional<CMD_REQUEST> ble_cmd_parse_request(const std::uint8_t* bytes, std::size_t count) {
    std::size_t body_length = 0;
    const std::uint8_t* body = checkedBody(bytes, count, kParamsOffset, body_length);
    if (!body) return std::nullopt;
    CMD_REQUEST request;
    request.lock_id = le32(bytes);
    request.code = le16(body + kCodeOffset);
    request.params.assign(body + kParamsOffset, body + body_length);
    return request;
}
