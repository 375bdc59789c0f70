/*
 * Converts byte blocks to text and integers to byte blocks, keeping no state. The three integer
 * writers share one loop. The address reader for character blocks first collects the text, then
 * hands it to the same part-by-part cleaner that callers can use directly. Input that is too short
 * gives an absent result rather than a partial one.
 */
#include "Utils/NSDataType.h"

#include <cstdio>
#include <vector>

#include "Platform/Foundation/Text.h"

namespace {
platform::Bytes littleEndian(std::uint32_t value, int count) {
    platform::Bytes out(count);
    for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return out;
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        // Empty parts are kept: "1..2" gives three parts, and a text without the separator gives
        // one.
        parts.emplace_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}
}  // namespace

std::optional<std::string> dataToIPString(const platform::Bytes& data) {
    if (data.size() < 4) return std::nullopt;
    return std::to_string(data[3]) + "." + std::to_string(data[2]) + "." + std::to_string(data[1]) + "." +
           std::to_string(data[0]);
}

platform::Bytes dataForUnsignedInt(std::uint32_t value) {
    return littleEndian(value, 4);
}
platform::Bytes dataForUnsignedShort(std::uint16_t value) {
    return littleEndian(value, 2);
}
platform::Bytes dataForUnsignedChar(std::uint8_t value) {
    return littleEndian(value, 1);
}

bool isNumberString(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::string> dataToUUIDString(const platform::Bytes& data) {
    if (data.size() < 8) return std::nullopt;
    std::string out;
    out.reserve(data.size() * 2);
    char piece[3];
    for (auto b : data) {
        std::snprintf(piece, sizeof piece, "%x", b);
        out += piece;
    }
    return out;
}

std::optional<std::string> ipStringIntValueDataToIPString(const platform::Bytes& data) {
    if (data.size() < 7) return std::nullopt;
    std::string text;
    for (auto b : data) {
        // The first such byte ends the text, and whatever follows it in the block is dropped.
        if (b >= 0x80) break;  // not a character by itself
        text += static_cast<char>(b);
    }
    return ipStringForString(text);
}

std::optional<std::string> ipStringForString(std::string_view text) {
    auto parts = split(text, '.');
    if (parts.size() < 4) return std::nullopt;
    std::string out;
    for (int i = 0; i < 4; ++i) {
        auto& part = parts[i];
        // Parts of one or two characters pass unchecked, so "5x" stays as it is, while "10ab" is
        // cut to "10" and "abc" becomes empty.
        if (platform::text::utf16Length(part) > 2) {
            std::size_t digits = 0;
            while (digits < part.size() && isNumberString(std::string_view(part).substr(digits, 1))) ++digits;
            part.resize(digits);
        }
        if (i) out += '.';
        out += part;
    }
    return out;
}

std::int32_t toInt(const platform::Bytes&) {
    return 0;
}
