/*
 * Checks the byte layout and refusal rules of the packets exchanged with the lock. Static builders
 * on Cmd turn their arguments, and the values last given to initParams, into bytes; ble_cmd_parse,
 * its view form and ble_cmd_parse_request read such bytes back. A packet is a 15-byte header, a
 * 12-byte prefix that ends in the command code, then the command's own fields, with numbers stored
 * low byte first. The initParams values outlive the call that sets them, so comparisons of a built
 * packet with kFetchKeyPacket need the state from before any set-up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Protocol/BleCmd.h"
#include "Protocol/BleCmdCodec.h"
#include "tests/Protocol/BleTestBytes.h"
#include "tests/support/LockAppTest.h"

namespace {

using Cmd = CN_Quorvex_Locker_Ble_BleCmd;
using namespace ble_test;

// Bytes 0 to 14 are the header, with the body length 16 at offsets 7 and 8 (10 00) and the CRC at
// 11 to 14 (24 B2 F5 FC). The body holds the code 0x6001 as 01 60 at offsets 25 and 26 and ends in
// four zero bytes, so the size is 15 + 16 = 31. Later tests cut and damage copies of it by offset.
const BleBytes kFetchKeyPacket =
    hex("07 00 00 0A 10 00 00 10 00 10 00 24 B2 F5 FC 00 00 00 00 00 00 00 00 00 00 01 60 00 00 00 00");

class BleCmdCodecTest : public testing_support::LockAppTest {};

// The CRC starts at zero and is not inverted at the end, so the nine digits give 2DFD2D88 rather
// than the CBF43926 of the common CRC-32 with the same polynomial.
TEST_F(BleCmdCodecTest, Crc32CheckValue) {
    const std::string digits = "123456789";
    EXPECT_EQ(ble_crc32(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0x2DFD2D88u);
}

// The bitwise definition the CRC's tables stand for.
std::uint32_t bitwiseCrc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc) {
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        // Works from the low bit up: the polynomial is folded in when the bit shifted out is 1.
        // From crc 1 one step gives EDB88320, from crc 2 it gives 1.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

// Every length crosses the eight-, four- and one-byte steps differently; a run continued at any split
// gives the CRC of the whole.
TEST_F(BleCmdCodecTest, Crc32MatchesTheBitwiseDefinitionAtEveryLengthAndSplit) {
    BleBytes bytes(40);
    // 37 is odd, so the forty values all differ (11, 48, 85 and so on), and bytes taken in the
    // wrong order can show up in the result.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const std::uint32_t whole = bitwiseCrc32(bytes.data(), n, 0);
        EXPECT_EQ(ble_crc32(bytes.data(), n), whole) << n;
        // A start value other than zero shows that the third argument really enters the
        // calculation.
        EXPECT_EQ(ble_crc32(bytes.data(), n, 0x12345678u), bitwiseCrc32(bytes.data(), n, 0x12345678u)) << n;
        // The CRC of the first part is the start value of the second. Splits 0 and n leave one
        // part empty, and an empty part must hand its start value back unchanged.
        for (std::size_t split = 0; split <= n; ++split)
            EXPECT_EQ(ble_crc32(bytes.data() + split, n - split, ble_crc32(bytes.data(), split)), whole)
                << n << " split at " << split;
    }
}

TEST_F(BleCmdCodecTest, FetchKeyPacketBeforeAnySetUpIsTheGoldenVector) {
    EXPECT_EQ(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKey(), kFetchKeyPacket);
}

TEST_F(BleCmdCodecTest, SetUpValuesGoIntoHeaderAndPrefix) {
    const std::uint8_t pre[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Values wider than their field keep their low byte: 0x1FF becomes FF at offset 6, 0x102
    // becomes 02 at 15 and 0x3AB becomes AB at 24, after the eight bytes of pre. The first
    // argument keeps all four bytes, lowest first.
    Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_initParams(0xC0A80164, 0x1FF, 0x102, pre, 0x3AB);
    const BleBytes packet = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower();
    ASSERT_EQ(packet.size(), 31u);
    EXPECT_EQ(BleBytes(packet.begin(), packet.begin() + 4), hex("64 01 A8 C0"));
    EXPECT_EQ(packet[6], 0xFF);
    EXPECT_EQ(BleBytes(packet.begin() + 15, packet.begin() + 27), hex("02 01 02 03 04 05 06 07 08 AB 07 60"));
    EXPECT_TRUE(ble_cmd_parse(packet.data(), packet.size()));
}

TEST_F(BleCmdCodecTest, ParsesTheFetchKeyPacket) {
    auto r = ble_cmd_parse(kFetchKeyPacket.data(), kFetchKeyPacket.size());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 0x6001);
    EXPECT_EQ(r->status, 0u);
    EXPECT_EQ(r->pack_length, 31u);
    // The 16 body bytes are used up by the 12-byte prefix and a 4-byte status, which leaves no
    // data.
    EXPECT_EQ(r->data_length, 0u);
    EXPECT_TRUE(r->data.empty());
    EXPECT_FALSE(ble_cmd_parse(kFetchKeyPacket.data(), 30));
}

TEST_F(BleCmdCodecTest, AnyChangedByteIsRefused) {
    for (std::size_t i = 0; i < kFetchKeyPacket.size(); ++i) {
        // Changes the lowest bit, the highest bit, then all eight bits. The positions include the
        // length bytes and the CRC's own four bytes, so a check that skipped part of the header
        // would fail here.
        for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            BleBytes damaged = kFetchKeyPacket;
            damaged[i] ^= flip;
            EXPECT_FALSE(ble_cmd_parse(damaged.data(), damaged.size())) << "byte " << i;
        }
    }
}

// A packet whose CRC is right but whose header describes a body it lacks or cannot hold.
BleBytes withBodyLength(BleBytes packet, std::uint16_t length) {
    // The packet is taken by value, so the caller's bytes stay as they were. The length goes in
    // low byte first: 17 becomes 11 00.
    packet[7] = static_cast<std::uint8_t>(length);
    packet[8] = static_cast<std::uint8_t>(length >> 8);
    // The CRC covers the whole packet with its own four bytes at zero. With the old CRC left in
    // place the new one would be wrong, and the parser would refuse the packet for that instead of
    // for its length.
    std::memset(packet.data() + 11, 0, 4);
    const std::uint32_t crc = ble_crc32(packet.data(), packet.size());
    std::memcpy(packet.data() + 11, &crc, 4);
    return packet;
}

TEST_F(BleCmdCodecTest, AcceptRejectTable) {
    const BleBytes power = replyPacket(0x2007, 0, hex("64 00 F0 5E 5A"));
    // The CRC runs over all the bytes handed in, not just the declared length, so one extra zero
    // byte is enough for a refusal. The same 32 bytes pass once withBodyLength has computed the
    // CRC again.
    BleBytes trailing = kFetchKeyPacket;
    trailing.push_back(0);
    // A reply body needs at least 16 bytes, prefix and status, so 15 is refused even with a right
    // CRC. For 0xFFFF the total is 15 + 65535 = 65550, which would wrap to 14 in sixteen bits and
    // seem to fit. A declared end before the last byte is allowed: 15 + 16 = 31 of 32.
    struct Case {
        const char* name;
        BleBytes bytes;
        bool accepted;
    } cases[] = {
        {"empty", {}, false},
        {"26 bytes", BleBytes(kFetchKeyPacket.begin(), kFetchKeyPacket.begin() + 26), false},
        {"first 19 of 31", BleBytes(kFetchKeyPacket.begin(), kFetchKeyPacket.begin() + 19), false},
        {"whole packet", kFetchKeyPacket, true},
        {"reply with data", power, true},
        {"reply cut by one", BleBytes(power.begin(), power.end() - 1), false},
        {"trailing byte outside the CRC", trailing, false},
        {"body length 15", withBodyLength(kFetchKeyPacket, 15), false},
        {"body longer than the bytes", withBodyLength(kFetchKeyPacket, 17), false},
        {"body length 0xFFFF", withBodyLength(kFetchKeyPacket, 0xFFFF), false},
        {"shorter body length inside the bytes", withBodyLength(trailing, 16), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ble_cmd_parse(c.bytes.data(), c.bytes.size()).has_value(), c.accepted) << c.name;
        EXPECT_EQ(ble_cmd_parse_view(c.bytes.data(), c.bytes.size()).has_value(), c.accepted) << c.name;
    }
}

TEST_F(BleCmdCodecTest, RequestParseTakesShortBodies) {
    // Without data the body is the 12-byte prefix and a 2-byte count, 14 bytes in all, too short
    // for the reply parser. The request parser expects no status and returns what follows the
    // prefix as params, here just the count.
    const BleBytes empty = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiPwd(0, {});
    ASSERT_EQ(empty.size(), 15u + 14u);
    EXPECT_FALSE(ble_cmd_parse(empty.data(), empty.size()));
    auto request = ble_cmd_parse_request(empty.data(), empty.size());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->code, 0x6011);
    EXPECT_EQ(request->lock_id, kBleDefaultLockId);
    EXPECT_EQ(request->params, hex("00 00"));
    BleBytes damaged = empty;
    damaged.back() ^= 1;
    EXPECT_FALSE(ble_cmd_parse_request(damaged.data(), damaged.size()));
    // 26 is one byte short of header plus prefix, 15 + 12, so the code at offsets 25 and 26 would
    // be incomplete.
    EXPECT_FALSE(ble_cmd_parse_request(empty.data(), 26));
    EXPECT_FALSE(ble_cmd_parse_request(nullptr, 0));
}

TEST_F(BleCmdCodecTest, ReplyLengths) {
    const BleBytes power = replyPacket(0x2007, 0, hex("64 00 F0 5E 5A"));
    // 12 prefix bytes, 4 status bytes and 5 data bytes make 21; pack_length adds the 15 of the
    // header and gives 36.
    EXPECT_EQ(power[7], 21);
    auto r = ble_cmd_parse(power.data(), power.size());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->pack_length, 36u);
    EXPECT_EQ(r->data_length, 5u);
    EXPECT_EQ(r->data, hex("64 00 F0 5E 5A"));
    // The view reads the same fields and points into the packet instead of copying its data.
    auto view = ble_cmd_parse_view(power.data(), power.size());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->code, 0x2007);
    EXPECT_EQ(view->status, 0u);
    EXPECT_EQ(view->pack_length, 36u);
    // Data starts at 15 + 12 + 4 = 31. Because the view borrows this memory, power has to outlive
    // it.
    EXPECT_EQ(view->data.data(), power.data() + 31);
    EXPECT_EQ(BleBytes(view->data.begin(), view->data.end()), r->data);
}

TEST_F(BleCmdCodecTest, CommandTableCodesAndBodyLengths) {
    // Body sizes leave out the header. A body of 16 is the prefix plus four bytes; unlock has
    // eight bytes after the prefix, and getSetCmdSuc has four plus its three record bytes. None is
    // below 16, which is why the reply parser can read these requests back.
    struct Case {
        BleBytes packet;
        std::uint16_t code;
        std::size_t body;
    } cases[] = {
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKeySucc(7), 0x6000, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKey(), 0x6001, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setTime(), 0x6002, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_unlock(), 0x6004, 20},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getHistory(), 0x6006, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower(), 0x6007, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_reset(), 0x6008, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryHistory(), 0x600B, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_beginUpdateForSoftVersion(3, 4), 0x600C, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryLockStatus(), 0x600F, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiSSID(), 0x6010, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiLinkStatus(), 0x6012, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiResult(1), 0x6013, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryOpLockCard(), 0x6015, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setOpCardResult(1), 0x6016, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setLockAudioMode(2), 0x6019, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryLockAudioMode(), 0x601A, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiSSIDNow(), 0x601B, 16},
        {Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getSetCmdSuc(0, 3, hex("01 02 03")), 0x608F, 19},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.packet.size(), 15 + c.body) << std::hex << c.code;
        auto r = ble_cmd_parse(c.packet.data(), c.packet.size());
        // Fatal on purpose: the next line reads through r, which is empty after a refusal.
        ASSERT_TRUE(r) << std::hex << c.code;
        EXPECT_EQ(r->code, c.code);
    }
}

TEST_F(BleCmdCodecTest, UnlockCarriesItsWindowAndSetTimeTheLoopClock) {
    const BleBytes unlock = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_unlock();
    EXPECT_EQ(BleBytes(unlock.begin() + 27, unlock.end()), hex("80 59 C3 52 00 7D FD 57"));
    const BleBytes setTime = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setTime();
    std::uint32_t t;
    // Offset 27, the first byte after the prefix, is not a multiple of four, so the number is
    // copied out instead of being read through a cast pointer. The copy matches the packet's order
    // on a little-endian host.
    std::memcpy(&t, setTime.data() + 27, 4);
    EXPECT_EQ(t, static_cast<std::uint32_t>(loop().nowSeconds()));
}

TEST_F(BleCmdCodecTest, FirmwarePacketLengths) {
    const BleBytes image(1024, 0xA5);
    const BleBytes full =
        Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(1, 9, 0, 0, image);
    // A firmware body is the prefix, six field bytes and an image block of 128 << type bytes. Type
    // 1 takes 256 of the 1024 bytes given, so the packet is 15 + 18 + 256 = 289.
    ASSERT_EQ(full.size(), 289u);
    EXPECT_EQ(full[7] | (full[8] << 8), 274);
    EXPECT_EQ(BleBytes(full.begin() + 27, full.begin() + 33), hex("01 09 00 00 00 00"));
    const BleBytes last =
        Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(1, 10, 1, 17, image);
    // With the third argument set to 1 the fourth replaces the block size, so 17 image bytes
    // follow the 18 fixed ones.
    EXPECT_EQ(last.size(), 15u + 35u);
    for (std::uint8_t type = 0; type <= 3; ++type)
        EXPECT_EQ(
            Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(type, 1, 0, 0, image).size(),
            15u + 18u + (128u << type));
}

TEST_F(BleCmdCodecTest, WifiPasswordPacket) {
    const std::string text = "net1,pass5\r\n";
    const BleBytes data(text.begin(), text.end());
    const BleBytes packet = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiPwd(12, data);
    EXPECT_EQ(packet.size(), 15u + 26u);
    // The text starts after header, prefix and the 2-byte count: 15 + 12 + 2 = 29.
    EXPECT_EQ(BleBytes(packet.begin() + 29, packet.end()), data);
}

TEST_F(BleCmdCodecTest, BuildersRefuseDataThatDoesNotFit) {
    const BleBytes big(2000, 1);
    struct Case {
        const char* name;
        BleBytes packet;
        platform::ErrorPtr error;
    };
    std::vector<Case> cases;
    // Generic, so that builders with different arguments can share one error pointer. The error is
    // stored in the row after build has run, since it is filled during that call.
    auto add = [&](const char* name, auto build) {
        platform::ErrorPtr error;
        BleBytes packet = build(&error);
        cases.push_back({name, std::move(packet), error});
    };
    // The largest body is 1042 bytes, and the fixed part of each command sets its limit: 1042 - 14
    // = 1028 for wifi data, 1042 - 16 = 1026 for records and 1042 - 18 = 1024 for an image. The
    // counts refused for size here are one above these.
    add("wifi 1029",
        [&](auto* e) { return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiPwd(1029, big, e); });
    add("wifi length beyond data",
        [&](auto* e) { return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiPwd(5, hex("01 02"), e); });
    add("records 1027",
        [&](auto* e) { return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getSetCmdSuc(0, 1027, big, e); });
    add("pack type 4", [&](auto* e) {
        return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(4, 1, 0, 0, big, e);
    });
    add("end length 1025", [&](auto* e) {
        return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(0, 1, 1, 1025, big, e);
    });
    // Type 1 needs 256 bytes; with 255 the builder must refuse rather than read past the end.
    add("firmware data short", [&](auto* e) {
        return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(1, 1, 0, 0, BleBytes(255),
                                                                                 e);
    });
    for (const auto& c : cases) {
        EXPECT_TRUE(c.packet.empty()) << c.name;
        ASSERT_TRUE(c.error) << c.name;
        EXPECT_EQ(c.error->code, -100) << c.name;
    }
    // The largest that fit.
    EXPECT_EQ(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiPwd(1028, big).size(), 15u + 1042u);
    EXPECT_EQ(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getSetCmdSuc(0, 1026, big).size(), 15u + 1042u);
    EXPECT_EQ(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(3, 1, 0, 0, big).size(),
              15u + 1042u);
}

TEST_F(BleCmdCodecTest, HeaderInitRefusesAMissingBody) {
    CMD_HEADER header;
    EXPECT_EQ(ble_cmd_header_init(header, 1, 0, 16, nullptr), -1);
    // The refusal leaves the header's 15 bytes at zero, with nothing half written.
    EXPECT_EQ(header.bytes, (std::array<std::uint8_t, 15>{}));
    EXPECT_EQ(ble_cmd_header_init(header, 1, 0, 1043, std::make_unique<CMD_BODY>()), -1);
}

TEST_F(BleCmdCodecTest, BuiltPacketIsIndependentOfLaterSetUp) {
    const BleBytes before = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKey();
    const std::uint8_t pre[8] = {};
    Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_initParams(1, 0, 0, pre, 0);
    EXPECT_EQ(before, kFetchKeyPacket);
    // The new first value appears at offset 0, where the golden packet has 07, while the packet
    // built earlier keeps its bytes.
    EXPECT_EQ(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKey()[0], 1);
}

}  // namespace
