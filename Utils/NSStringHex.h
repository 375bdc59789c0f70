#pragma once
// Text helpers of the lock address and hexadecimal text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Bytes.h"

// The address text a.b.c.d as (a<<24)+(b<<16)+(c<<8)+d. With n >= 4 parts, part i is added shifted by
// 8 x (n-1-i) bits (parts above 255 carry); 0 with fewer than four parts.
std::int64_t ipToInt(std::string_view text);

// Four numbers joined by ".": value >> 24 (not cut to 8 bits), then bits 16-23, 8-15 and 0-7.
std::string ipForInt(std::int64_t value);

// Strict form: blanks removed, then one byte per pair of characters (toByte of each); absent for an odd
// length, an empty block for the empty text.
std::optional<platform::Bytes> stringToHex(std::string_view text);

// The value 0-15 of a hexadecimal digit; 0 for any other character.
int toByte(char16_t character);

// Scanning form: each whole pair of characters read as a hexadecimal number (its low 8 bits); a last
// single character is ignored. Never absent.
platform::Bytes hexToBytes(std::string_view text);
