/*
 * Converts between dotted addresses and integers, and from hexadecimal text to bytes. The address
 * functions work in steps of eight bits per part. The two hexadecimal readers walk UTF-16 units in
 * pairs and share toByte, but treat irregular input differently: one removes spaces and refuses an
 * odd length, the other keeps the positions and reads what it can of each pair.
 */
#include "Utils/NSStringHex.h"

#include <string>

#include "Platform/Foundation/Text.h"

std::int64_t ipToInt(std::string_view text) {
    // The parts are counted first because the count fixes the shifts: four parts use 24, 16, 8 and
    // 0.
    std::size_t count = 1;
    for (char c : text) count += c == '.';
    if (count < 4) return 0;
    // Unsigned arithmetic: parts wrap as 64-bit sums do, shifts past 63 bits add nothing.
    std::uint64_t sum = 0;
    std::size_t index = 0, start = 0;
    while (true) {
        const auto at = text.find('.', start);
        const auto part =
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        const std::size_t shift = 8 * (count - 1 - index);
        // From nine parts on, the leading shifts reach 64 bits, which C++ leaves undefined for
        // this type, so those parts are skipped.
        if (shift < 64)
            sum += static_cast<std::uint64_t>(static_cast<std::int64_t>(platform::text::intValue(part)))
                   << shift;
        if (at == std::string_view::npos) break;
        start = at + 1;
        ++index;
    }
    return static_cast<std::int64_t>(sum);
}

std::string ipForInt(std::int64_t value) {
    return std::to_string(value >> 24) + "." + std::to_string((value >> 16) & 0xFF) + "." +
           std::to_string((value >> 8) & 0xFF) + "." + std::to_string(value & 0xFF);
}

namespace {
bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}
}  // namespace

int toByte(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return 0;
}

std::optional<platform::Bytes> stringToHex(std::string_view text) {
    std::u16string units = platform::text::toUtf16(text);
    std::erase(units, u' ');
    if (units.size() % 2) return std::nullopt;
    platform::Bytes out;
    out.reserve(units.size() / 2);
    // The even length checked above keeps i + 1 in range. A character that is no digit counts as
    // 0, so "1G" gives 0x10.
    for (std::size_t i = 0; i < units.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(toByte(units[i]) * 16 + toByte(units[i + 1])));
    return out;
}

platform::Bytes hexToBytes(std::string_view text) {
    const std::u16string units = platform::text::toUtf16(text);
    platform::Bytes out;
    out.reserve(units.size() / 2);
    for (std::size_t i = 0; i + 2 <= units.size(); i += 2) {
        // A scanner skips leading white space and reads the hexadecimal digits that follow.
        std::size_t k = i;
        while (k < i + 2 && (units[k] == u' ' || units[k] == u'\t' || units[k] == u'\n' || units[k] == u'\r'))
            ++k;
        // Reading stops at the first character that is no digit: " A" gives 0x0A, "1G" gives 0x01
        // and "GG" gives 0.
        unsigned value = 0;
        for (; k < i + 2; ++k) {
            if (!isHexDigit(units[k])) break;
            value = value * 16 + toByte(units[k]);
        }
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }
    return out;
}
