#pragma once
// Random numbers. Everything that protects something (private exponents, passwords,
// identifiers) comes from the operating system's CSPRNG. Tests may seed a deterministic source.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Random {
  public:
    static std::uint32_t uint32();
    // Uniform in [0, bound); 0 when bound is 0.
    static std::uint32_t uniform(std::uint32_t bound);
    static std::vector<std::uint8_t> bytes(std::size_t count);
    // A random (version 4) UUID in upper-case text, as the phone printed them.
    static std::string uuid();
    // Deterministic numbers for tests; std::nullopt returns to the CSPRNG.
    static void seedForTests(std::optional<std::uint64_t> seed);
};

}  // namespace platform
