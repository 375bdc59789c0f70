#pragma once
// Byte-block helpers: little-endian integers, the lock address between its advertisement bytes and its
// dotted text, and hexadecimal text of bytes. Absent results are std::nullopt.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Bytes.h"

// The lock address text of the first four bytes, byte 3 first (07 00 00 0A reads "10.0.0.7");
// absent with fewer than 4 bytes.
std::optional<std::string> dataToIPString(const platform::Bytes& data);

// Little-endian blocks: least significant byte first.
platform::Bytes dataForUnsignedInt(std::uint32_t value);
platform::Bytes dataForUnsignedShort(std::uint16_t value);
platform::Bytes dataForUnsignedChar(std::uint8_t value);

// Whether every character is one of 0 to 9 (the empty text passes).
bool isNumberString(std::string_view text);

// Lowercase hexadecimal of every byte without leading zeros (0x0A gives "a"), concatenated; absent with
// fewer than 8 bytes. Not a standard UUID text.
std::optional<std::string> dataToUUIDString(const platform::Bytes& data);

// An address written as characters: the leading single-byte characters of the block (at least 7 bytes)
// read by ipStringForString.
std::optional<std::string> ipStringIntValueDataToIPString(const platform::Bytes& data);

// The first four "."-separated parts of the text, each part longer than two characters cut to its
// leading digits; absent with fewer than four parts.
std::optional<std::string> ipStringForString(std::string_view text);

// A placeholder kept for its callers: always 0.
std::int32_t toInt(const platform::Bytes& data);
