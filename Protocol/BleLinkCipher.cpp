/*
 * Agrees on a shared 32-bit value with the peer and enciphers link bytes with it. A prime frame
 * goes to acceptExchangeFrame, makePublicValue then draws a secret and returns the value to send,
 * and the peer's frame completes the shared value. From then on encrypt and decrypt work in place,
 * with a 16-bit state seeded from that value through TEA.
 */
#include "Protocol/BleLinkCipher.h"

#include "Platform/Foundation/Random.h"
#include "Protocol/BleSecureFrame.h"

namespace {
constexpr std::uint16_t kCipherC1 = 52845;
constexpr std::uint16_t kCipherC2 = 22719;
}  // namespace

std::uint32_t dh_pow_mod(std::uint32_t base, std::uint32_t exponent, std::uint32_t modulus) {
    // An exponent of 0 gives 1 whatever the modulus; the next test keeps a modulus of 0 away from
    // the divisions.
    if (exponent == 0) return 1;
    if (modulus <= 1) return 0;
    std::uint64_t result = 1;
    std::uint64_t power = base % modulus;
    // Square and multiply from the lowest bit. For 3 to the power 5 modulo 7, bit 0 gives 3, the
    // squares are 2 and 4, and bit 2 gives 12 % 7 = 5. Both factors stay below 2^32, so the
    // products fit 64 bits.
    for (int bit = 0; bit < 32; ++bit) {
        if (exponent & (1u << bit)) result = (result * power) % modulus;
        power = (power * power) % modulus;
    }
    return static_cast<std::uint32_t>(result);
}

int dh_compute(DH_INFO& info) {
    if (info.modulus < 3) return -1;
    info.own_public = dh_pow_mod(info.base, info.secret, info.modulus);
    info.shared = dh_pow_mod(info.peer, info.secret, info.modulus);
    info.has_shared = true;
    return 0;
}

void tea_encrypt(std::uint32_t v[2], const std::uint32_t k[4]) {
    std::uint32_t y = v[0], z = v[1], sum = 0;
    constexpr std::uint32_t delta = 0x9E3779B9;
    for (int i = 0; i < 32; ++i) {
        sum += delta;
        y += ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
        // Uses the y just updated, so the two lines cannot be swapped.
        z += ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
    }
    v[0] = y;
    v[1] = z;
}

std::uint16_t link_cipher_seed(std::uint32_t shared) {
    const std::uint32_t key[4] = {shared, shared, shared, shared};
    std::uint32_t block[2] = {shared, ~shared};
    tea_encrypt(block, key);
    return static_cast<std::uint16_t>(block[0] + (block[1] >> 16));
}

static inline std::uint16_t nextState(std::uint8_t enciphered, std::uint16_t r) {
    // Unsigned arithmetic: the 16-bit state wraps, and a promoted int product would overflow.
    const std::uint32_t sum = std::uint32_t{enciphered} + r;
    return static_cast<std::uint16_t>(sum * std::uint32_t{kCipherC1} + std::uint32_t{kCipherC2});
}

void link_cipher_encrypt(std::uint8_t* bytes, std::size_t count, std::uint32_t shared) {
    std::uint16_t r = link_cipher_seed(shared);
    for (std::size_t i = 0; i < count; ++i) {
        // The state advances on the enciphered byte, which both sides have. Each call starts again
        // from the seed, so a buffer must be deciphered from its first byte.
        const std::uint8_t e = bytes[i] ^ static_cast<std::uint8_t>(r >> 8);
        r = nextState(e, r);
        bytes[i] = e;
    }
}

void link_cipher_decrypt(std::uint8_t* bytes, std::size_t count, std::uint32_t shared) {
    std::uint16_t r = link_cipher_seed(shared);
    for (std::size_t i = 0; i < count; ++i) {
        // Kept before it is overwritten, because nextState needs the enciphered value.
        const std::uint8_t e = bytes[i];
        bytes[i] = e ^ static_cast<std::uint8_t>(r >> 8);
        r = nextState(e, r);
    }
}

std::optional<std::uint32_t> BleLinkExchange::sharedValue() const {
    if (dh_ && dh_->has_shared) return dh_->shared;
    return std::nullopt;
}

std::optional<std::uint32_t> BleLinkExchange::makePublicValue() {
    if (prime_ < 3) return std::nullopt;
    const std::uint32_t h = prime_ >> 1;
    const std::uint32_t r = platform::Random::uint32() & 0x7FFFFFFFu;
    // Lies between h and 2h - 1: for a prime of 23, h is 11 and the secret 11 to 21. The test
    // above keeps h from being 0.
    secret_ = h + (r % h);
    secretDrawn_ = true;
    return dh_pow_mod(generator_, secret_, prime_);
}

bool BleLinkExchange::acceptExchangeFrame(const std::uint8_t* bytes, std::size_t count) {
    auto result = ble_frame_parse(bytes, count, *this);
    if (!result) return false;
    if (result->code == kBleFramePrimeCode) {
        if (result->dh_prime < 3) return false;
        // The earlier dh_ stays, so sharedValue() returns the old value until a peer frame is
        // accepted.
        prime_ = result->dh_prime;
        generator_ = result->dh_generator;
        secretDrawn_ = false;  // a new exchange: the next 0x12 needs a public value drawn for this prime
        return true;
    }
    if (result->code == kBleFramePeerCode) {
        if (!secretDrawn_ || prime_ < 3) return false;
        // Worked out in a local copy, so a failure leaves the current shared value as it was.
        DH_INFO info{prime_, generator_, result->dh_peer, secret_, 0, 0, false};
        if (dh_compute(info) != 0) return false;
        dh_ = info;
        return true;
    }
    return false;
}

bool BleLinkExchange::encrypt(std::uint8_t* bytes, std::size_t count) const {
    auto k = sharedValue();
    // Before an exchange completes, or for a null or empty buffer, nothing is changed.
    if (!k || !bytes || count == 0) return false;
    link_cipher_encrypt(bytes, count, *k);
    return true;
}

bool BleLinkExchange::decrypt(std::uint8_t* bytes, std::size_t count) const {
    auto k = sharedValue();
    if (!k || !bytes || count == 0) return false;
    link_cipher_decrypt(bytes, count, *k);
    return true;
}
