#pragma once
// Byte helpers of the lock-protocol tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Protocol/BleCmdCodec.h"

namespace ble_test {

// "DE C0 BE BA" → bytes; blanks are ignored.
inline BleBytes hex(const std::string& text) {
    BleBytes out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

inline BleBytes text(const std::string& s) {
    return BleBytes(s.begin(), s.end());
}

// A reply packet as a lock sends it.
inline BleBytes replyPacket(std::uint16_t code, std::uint32_t status, const BleBytes& data = {}) {
    BleBytes params(4);
    for (int i = 0; i < 4; ++i) params[i] = static_cast<std::uint8_t>(status >> (8 * i));
    params.insert(params.end(), data.begin(), data.end());
    return ble_cmd_new(CMD_VALUES{}, code, params)->serialize();
}

}  // namespace ble_test
