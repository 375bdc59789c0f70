#pragma once
// The secure envelope of lock types 16 and 160: magic, 16-bit length, type, CRC-8/MAXIM, payload.
// Frames of the key exchange and enciphered packets use magic 0xBABEC0DE, plain packet frames
// 0x00FF00FF; the parser accepts either with every type. Parsing is pure: it reads the link's
// exchange state (to decipher 0x13 replies) and never changes it.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "Protocol/BleCmdCodec.h"
#include "Protocol/BleLinkCipher.h"

constexpr std::uint32_t kBleFrameMagicSecure = 0xBABEC0DE;
constexpr std::uint32_t kBleFrameMagicPlain = 0x00FF00FF;
constexpr std::size_t kBleFrameHeadLength = 8;
// The 16-bit length counts 4 bytes besides the payload.
constexpr std::size_t kBleFrameMaxPayload = 0xFFFF - 4;

enum BleFrameType : std::uint8_t {
    kBleFrameHello = 0x01,
    kBleFramePublicKey = 0x02,
    kBleFrameEncrypted = 0x03,
    kBleFramePlain = 0x04,
    kBleFramePrime = 0x11,
    kBleFramePeerKey = 0x12,
    kBleFrameEncryptedReply = 0x13,
    kBleFramePlainReply = 0x14,
};
// Reply codes of frames that carry no packet: 0xBE00 | type.
constexpr std::uint16_t kBleFrameCodeBase = 0xBE00;
constexpr std::uint16_t kBleFramePrimeCode = kBleFrameCodeBase | kBleFramePrime;
constexpr std::uint16_t kBleFramePeerCode = kBleFrameCodeBase | kBleFramePeerKey;

// Protocol types of the wrapper layer.
enum BleLinkProtocol : int {
    kBleProtocolPacket = 1,
    kBleProtocolSecure = 16,
    kBleProtocolPlainFrame = 160,
};

struct SECURE_FRAME {
    std::uint32_t magic = kBleFrameMagicSecure;
    std::uint16_t length = 4;
    std::uint8_t type = 0;
    std::uint8_t checksum = 0;
    BleBytes payload;

    std::size_t size() const { return std::size_t{length} + 4; }
};

// CRC-8/MAXIM (reflected 0x8C, initial 0, no final XOR) over up to 255 bytes.
std::uint8_t ble_frame_crc8(const std::uint8_t* bytes, std::size_t count);
// The CRC-8 of the serialised frame with the checksum byte as 0, over its first (size mod 256) bytes.
std::uint8_t ble_frame_checksum(const SECURE_FRAME& frame);
// A frame with length and checksum set; nothing when the payload does not fit the 16-bit length.
std::optional<SECURE_FRAME> ble_frame_new(std::uint8_t type, std::uint32_t magic, BleBytes payload);
BleBytes ble_frame_to_bytes(const SECURE_FRAME& frame);
SECURE_FRAME ble_frame_new_hello();
// Draws a new private exponent on `link`; nothing while the link has no usable prime (below 3).
std::optional<SECURE_FRAME> ble_frame_new_public_key(BleLinkExchange& link);
// Type 3: the packet enciphered with the link's shared value (unchanged before an exchange).
std::optional<SECURE_FRAME> ble_frame_new_encrypted(const std::uint8_t* bytes, std::size_t count,
                                                    const BleLinkExchange& link);

// The frame at the start of `bytes` when complete and intact (magic, length, checksum); bytes after
// it are ignored. Shared by the phone's parser and the simulated lock.
std::optional<SECURE_FRAME> ble_frame_decode(const std::uint8_t* bytes, std::size_t count);
// A reply frame as a CMD_RESULT: 0x11 and 0x12 give codes 0xBE11 and 0xBE12 with their values
// (nothing when the payload is shorter than them), 0x13/0x14 the inner packet (nothing when it does
// not parse), any other type the bare code 0xBE00 | type. pack_length is the frame size.
std::optional<CMD_RESULT> ble_frame_parse(const std::uint8_t* bytes, std::size_t count,
                                          const BleLinkExchange& link);

// Wraps a packet for a protocol: 16 → enciphered type-3 frame, 160 → plain type-4 frame, any other →
// the packet unchanged. Nothing for no bytes (or a packet too long for a frame).
std::optional<BleBytes> ble_link_pack(const std::uint8_t* bytes, std::size_t count, int protocol,
                                      const BleLinkExchange& link);
BleBytes ble_link_pack_hello();
std::optional<BleBytes> ble_link_pack_public_key(BleLinkExchange& link);
// Protocol 16 or 160 → a frame; any other → a bare packet.
std::optional<CMD_RESULT> ble_link_parse(const std::uint8_t* bytes, std::size_t count, int protocol,
                                         const BleLinkExchange& link);
