#pragma once
// The lock commands the lock service makes and the application relays unchanged: their parameter
// layouts (after the command code, little-endian); their codes and statuses are the table's
// (Protocol/BleCodes.h). Defined once here for the simulated lock and the lock service emulator.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Protocol/BleCmdCodec.h"
#include "Protocol/BleCodes.h"

namespace server_commands {

// 0x6004 — 12: valid from (Unix seconds, 32-bit); 16: valid until (Unix seconds, 32-bit).
struct OpenDoor {
    std::uint32_t valid_from = 0;
    std::uint32_t valid_until = 0;
};

enum PasswordKind : std::uint8_t { kFunctionPassword = 0, kCustomPassword = 1 };
constexpr std::size_t kMaxPasswordDigits = 12;

// 0x6005 (answered 0x2005) — 12: kind (8-bit); 13: slot (8-bit); 14: valid from (32-bit);
// 18: valid until (32-bit); 22: digit count n (8-bit, 4 to 12); 23: n ASCII digits.
struct Password {
    std::uint8_t kind = kCustomPassword;
    std::uint8_t slot = 0;
    std::uint32_t valid_from = 0;
    std::uint32_t valid_until = 0;
    std::string digits;
};

constexpr std::uint8_t kAllSlots = 0xFF;
// 0x600E — 12: kind (8-bit); 13: slot (8-bit, 0xFF every password of the kind).
struct PasswordDeletion {
    std::uint8_t kind = kCustomPassword;
    std::uint8_t slot = 0;
};

// 0x6008 — 12: four zero bytes (the same packet as the application's own reset): the lock deletes
// every password and makes a new key, which the application then fetches with 0x6001.

// 0x6014 — 12: valid from (32-bit); 16: valid until (32-bit). The lock waits for a card; the
// application polls with 0x6015 and confirms with 0x6016.
struct CardAdd {
    std::uint32_t valid_from = 0;
    std::uint32_t valid_until = 0;
};

// 0x6018 — 12: card number (32-bit).
struct CardDeletion {
    std::uint32_t card_num = 0;
};

// Packets for the lock whose address is in `values`. Nothing when a password is not 4 to 12 digits.
BleBytes openDoor(const CMD_VALUES& values, const OpenDoor& command);
std::optional<BleBytes> setPassword(const CMD_VALUES& values, const Password& command);
BleBytes deletePassword(const CMD_VALUES& values, const PasswordDeletion& command);
BleBytes resetSecret(const CMD_VALUES& values);
BleBytes addCard(const CMD_VALUES& values, const CardAdd& command);
BleBytes deleteCard(const CMD_VALUES& values, const CardDeletion& command);

// The lock's reading of the parameters; nothing when they are short or malformed.
std::optional<OpenDoor> parseOpenDoor(std::span<const std::uint8_t> params);
std::optional<Password> parsePassword(std::span<const std::uint8_t> params);
std::optional<PasswordDeletion> parsePasswordDeletion(std::span<const std::uint8_t> params);
std::optional<CardAdd> parseCardAdd(std::span<const std::uint8_t> params);
std::optional<CardDeletion> parseCardDeletion(std::span<const std::uint8_t> params);

}  // namespace server_commands
