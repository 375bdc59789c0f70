/*
 * Produces random bytes, numbers and UUIDs, all through one filling function. It draws on the
 * system's getrandom, or on a process-wide generator while one is seeded. The mutex covers seeding
 * and drawing, so they may happen on different threads.
 */
#include "Platform/Foundation/Random.h"

#include <sys/random.h>

#include <cstdio>
#include <mutex>
#include <random>
#include <stdexcept>

namespace platform {

namespace {
std::mutex g_mutex;
std::optional<std::mt19937_64> g_seeded;

void fill(std::uint8_t* out, std::size_t count) {
    {
        std::lock_guard lock(g_mutex);
        if (g_seeded) {
            for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>((*g_seeded)() >> 24);
            return;
        }
    }
    // getrandom may give fewer bytes than asked, so the loop goes on from where it stopped; a
    // failure throws, so no caller continues with a partly filled buffer.
    std::size_t done = 0;
    while (done < count) {
        auto n = ::getrandom(out + done, count - done, 0);
        if (n < 0) throw std::runtime_error("getrandom failed");
        done += static_cast<std::size_t>(n);
    }
}
}  // namespace

std::uint32_t Random::uint32() {
    std::uint32_t v;
    fill(reinterpret_cast<std::uint8_t*>(&v), sizeof v);
    return v;
}

std::uint32_t Random::uniform(std::uint32_t bound) {
    if (bound == 0) return 0;
    // Rejection sampling: no modulo bias.
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % bound);
    std::uint32_t v;
    // For bound 10 the limit is 4294967290: the six values from there up are drawn again, which
    // leaves each remainder equally likely.
    do {
        v = uint32();
    } while (v >= limit);
    return v % bound;
}

std::vector<std::uint8_t> Random::bytes(std::size_t count) {
    std::vector<std::uint8_t> out(count);
    fill(out.data(), count);
    return out;
}

std::string Random::uuid() {
    auto b = bytes(16);
    // The high half of byte 6 becomes 4, the version; the top bits of byte 8 become 10, the
    // variant, which prints as 8, 9, A or B.
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

void Random::seedForTests(std::optional<std::uint64_t> seed) {
    std::lock_guard lock(g_mutex);
    if (seed)
        g_seeded.emplace(*seed);
    else
        g_seeded.reset();
}

}  // namespace platform
