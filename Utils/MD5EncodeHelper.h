#pragma once
// The MD5 text the firmware download is checked against.

#include <string>

#include "Platform/Foundation/Bytes.h"

class MD5EncodeHelper {
  public:
    // The MD5 digest of the bytes as 32 lowercase hexadecimal digits.
    static std::string fileMD5(const platform::Bytes& data);
};
