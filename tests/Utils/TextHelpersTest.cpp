/*
 * Covers the small text helpers: null removal and JSON writing, blank checks, phone and digit
 * validation, MD5, Base64 and folder creation. Most cases sit in tables whose rows mark the edges
 * of a rule, and the failure message prints the input, so a new edge usually needs just a new row.
 * Only the folder tests need the app fixture, because they write below its home directory.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Utils/Base64.h"
#include "Utils/JsonString.h"
#include "Utils/MD5EncodeHelper.h"
#include "Utils/NSStringFile.h"
#include "Utils/PhoneNumberValidate.h"
#include "Utils/StringNull.h"
#include "tests/support/LockAppTest.h"

using nlohmann::json;
using platform::Bytes;

// Removal goes from dictionary to dictionary and stops at an array: its null entries stay, which
// keeps positions intact, and so do nulls in dictionaries inside it.
TEST(JsonStringTest, NullRemovalReachesNestedDictionariesButNotArrays) {
    const json in = {
        {"a", nullptr}, {"nested", {{"gone", nullptr}, {"n", 1}}}, {"list", {nullptr, {{"x", nullptr}}}}};
    const json out = filtNullObjectValue(in);
    EXPECT_EQ(out, (json{{"nested", {{"n", 1}}}, {"list", {nullptr, {{"x", nullptr}}}}}));
    // A value that is no dictionary yields an empty-handed object, never the array itself.
    EXPECT_TRUE(filtNullObjectValue(json::array()).is_object());
}

TEST(JsonStringTest, NullRemovalInPlaceLeavesWhatTheCopyLeaves) {
    for (const json& in :
         {json::parse(R"({"a":null,"n":{"gone":null,"m":{"x":null,"y":[null,{"z":null}]}}})"),
          json::parse(R"({"only":null})"), json::parse("[null,{\"a\":null}]"), json(nullptr), json("text")}) {
        json inPlace = in;
        removeNullObjectValues(inPlace);
        // The two forms differ for input that is no object: the in-place one leaves it as it was,
        // while the copying one returns an object. Such input is therefore compared with itself.
        EXPECT_EQ(inPlace, in.is_object() ? filtNullObjectValue(in) : in) << in.dump();
    }
}

TEST(JsonStringTest, PrettyTextOrAbsent) {
    const auto text = dictionaryToJsonString({{"t", "1767225600000"}});
    // Guards the dereferences that follow; a failed conversion gives nullopt. The text is then
    // parsed again, so the exact indentation stays open.
    ASSERT_TRUE(text);
    EXPECT_NE(text->find('\n'), std::string::npos);
    EXPECT_EQ(json::parse(*text), (json{{"t", "1767225600000"}}));
    EXPECT_EQ(json::parse(*arrayToJsonString({1, "中文"})), (json{1, "中文"}));
    EXPECT_EQ(dictionaryToJson({{"bad", "\xFF"}}), std::nullopt);  // not UTF-8: cannot be written
}

TEST(StringNullTest, BlankTexts) {
    struct Case {
        json value;
        bool blank;
    };
    // Blank means null, empty, or made of spaces, tabs and other horizontal white space. A line
    // break is not among them, and a number is not blank, not even 0.
    for (const Case& c : std::initializer_list<Case>{{nullptr, true},
                                                     {"", true},
                                                     {"  ", true},
                                                     {"\t\xE3\x80\x80", true},  // tab and ideographic space
                                                     {"\n", false},
                                                     {"0", false},
                                                     {" a ", false},
                                                     {0, false}}) {
        EXPECT_EQ(StringNull::isBlankString(c.value), c.blank) << c.value.dump();
    }
    EXPECT_TRUE(StringNull::isBlankString(std::optional<std::string>()));
    // The cast makes this a null text pointer; a bare nullptr is also what json takes for its null
    // value.
    EXPECT_TRUE(StringNull::isBlankString(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(StringNull::isBlankString(std::string("x")));
}

TEST(StringNullTest, FirstNotBlankSkipsAbsentAndBlankTexts) {
    // The line break wins over "a" because it does not count as blank. The text found is returned
    // untrimmed, as " b " shows below.
    EXPECT_EQ(StringNull::firstNotBlank({std::nullopt, " \t", "\n", "a"}), "\n");
    EXPECT_EQ(StringNull::firstNotBlank({"", " b ", "c"}), " b ");
    EXPECT_EQ(StringNull::firstNotBlank({std::nullopt, "  "}), std::nullopt);
    EXPECT_EQ(StringNull::firstNotBlank({}), std::nullopt);
}

TEST(ValidateTest, MobileNumbersAndDigits) {
    struct Case {
        const char* text;
        bool mobile;
        bool digits;
    };
    // A mobile number is 11 digits beginning with 1, with nothing after them, not even a line
    // break. It accepts digits of other scripts: the Arabic-Indic zero is two bytes but one
    // character, so ten digits plus it make 11. The digits-only check takes just 0 to 9, and
    // passes empty text because nothing in it is wrong.
    for (const Case& c :
         std::initializer_list<Case>{{"13800000000", true, true},
                                     {"23800000000", false, true},
                                     {"1380000000", false, true},
                                     {"138000000001", false, true},
                                     {"1380000000\xD9\xA0", true, false},  // Arabic-Indic zero
                                     {"13800000000\n", false, false},
                                     {"", false, true},
                                     {"12a", false, false}}) {
        EXPECT_EQ(PhoneNumberValidate::validateMobile(c.text), c.mobile) << c.text;
        EXPECT_EQ(IphoneNumberNotNumber::validateNumber(c.text), c.digits) << c.text;
    }
    // Absent text gets the same answers as empty text: no mobile number, yet digits only.
    EXPECT_FALSE(PhoneNumberValidate::validateMobile(std::optional<std::string>()));
    EXPECT_TRUE(IphoneNumberNotNumber::validateNumber(std::optional<std::string>()));
}

TEST(MD5EncodeHelperTest, LowercaseDigest) {
    // The argument is the content itself, not a path; no bytes at all still have a digest.
    EXPECT_EQ(MD5EncodeHelper::fileMD5({}), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5EncodeHelper::fileMD5(platform::toBytes("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Base64Test, RoundTripsEveryLength) {
    // Holds n bytes in round n, since it grows at the end of the loop. Lengths 0 to 9 meet each
    // padding case several times, and values from F0 up have the high bit set, which would expose
    // sign extension.
    Bytes data;
    for (int n = 0; n < 10; ++n) {
        const auto text = base64Encode(data);
        EXPECT_EQ(text.size() % 4, 0u);
        if (n == 0) {
            // Encoding nothing gives empty text, but decoding that gives nullopt, so empty data
            // does not survive the round trip.
            EXPECT_EQ(base64Decode(text), std::nullopt);
        } else {
            EXPECT_EQ(base64Decode(text), data) << text;
        }
        data.push_back(static_cast<std::uint8_t>(0xF0 + n));
    }
    EXPECT_EQ(base64Encode(platform::toBytes("foobar")), "Zm9vYmFy");
    // Two bytes are 16 bits, which take three characters and one padding sign.
    EXPECT_EQ(base64Encode(platform::toBytes("fo")), "Zm8=");
}

TEST(Base64Test, ServerTextSkipsUnknownCharactersAndIsAbsentWhenNothingDecodes) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    };
    // Each character carries 6 bits. Without its padding Zm9vYmE has 7 of them, 42 bits, enough
    // for 5 bytes. Zm9vY has 30 bits: three bytes and a lone sextet that cannot form a byte, and
    // this makes the whole result absent, including the three good bytes.
    for (const Case& c : std::initializer_list<Case>{{"Zm9v\r\nYmFy", "foobar"},
                                                     {" Zm9v YmE= ", "fooba"},
                                                     {"Zm9vYmE", "fooba"},  // padding missing
                                                     {"Zm8=Zm8=", "fo"},    // data ends at the padding
                                                     {"", std::nullopt},
                                                     {"!!!\n", std::nullopt},
                                                     {"====", std::nullopt},
                                                     {"Zm9vY", std::nullopt}}) {  // a lone sextet left
        auto decoded = base64Decode(c.text);
        EXPECT_EQ(decoded ? std::optional<std::string>(platform::toString(*decoded)) : std::nullopt, c.bytes)
            << c.text;
    }
}

class NSStringFileTest : public testing_support::LockAppTest {};

TEST_F(NSStringFileTest, FoldersLieUnderTheHome) {
    EXPECT_EQ(documentFolder(), (home() / "Documents").string());
    EXPECT_EQ(cachesFolder(), (home() / "Library" / "Caches").string());
    // Missing folders in between are created too, and asking again for an existing folder returns
    // the same path.
    const auto made = createSubFolder(documentFolder(), "image/sub");
    EXPECT_EQ(made, documentFolder() + "/image/sub");
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_EQ(createSubFolder(documentFolder(), "image/sub"), made);
    // A file in the way: the path comes back all the same.
    std::ofstream(documentFolder() + "/file") << "x";
    // The temporary stream has closed by now, so the file exists. A returned path alone does not
    // prove that there is a folder.
    EXPECT_EQ(createSubFolder(documentFolder(), "file"), documentFolder() + "/file");
    EXPECT_FALSE(std::filesystem::is_directory(documentFolder() + "/file"));
}
