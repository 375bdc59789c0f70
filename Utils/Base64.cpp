/*
 * Converts bytes to padded Base64 text and back, with both directions resting on one alphabet
 * string. Encoding joins three bytes into 24 bits and cuts them into four sextets; decoding
 * collects sextets until four of them make three bytes again. Leftovers at the end are handled
 * separately in each direction, and no state is kept between calls.
 */
#include "Utils/Base64.h"

#include <array>

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> makeReverse() {
    std::array<signed char, 256> table{};
    // The fill comes first because 0 is a real value, that of 'A', and cannot mark a character
    // outside the alphabet.
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}
constexpr auto kReverse = makeReverse();
}  // namespace

std::string base64Encode(const platform::Bytes& data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const std::uint32_t v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes remain. The single byte 0x4D gives sextets 19 and 16, written as "TQ==".
    if (const auto rest = data.size() - i) {
        const std::uint32_t v = data[i] << 16 | (rest > 1 ? data[i + 1] << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<platform::Bytes> base64Decode(std::string_view text) {
    platform::Bytes out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;  // sextets in the current group
    for (char c : text) {
        if (c == '=') break;
        const int v = kReverse[static_cast<unsigned char>(c)];
        if (v < 0) continue;
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 1) return std::nullopt;
    // Two sextets hold 12 bits, one byte and 4 spare bits to shift out; three hold 18, two bytes
    // and 2 spare bits.
    if (count == 2) out.push_back(static_cast<std::uint8_t>(bits >> 4));
    if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(bits >> 10));
        out.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    if (out.empty()) return std::nullopt;
    return out;
}
