/*
 * Hashes a byte block in one OpenSSL call and spells the digest two hexadecimal digits per byte; a
 * failed digest gives the empty text.
 */
#include "Utils/MD5EncodeHelper.h"

#include <openssl/evp.h>

#include <cstdio>

std::string MD5EncodeHelper::fileMD5(const platform::Bytes& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr)) return {};
    std::string out;
    char piece[3];
    for (unsigned i = 0; i < length; ++i) {
        std::snprintf(piece, sizeof piece, "%02x", digest[i]);
        out += piece;
    }
    return out;
}
