/*
 * Lays out the parameters of lock commands as request packets, and reads such parameters back on
 * the lock's side. Builders assemble the bytes after the command code and hand them to the codec,
 * which needs the caller's values. Parsers receive only those bytes, so index 0 here is offset 12
 * in the header's layouts. Both halves share one layout and must change together. Parsers ignore
 * surplus trailing bytes and return nothing when too few arrive.
 */
#include "Peers/LockSim/ServerCommands.h"

#include <algorithm>

#include "Protocol/BleByteOrder.h"

namespace server_commands {

using namespace ble_bytes;

namespace {

BleBytes packet(const CMD_VALUES& values, std::uint16_t code, const BleBytes& params) {
    return ble_cmd_new(values, code, params)->serialize();
}

BleBytes window(std::uint32_t from, std::uint32_t until) {
    BleBytes params;
    append32(params, from);
    append32(params, until);
    return params;
}

// Checks length only: a window whose end precedes its start is still returned.
std::optional<std::pair<std::uint32_t, std::uint32_t>> readWindow(std::span<const std::uint8_t> p) {
    if (p.size() < 8) return std::nullopt;
    return std::pair{le32(p.data()), le32(p.data() + 4)};
}

bool validDigits(const std::string& digits) {
    return digits.size() >= 4 && digits.size() <= kMaxPasswordDigits &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

BleBytes openDoor(const CMD_VALUES& values, const OpenDoor& command) {
    return packet(values, kBleCmdUnlock, window(command.valid_from, command.valid_until));
}

// Digits are checked first, so the count fits its single byte. Four digits give 2 + 8 + 1 + 4 = 15
// parameter bytes, with the count at index 10.
std::optional<BleBytes> setPassword(const CMD_VALUES& values, const Password& command) {
    if (!validDigits(command.digits)) return std::nullopt;
    BleBytes params = {command.kind, command.slot};
    const BleBytes w = window(command.valid_from, command.valid_until);
    params.insert(params.end(), w.begin(), w.end());
    params.push_back(static_cast<std::uint8_t>(command.digits.size()));
    params.insert(params.end(), command.digits.begin(), command.digits.end());
    return packet(values, kBleCmdSetFuncPW, params);
}

BleBytes deletePassword(const CMD_VALUES& values, const PasswordDeletion& command) {
    // The two zeros fill the parameters to four bytes; parsePasswordDeletion reads only the first
    // two.
    return packet(values, kBleCmdDeletePassword, {command.kind, command.slot, 0, 0});
}

BleBytes resetSecret(const CMD_VALUES& values) {
    return ble_cmd_reset(values).serialize();
}

BleBytes addCard(const CMD_VALUES& values, const CardAdd& command) {
    return packet(values, kBleCmdAddCard, window(command.valid_from, command.valid_until));
}

BleBytes deleteCard(const CMD_VALUES& values, const CardDeletion& command) {
    BleBytes params;
    append32(params, command.card_num);
    return packet(values, kBleCmdDeleteCard, params);
}

std::optional<OpenDoor> parseOpenDoor(std::span<const std::uint8_t> params) {
    auto w = readWindow(params);
    if (!w) return std::nullopt;
    return OpenDoor{w->first, w->second};
}

std::optional<Password> parsePassword(std::span<const std::uint8_t> params) {
    // Eleven bytes cover kind, slot, window and count. That leaves at least nine for readWindow,
    // which needs eight, so its result is dereferenced unchecked.
    if (params.size() < 11) return std::nullopt;
    Password p;
    p.kind = params[0];
    p.slot = params[1];
    auto w = readWindow(params.subspan(2));
    p.valid_from = w->first;
    p.valid_until = w->second;
    const std::size_t n = params[10];
    // The count comes from the packet and can be up to 255, so it must be checked before the copy:
    // a count of 6 needs 17 bytes.
    if (params.size() < 11 + n) return std::nullopt;
    p.digits.assign(params.begin() + 11, params.begin() + 11 + n);
    // Counts outside 4 to 12 are refused here, after the copy.
    if (!validDigits(p.digits) || p.kind > kCustomPassword) return std::nullopt;
    return p;
}

std::optional<PasswordDeletion> parsePasswordDeletion(std::span<const std::uint8_t> params) {
    if (params.size() < 2) return std::nullopt;
    return PasswordDeletion{params[0], params[1]};
}

std::optional<CardAdd> parseCardAdd(std::span<const std::uint8_t> params) {
    auto w = readWindow(params);
    if (!w) return std::nullopt;
    return CardAdd{w->first, w->second};
}

std::optional<CardDeletion> parseCardDeletion(std::span<const std::uint8_t> params) {
    if (params.size() < 4) return std::nullopt;
    return CardDeletion{le32(params.data())};
}

}  // namespace server_commands
