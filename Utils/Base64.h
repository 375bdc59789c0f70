#pragma once
// Base64 (standard alphabet, padded) of lock commands and other server bytes.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Bytes.h"

std::string base64Encode(const platform::Bytes& data);

// Decodes server text as the phone's decoder did with unknown characters ignored: characters outside the
// alphabet (line breaks, blanks, ...) are skipped and the first "=" ends the data; missing padding is
// accepted. Absent when nothing decodes or when a lone character is left over (no whole byte in it).
std::optional<platform::Bytes> base64Decode(std::string_view text);
