/*
 * Checks how received bytes become a reply, with no radio or lock involved: the tests build whole
 * replies in memory and hand them straight to the parser. The lock type picks one of two layouts,
 * the bare packet or the same packet wrapped in a plain frame, and input in the other layout
 * yields null. Null also stands for a reply that is not complete yet, which the growing-buffer
 * test offers one byte longer each time.
 */
#include <gtest/gtest.h>

#include "Classes/Ble/BleCmdHelper.h"
#include "Protocol/BleSecureFrame.h"
#include "tests/Protocol/BleTestBytes.h"
#include "tests/support/LockAppTest.h"

namespace {

using namespace ble_test;

class BleCmdHelperParseTest : public testing_support::LockAppTest {};

TEST_F(BleCmdHelperParseTest, ParserByLockType) {
    const BleBytes packet = replyPacket(0x2007, 0, hex("64 00 F0 5E 5A"));
    const BleBytes frame =
        ble_frame_to_bytes(*ble_frame_new(kBleFramePlainReply, kBleFrameMagicPlain, packet));
    const BleLinkExchange link;
    // No type, and types with no bit of 0xF0 set, take the packet; 16, 32, 128 and 160 take the
    // frame. 0x103 is above them all, yet its 0xF0 bits are clear, so it sides with 3.
    struct Case {
        std::optional<int> type;
        bool packetParses;
    } cases[] = {{std::nullopt, true}, {0, true},   {1, true},    {2, true},    {3, true},
                 {16, false},          {32, false}, {128, false}, {160, false}, {0x103, true}};
    for (const auto& c : cases) {
        auto fromPacket = BleCmdHelper::parseData(packet, c.type, link);
        auto fromFrame = BleCmdHelper::parseData(frame, c.type, link);
        EXPECT_EQ(fromPacket != nullptr, c.packetParses) << c.type.value_or(-1);
        EXPECT_EQ(fromFrame != nullptr, !c.packetParses) << c.type.value_or(-1);
        auto ack = fromPacket ? fromPacket : fromFrame;
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->cmdType(), 0x2007);
        EXPECT_EQ(ack->status(), 0);
        EXPECT_EQ(ack->extra(), hex("64 00 F0 5E 5A"));
        // The length is that of the input as received, so for a frame it counts the wrapper too.
        EXPECT_EQ(ack->length(), static_cast<std::int32_t>(fromPacket ? packet.size() : frame.size()));
    }
    EXPECT_TRUE(BleCmdHelper::parseBleData(packet));
    EXPECT_FALSE(BleCmdHelper::parseBleData(frame));
    EXPECT_TRUE(BleCmdHelper::parseF1Data(frame, link));
    EXPECT_FALSE(BleCmdHelper::parseF1Data(packet, link));
}

TEST_F(BleCmdHelperParseTest, GrowingBufferCompletesOnlyWhenWhole) {
    const BleBytes packet = replyPacket(0x2001, 0, BleBytes(16, 3));
    ASSERT_EQ(packet.size(), 47u);
    // Runs from 0 to 46 of the 47 bytes, so the empty buffer is covered as well.
    for (std::size_t n = 0; n < packet.size(); ++n)
        EXPECT_FALSE(BleCmdHelper::parseData(std::span(packet.data(), n), 1, {})) << n;
    EXPECT_TRUE(BleCmdHelper::parseData(packet, 1, {}));

    const BleBytes reply = replyPacket(0x2004, 0);
    EXPECT_FALSE(BleCmdHelper::parseData(std::span(reply.data(), 19), 1, {}));
    EXPECT_TRUE(BleCmdHelper::parseData(reply, 1, {}));
}

TEST_F(BleCmdHelperParseTest, ValidateResponseData) {
    EXPECT_TRUE(BleCmdHelper::validateResponseData(std::optional<BleBytes>(BleBytes{1})));
    EXPECT_FALSE(BleCmdHelper::validateResponseData(std::optional<BleBytes>(BleBytes{})));
    EXPECT_FALSE(BleCmdHelper::validateResponseData(std::optional<BleBytes>()));
    EXPECT_FALSE(BleCmdHelper::validateResponseData(platform::makeError(8, "x")));
}

}  // namespace
