/*
 * Wraps lock packets in checksummed frames and turns received bytes back into command results.
 * Sending runs from ble_link_pack through ble_frame_new, which sets length and checksum, to
 * ble_frame_to_bytes; receiving runs from ble_link_parse through ble_frame_decode, which checks
 * the frame, to ble_frame_parse, which reads its payload. Nothing is stored here: the exchange
 * values sit in the caller's BleLinkExchange, which only the public-key functions change. A public
 * key frame can be made only once that link has the lock's prime.
 */
#include "Protocol/BleSecureFrame.h"

#include <array>
#include <cstring>

#include "Protocol/BleByteOrder.h"

using namespace ble_bytes;

namespace {

// Runs every byte value through eight shift steps at compile time, so a checksum later costs one
// lookup per byte. Bits leave at the low end, hence the reflected polynomial. Entry 1 goes 0x8C,
// 0x46, 0x23, 0x9D, 0xC2, 0x61, 0xBC and ends as 0x5E.
constexpr std::array<std::uint8_t, 256> makeCrc8Table() {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        std::uint8_t c = static_cast<std::uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? static_cast<std::uint8_t>((c >> 1) ^ 0x8C) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr auto kCrc8Table = makeCrc8Table();

// The checksum follows four bytes of magic, two of length and one of type.
constexpr std::size_t kChecksumOffset = 7;

// Writes exactly eight bytes, so `out` must have room for kBleFrameHeadLength.
void writeHead(std::uint8_t* out, const SECURE_FRAME& frame, std::uint8_t checksum) {
    put32(out, frame.magic);
    put16(out + 4, frame.length);
    out[6] = frame.type;
    out[kChecksumOffset] = checksum;
}

// CRC-8 of a serialised frame with its checksum byte as 0, over (size mod 256) bytes.
std::uint8_t frameCrc(const std::uint8_t* frame, std::size_t size) {
    // A 300-byte frame is covered over its first 44 bytes; a 256-byte one over none, which gives
    // 0.
    const std::size_t covered = size % 256;
    std::uint8_t crc = 0;
    // The checksum position still takes a step, with 0 as its input, so a frame gives the same CRC
    // before and after its checksum is filled in.
    for (std::size_t i = 0; i < covered; ++i) crc = kCrc8Table[crc ^ (i == kChecksumOffset ? 0 : frame[i])];
    return crc;
}

}  // namespace

// Unlike frameCrc this leaves no position out; bytes after the 256th are not read.
std::uint8_t ble_frame_crc8(const std::uint8_t* bytes, std::size_t count) {
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < count && i < 256; ++i) crc = kCrc8Table[crc ^ bytes[i]];
    return crc;
}

std::uint8_t ble_frame_checksum(const SECURE_FRAME& frame) {
    // The copy carries whatever frame.checksum holds at the moment, which frameCrc ignores, so the
    // field need not be set yet.
    const BleBytes bytes = ble_frame_to_bytes(frame);
    return frameCrc(bytes.data(), bytes.size());
}

std::optional<SECURE_FRAME> ble_frame_new(std::uint8_t type, std::uint32_t magic, BleBytes payload) {
    if (payload.size() > kBleFrameMaxPayload) return std::nullopt;
    SECURE_FRAME frame;
    frame.magic = magic;
    frame.type = type;
    // The limit checked above keeps this sum within 16 bits. A 4-byte public value gives length 8
    // and a frame of 12 bytes.
    frame.length = static_cast<std::uint16_t>(payload.size() + 4);
    frame.payload = std::move(payload);
    // Has to come last, because the checksum covers the magic, length, type and payload set above.
    frame.checksum = ble_frame_checksum(frame);
    return frame;
}

BleBytes ble_frame_to_bytes(const SECURE_FRAME& frame) {
    BleBytes out(kBleFrameHeadLength + frame.payload.size());
    writeHead(out.data(), frame, frame.checksum);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!frame.payload.empty())
        std::memcpy(out.data() + kBleFrameHeadLength, frame.payload.data(), frame.payload.size());
    return out;
}

SECURE_FRAME ble_frame_new_hello() {
    // An empty payload is within the limit, so the optional holds a frame here.
    return *ble_frame_new(kBleFrameHello, kBleFrameMagicSecure, {});
}

std::optional<SECURE_FRAME> ble_frame_new_public_key(BleLinkExchange& link) {
    // A successful call replaces the link's private exponent, so a public value sent earlier no
    // longer belongs to it.
    auto value = link.makePublicValue();
    if (!value) return std::nullopt;
    BleBytes payload;
    append32(payload, *value);
    return ble_frame_new(kBleFramePublicKey, kBleFrameMagicSecure, std::move(payload));
}

