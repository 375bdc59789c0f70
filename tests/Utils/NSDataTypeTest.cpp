/*
 * Pins down the conversions between raw bytes, hex text, numbers and dotted addresses, including
 * what each one does with input that is too short, too long or malformed. Some reject such input
 * with nullopt while others read what they can, so the two hex readers are not interchangeable.
 */
#include "Utils/NSDataType.h"

#include <gtest/gtest.h>

#include "Utils/NSStringHex.h"

using platform::Bytes;

TEST(NSDataTypeTest, LockAddressFromAdvertisementBytes) {
    // The last byte comes first in the text: 07 00 00 0A reads as 10.0.0.7. Fewer than four bytes
    // give nullopt, and bytes after the fourth are ignored.
    EXPECT_EQ(dataToIPString({0x07, 0x00, 0x00, 0x0A}), "10.0.0.7");
    EXPECT_EQ(dataToIPString({0x07, 0x00, 0x0A}), std::nullopt);
    EXPECT_EQ(dataToIPString({0xFF, 0x01, 0x00, 0xC0, 0x55, 0x66}), "192.0.1.255");
}

TEST(NSDataTypeTest, AddressTextToNumberAndBack) {
    struct Case {
        const char* text;
        std::int64_t number;
    };
    const std::int64_t fivePart = (1LL << 32) + (2LL << 24) + (3LL << 16) + (4LL << 8) + 5;
    for (const Case& c : std::initializer_list<Case>{{"10.0.0.7", 0x0A000007},
                                                     {"1.2.3", 0},
                                                     {"", 0},
                                                     {"1.2.3.4.5", fivePart},
                                                     {"1.2.3.300", ipToInt("1.2.4.44")},
                                                     {" 7x.0.a.1", (7LL << 24) + 1}}) {
        EXPECT_EQ(ipToInt(c.text), c.number) << c.text;
    }
    EXPECT_EQ(ipForInt(0x0A000007), "10.0.0.7");
    // The top part keeps all bits above 24: 256 from the first part plus 2 gives 258.
    EXPECT_EQ(ipForInt(fivePart), "258.3.4.5");
    EXPECT_EQ(ipToInt("1.1.1.1.1.1.1.1.1.1"), ipToInt("1.1.1.1.1.1.1.1"));  // parts past bit 63 add nothing
}

TEST(NSDataTypeTest, LittleEndianIntegers) {
    EXPECT_EQ(dataForUnsignedInt(0x01020304), (Bytes{0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(dataForUnsignedShort(258), (Bytes{0x02, 0x01}));
    EXPECT_EQ(dataForUnsignedChar(0xAB), (Bytes{0xAB}));
}

TEST(NSDataTypeTest, HexTextStrictForm) {
    struct Case {
        const char* text;
        std::optional<Bytes> bytes;
    };
    // Blanks are dropped before pairing, and an odd count of digits gives nullopt. Unreadable
    // pairs become 00, and pairs are made of characters, not UTF-8 bytes: the two Chinese
    // characters give one byte.
    for (const Case& c : std::initializer_list<Case>{{"0A 1b", Bytes{0x0A, 0x1B}},
                                                     {"0A1", std::nullopt},
                                                     {"", Bytes{}},
                                                     {"zz", Bytes{0x00}},
                                                     {"中文", Bytes{0x00}},
                                                     {"ff00FF", Bytes{0xFF, 0x00, 0xFF}}}) {
        EXPECT_EQ(stringToHex(c.text), c.bytes) << c.text;
    }
}

TEST(NSDataTypeTest, HexTextScanningForm) {
    EXPECT_EQ(hexToBytes("0A1"), (Bytes{0x0A}));
    EXPECT_EQ(hexToBytes("a"), Bytes{});
    EXPECT_EQ(hexToBytes("ff10"), (Bytes{0xFF, 0x10}));
    // Blanks are not dropped here: the pairs are "A " and "z0", read as 0A and 00. A lone last
    // character is ignored.
    EXPECT_EQ(hexToBytes("A z0"), (Bytes{0x0A, 0x00}));
}

TEST(NSDataTypeTest, BytesToHexText) {
    // Bytes are written without a leading zero, 0A as "a" and 00 as "0", so the text cannot be
    // split back into bytes.
    EXPECT_EQ(dataToUUIDString({0x0A, 0x00, 0xFF, 0x10, 1, 2, 3, 4}), "a0ff101234");
    EXPECT_EQ(dataToUUIDString({1, 2, 3, 4, 5, 6, 7}), std::nullopt);
}

TEST(NSDataTypeTest, AddressWrittenAsCharacters) {
    EXPECT_EQ(ipStringForString("10.0.0.7"), "10.0.0.7");
    EXPECT_EQ(ipStringForString("192.168.1.100xyz"), "192.168.1.100");
    EXPECT_EQ(ipStringForString("1.2"), std::nullopt);
    EXPECT_EQ(ipStringForString("1.2.3.4.5"), "1.2.3.4");
    EXPECT_EQ(ipStringForString("a.b.cde.4"), "a.b..4");  // short parts stay as they are
    EXPECT_EQ(ipStringIntValueDataToIPString(platform::toBytes("10.0.0.7")), "10.0.0.7");
    EXPECT_EQ(ipStringIntValueDataToIPString(platform::toBytes("1.0.0.")), std::nullopt);  // 6 bytes
    EXPECT_EQ(ipStringIntValueDataToIPString(platform::toBytes("10.0.0.7\xC3\xA9.5")), "10.0.0.7");
    EXPECT_TRUE(isNumberString(""));
    EXPECT_FALSE(isNumberString("1a"));
    // Any binary reading of these four bytes would be nonzero.
    EXPECT_EQ(toInt({1, 2, 3, 4}), 0);
}
