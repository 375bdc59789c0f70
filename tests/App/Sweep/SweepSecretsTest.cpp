// The search for secrets in the phone's files: each form a secret may be written in is found, and a
// secret of digits only where it stands alone, not where the same digits are part of something longer.

#include <gtest/gtest.h>

#include "tests/App/Sweep/SweepSecrets.h"

namespace sweep {
namespace {

TEST(SweepSecretsTest, FindsASecretInEachFormButDigitsOnlyWhereTheyStandAlone) {
    const SecretSearch search({{"a keypad password", "246810"}, {"the Wi-Fi password", "home&2026 ok"}});
    const struct {
        const char* text;
        const char* found;  // none: nothing is
    } kCases[] = {
        {R"({"pwd": "246810"})", "a keypad password, in clear, in f"},
        {"pwd=246810&lock=3", "a keypad password, in clear, in f"},
        {"密码246810。", "a keypad password, in clear, in f"},
        {"3234363831 30", nullptr},
        {"hex 323436383130.", "a keypad password, as hexadecimal, in f"},
        {"wifi=home%262026%20ok", "the Wi-Fi password, in a query, in f"},
        {"\"aG9tZSYyMDI2IG9r\"", "the Wi-Fi password, as base64, in f"},
        // Inside a longer number: a time, an id.
        {"\"time\": 1781246810,", nullptr},
        {"2468101", nullptr},
        {R"({"getTokenTime": "1797448226.246810"})", nullptr},
        {"[246810.5, 1.246810]", nullptr},
        {"lock 10.1.2.3. 246810.", "a keypad password, in clear, in f"},
        // Inside an identifier drawn at random, or any word of letters and digits.
        {R"({"10.1.5.3": "0C3D9E2A-77B1-4F0E-9A24-C246810FD3A1"})", nullptr},
        {"x246810", nullptr},
    };
    for (const auto& c : kCases) {
        const auto leaks = search.leaksIn(c.text, "f");
        if (!c.found) {
            EXPECT_TRUE(leaks.empty()) << c.text << ": " << (leaks.empty() ? "" : leaks.front().told());
            continue;
        }
        ASSERT_EQ(leaks.size(), 1u) << c.text;
        EXPECT_EQ(leaks.front().what, c.found) << c.text;
    }
    // What stood before it, from its line's start, says where it was written.
    const auto leaks = search.leaksIn("first line\n  \"pwd\": \"246810\"", "f");
    ASSERT_EQ(leaks.size(), 1u);
    EXPECT_EQ(leaks.front().before, "  \"pwd\": \"");
}

}  // namespace
}  // namespace sweep