std::optional<SECURE_FRAME> ble_frame_new_encrypted(const std::uint8_t* bytes, std::size_t count,
                                                    const BleLinkExchange& link) {
    if (count > kBleFrameMaxPayload) return std::nullopt;
    BleBytes payload(bytes, bytes + count);
    link.encrypt(payload.data(), payload.size());
    return ble_frame_new(kBleFrameEncrypted, kBleFrameMagicSecure, std::move(payload));
}

std::optional<SECURE_FRAME> ble_frame_decode(const std::uint8_t* bytes, std::size_t count) {
    if (!bytes || count < kBleFrameHeadLength) return std::nullopt;
    const std::uint32_t magic = le32(bytes);
    if (magic != kBleFrameMagicSecure && magic != kBleFrameMagicPlain) return std::nullopt;
    const std::uint16_t length = le16(bytes + 4);
    // The length counts the head's last four bytes; a smaller one describes no frame.
    if (length < 4) return std::nullopt;
    // Added as size_t, so a length of 0xFFFF gives 65539 instead of wrapping. With the length at
    // least 4 the size is at least 8, and the payload range below cannot run backwards.
    const std::size_t size = std::size_t{length} + 4;
    if (size > count) return std::nullopt;
    // Comes after the size check, since the CRC reads up to `size` bytes of the buffer.
    if (frameCrc(bytes, size) != bytes[kChecksumOffset]) return std::nullopt;
    SECURE_FRAME frame;
    frame.magic = magic;
    frame.length = length;
    frame.type = bytes[6];
    frame.checksum = bytes[kChecksumOffset];
    frame.payload.assign(bytes + kBleFrameHeadLength, bytes + size);
    return frame;
}

std::optional<CMD_RESULT> ble_frame_parse(const std::uint8_t* bytes, std::size_t count,
                                          const BleLinkExchange& link) {
    auto frame = ble_frame_decode(bytes, count);
    if (!frame) return std::nullopt;
    std::optional<CMD_RESULT> result;
    BleBytes& payload = frame->payload;
    switch (frame->type) {
        case kBleFramePrime:
            if (payload.size() < 8) return std::nullopt;
            result.emplace();
            result->dh_prime = le32(payload.data());
            result->dh_generator = le32(payload.data() + 4);
            break;
        case kBleFramePeerKey:
            if (payload.size() < 4) return std::nullopt;
            result.emplace();
            result->dh_peer = le32(payload.data());
            break;
        case kBleFrameEncryptedReply:
            // Deciphers the frame's own copy of the payload, so the caller's bytes stay as
            // received; the result is then parsed like a plain reply.
            link.decrypt(payload.data(), payload.size());
            [[fallthrough]];
        case kBleFramePlainReply:
            result = ble_cmd_parse(payload.data(), payload.size());
            if (!result) return std::nullopt;
            break;
        default:
            result.emplace();
            break;
    }
    // Packet replies keep the code found by ble_cmd_parse; a frame of type 0x01, for example,
    // reports 0xBE01.
    if (frame->type != kBleFrameEncryptedReply && frame->type != kBleFramePlainReply)
        result->code = static_cast<std::uint16_t>(kBleFrameCodeBase | frame->type);
    // Set for packet replies too, so the length describes the whole frame and not the packet
    // inside it.
    result->pack_length = static_cast<std::uint32_t>(frame->size());
    return result;
}

std::optional<BleBytes> ble_link_pack(const std::uint8_t* bytes, std::size_t count, int protocol,
                                      const BleLinkExchange& link) {
    if (!bytes || count == 0) return std::nullopt;
    // Stays empty when the packet is too long for a frame, and the check after the branches turns
    // that into no result.
    std::optional<SECURE_FRAME> frame;
    if (protocol == kBleProtocolSecure) {
        frame = ble_frame_new_encrypted(bytes, count, link);
    } else if (protocol == kBleProtocolPlainFrame) {
        if (count <= kBleFrameMaxPayload)
            frame = ble_frame_new(kBleFramePlain, kBleFrameMagicPlain, BleBytes(bytes, bytes + count));
    } else {
        return BleBytes(bytes, bytes + count);
    }
    if (!frame) return std::nullopt;
    return ble_frame_to_bytes(*frame);
}

BleBytes ble_link_pack_hello() {
    return ble_frame_to_bytes(ble_frame_new_hello());
}

std::optional<BleBytes> ble_link_pack_public_key(BleLinkExchange& link) {
    auto frame = ble_frame_new_public_key(link);
    if (!frame) return std::nullopt;
    return ble_frame_to_bytes(*frame);
}

std::optional<CMD_RESULT> ble_link_parse(const std::uint8_t* bytes, std::size_t count, int protocol,
                                         const BleLinkExchange& link) {
    if (!bytes || count == 0) return std::nullopt;
    if (protocol == kBleProtocolSecure || protocol == kBleProtocolPlainFrame)
        return ble_frame_parse(bytes, count, link);
    return ble_cmd_parse(bytes, count);
}
