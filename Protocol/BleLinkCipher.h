#pragma once
// The 32-bit Diffie-Hellman exchange of the secure envelope and the link cipher it seeds: one TEA
// block encryption turns the shared value into the seed of the Adobe Type 1 byte cipher.
// The exchange state belongs to one link (BleLinkExchange): a shared value is never used on a link
// other than the one whose exchange made it.

#include <cstddef>
#include <cstdint>
#include <optional>

struct DH_INFO {
    std::uint32_t modulus = 0;
    std::uint32_t base = 0;
    std::uint32_t peer = 0;
    std::uint32_t secret = 0;
    std::uint32_t own_public = 0;
    std::uint32_t shared = 0;
    bool has_shared = false;
};

// base^exponent mod modulus with exact 64-bit products; exponent 0 gives 1, a modulus of 0 or 1 gives 0.
std::uint32_t dh_pow_mod(std::uint32_t base, std::uint32_t exponent, std::uint32_t modulus);
inline std::uint32_t dh_mod_exp(std::uint32_t modulus, std::uint32_t base, std::uint32_t exponent) {
    return dh_pow_mod(base, exponent, modulus);
}
// -1 (record unchanged) when the modulus is below 3; else computes own public and shared value.
int dh_compute(DH_INFO& info);

// One TEA block encryption (32 cycles, delta 0x9E3779B9) of v[0], v[1] in place.
void tea_encrypt(std::uint32_t v[2], const std::uint32_t k[4]);
// The byte cipher's starting value for a shared value.
std::uint16_t link_cipher_seed(std::uint32_t shared);
// In place; each call starts again from the seed. Both feed the enciphered byte into the state.
void link_cipher_encrypt(std::uint8_t* bytes, std::size_t count, std::uint32_t shared);
void link_cipher_decrypt(std::uint8_t* bytes, std::size_t count, std::uint32_t shared);

// The exchange state of one lock link, on the phone's side.
class BleLinkExchange {
  public:
    std::uint32_t prime() const { return prime_; }
    std::uint32_t generator() const { return generator_; }
    std::uint32_t secret() const { return secret_; }
    const std::optional<DH_INFO>& dhInfo() const { return dh_; }
    std::optional<std::uint32_t> sharedValue() const;

    // Draws a new private exponent a = h + (r mod h), h = p >> 1, r from the CSPRNG, and returns
    // the public value g^a mod p. Nothing (state unchanged) while the prime is below 3.
    std::optional<std::uint32_t> makePublicValue();

    // The exchange driver's step once an 0x11 or 0x12 frame has arrived: stores the lock's prime and
    // generator (0x11) or computes the shared value from the lock's public value (0x12). False when the
    // bytes are no such frame, the prime is below 3, or no public value was sent on this link yet.
    bool acceptExchangeFrame(const std::uint8_t* bytes, std::size_t count);

    // Enciphers/deciphers in place with the shared value; false (bytes unchanged) without one.
    bool encrypt(std::uint8_t* bytes, std::size_t count) const;
    bool decrypt(std::uint8_t* bytes, std::size_t count) const;

    // A new link: forget everything.
    void reset() { *this = BleLinkExchange{}; }

  private:
    std::uint32_t prime_ = 0;
    std::uint32_t generator_ = 0;
    std::uint32_t secret_ = 0;
    bool secretDrawn_ = false;
    std::optional<DH_INFO> dh_;
};
