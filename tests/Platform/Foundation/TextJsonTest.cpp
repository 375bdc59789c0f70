/*
 * Checks the text and JSON helpers through plain calls with fixed inputs; no state passes from one
 * test to another. The text tests cover UTF-16 lengths and prefixes, the splitting of a string
 * into user-visible characters, and lenient number reading. The JSON tests cover parsing, writing
 * and turning values into text. Much of the input is malformed on purpose: stray bytes, cut
 * sequences, broken JSON and numbers out of range must give a defined result.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Text.h"

using namespace platform;

TEST(TextTest, Utf16LengthCountsWhatTheUserSees) {
    struct Case {
        const char* text;
        std::size_t units;
    };
    // The literal "a\xFF" "b" is split because a hex escape takes every hex digit after it, and b
    // is one. In the cut sequence each of the two leftover bytes counts as one unit.
    for (const Case& c :
         std::initializer_list<Case>{{"", 0},
                                     {"abc", 3},
                                     {"前门", 2},
                                     {"\xF0\x9F\x94\x91", 2},  // a key emoji: a surrogate pair
                                     {"a\xFF"
                                      "b",
                                      3},                 // a stray byte counts one
                                     {"\xE5\x89", 2}}) {  // a cut sequence
        EXPECT_EQ(text::utf16Length(c.text), c.units) << c.text;
    }
}

TEST(TextTest, Utf16NonZeroBytesIsTheRemarkWidth) {
    struct Case {
        const char* text;
        std::size_t width;
    };
    // Each UTF-16 unit adds one for each of its two bytes that is not zero. The key emoji is D83D
    // DD11, so it gives 4; "a一b" is 0061 4E00 0062, so it gives 3.
    for (const Case& c : std::initializer_list<Case>{{"", 0},
                                                     {"abc 12", 6},
                                                     {"\xC3\xA9", 1},  // é, U+00E9: one byte
                                                     {"张三", 4},
                                                     {"一", 1},  // U+4E00: its low byte is zero
                                                     {"a一b", 3},
                                                     {"\xF0\x9F\x94\x91", 4}}) {  // a surrogate pair
        EXPECT_EQ(text::utf16NonZeroBytes(c.text), c.width) << c.text;
    }
}

TEST(TextTest, Utf16PrefixNeverCutsACharacter) {
    EXPECT_EQ(text::utf16Prefix("前门锁", 2), "前门");
    // The emoji needs units 2 and 3, so a limit of 2 drops it whole instead of leaving half a
    // surrogate pair.
    EXPECT_EQ(text::utf16Prefix("a\xF0\x9F\x94\x91", 2), "a");
    EXPECT_EQ(text::utf16Prefix("a\xF0\x9F\x94\x91", 3), "a\xF0\x9F\x94\x91");
    EXPECT_EQ(text::utf16Prefix("abc", 10), "abc");
    EXPECT_EQ(text::toUtf16("门\xF0\x9F\x94\x91").size(), 3u);
    EXPECT_EQ(text::fromUtf16(text::toUtf16("前门")), "前门");
}

TEST(TextTest, UserCharactersKeepWhatTheEyeSeesAsOneTogether) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> characters;
    };
    const Case cases[] = {
        {"plain", "a名", {"a", "名"}},
        {"combining accent", "e\u0301x", {"e\u0301", "x"}},
        {"joined family", "👨\u200D👩\u200D👧!", {"👨\u200D👩\u200D👧", "!"}},
        {"skin tone", "👍🏽", {"👍🏽"}},
        {"two flags", "🇨🇳🇯🇵", {"🇨🇳", "🇯🇵"}},
        {"carriage return and line feed", "\r\n", {"\r\n"}},
        {"a stray byte kept", "a\xff!", {"a", "\xff", "!"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text::userCharacters(c.text), c.characters);
    }
}

TEST(TextTest, NumbersReadAsThePhoneReadThem) {
    EXPECT_EQ(text::longLongValue(" 1767225600000ms"), 1767225600000LL);
    EXPECT_EQ(text::longLongValue("-12"), -12);
    EXPECT_EQ(text::longLongValue("abc"), 0);
    EXPECT_EQ(text::longLongValue(""), 0);
    // Values out of range stop at the type's nearest limit and do not wrap around.
    EXPECT_EQ(text::longLongValue("99999999999999999999"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(text::longLongValue("-99999999999999999999"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(text::intValue("3000000000"), std::numeric_limits<int>::max());
    EXPECT_DOUBLE_EQ(text::doubleValue(" 1.5e2x"), 150.0);
    // Reading stops at the x, so this is 0 and not hexadecimal 16.
    EXPECT_DOUBLE_EQ(text::doubleValue("0x10"), 0.0);
    EXPECT_DOUBLE_EQ(text::doubleValue("inf"), 0.0);
    EXPECT_DOUBLE_EQ(text::doubleValue(".5"), 0.5);
    // An exponent without digits is ignored and the number before it stands.
    EXPECT_DOUBLE_EQ(text::doubleValue("2e"), 2.0);
}

TEST(JsonTest, ParsingAndWritingNeverThrow) {
    EXPECT_EQ(json::parse("{\"rlt_code\":\"HH0000\"}")->at("rlt_code"), "HH0000");
    EXPECT_EQ(json::parse("{bad"), std::nullopt);
    EXPECT_EQ(json::parse(""), std::nullopt);
    // The brackets balance, so it is the depth of 100000 that gets this text refused.
    EXPECT_EQ(json::parse(std::string(100000, '[') + std::string(100000, ']')), std::nullopt);
    EXPECT_EQ(json::parse("[\"[[[[\"]")->at(0), "[[[[");  // brackets inside texts do not count
    EXPECT_EQ(json::compact({{"a", 1}}), "{\"a\":1}");
    // A lone lead byte is not valid UTF-8, so there is no text to return.
    EXPECT_EQ(json::pretty(json::Json("\xC3")), std::nullopt);
}

TEST(JsonTest, DescriptionOfServerValues) {
    const json::Json row = {{"id", 12}, {"name", "前门"}, {"on", true}, {"none", nullptr}, {"f", 1.5}};
    EXPECT_EQ(json::textOf(row, "id"), "12");
    EXPECT_EQ(json::textOf(row, "name"), "前门");
    EXPECT_EQ(json::textOf(row, "on"), "1");
    EXPECT_EQ(json::textOf(row, "f"), "1.5");
    // A null value and a missing key give the same empty result, while description turns null into
    // text.
    EXPECT_EQ(json::textOf(row, "none"), std::nullopt);
    EXPECT_EQ(json::textOf(row, "missing"), std::nullopt);
    EXPECT_EQ(json::description(nullptr), "<null>");
}
