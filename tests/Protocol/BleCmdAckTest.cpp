/*
 * Checks how reply packets from the lock become typed replies. Most tests build a packet from a
 * code, a status and payload bytes, send it through the parser and then handleResponseCMD, and
 * read the fields of the resulting subclass. The payloads vary in length and status to fix when a
 * field is read and when it keeps its unset or zero value. Network lists get the closest look,
 * because their text is split, trimmed, decoded and sorted while the raw bytes of each name are
 * kept.
 */
#include <gtest/gtest.h>

#include "Protocol/BleCmd.h"
#include "Protocol/BleCmdAck.h"
#include "tests/Protocol/BleTestBytes.h"
#include "tests/support/LockAppTest.h"

namespace {

using namespace ble_test;

class BleCmdAckTest : public testing_support::LockAppTest {};

// The reply as the parser makes it, then its typed form.
template <class T = BleCmdAck>
std::shared_ptr<T> typed(std::uint16_t code, std::uint32_t status, const BleBytes& data) {
    const BleBytes packet = replyPacket(code, status, data);
    auto ack = CN_Quorvex_Locker_Ble_BleCmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_parseCmd(
        packet.data(), packet.size(), 1, {});
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(ack);
    // The parsed length counts the whole packet, not just the payload.
    EXPECT_EQ(ack->length(), static_cast<std::int32_t>(packet.size()));
    // The cast yields null when the code produces another type, so T has to match the code.
    auto result = std::dynamic_pointer_cast<T>(ack->handleResponseCMD());
    EXPECT_TRUE(result) << std::hex << code;
    return result;
}

TEST_F(BleCmdAckTest, NewReplyStartsUnset) {
    BleCmdAck ack;
    // -1 marks a number not yet set, which keeps it apart from status 0.
    EXPECT_EQ(ack.cmdType(), -1);
    EXPECT_EQ(ack.status(), -1);
    EXPECT_EQ(ack.length(), -1);
    EXPECT_FALSE(ack.extra());
}

TEST_F(BleCmdAckTest, FactoryByCode) {
    struct Case {
        std::uint16_t code;
        bool typed;
    } cases[] = {{0x2000, true},  {0x2001, true},  {0x2002, true},  {0x2004, true}, {0x2005, true},
                 {0x2006, true},  {0x2007, true},  {0x2008, true},  {0x200B, true}, {0x200C, true},
                 {0x200D, true},  {0x2010, true},  {0x2012, true},  {0x2014, true}, {0x2015, true},
                 {0x2016, true},  {0x2018, true},  {0x201A, true},  {0x201B, true}, {0x0000, true},
                 {0x200E, false}, {0x208F, false}, {0x2003, false}, {0xBE11, false}};
    // The factory returns null for a code it does not know. For a known one it hands on code,
    // status and payload but not the length, so 40 goes in and -1 comes out.
    for (const auto& c : cases) {
        BleCmdAck ack;
        ack.setCmdType(c.code);
        ack.setStatus(3);
        ack.setLength(40);
        ack.setExtra({1, 2});
        auto t = ack.handleResponseCMD();
        ASSERT_EQ(t != nullptr, c.typed) << std::hex << c.code;
        if (!t) continue;
        EXPECT_EQ(t->cmdType(), c.code);
        EXPECT_EQ(t->status(), 3);
        EXPECT_EQ(t->length(), -1);
        EXPECT_EQ(t->extra(), BleBytes({1, 2}));
    }
    BleCmdAck plain;
    plain.setCmdType(0x200D);
    const auto reply = plain.handleResponseCMD();
    // typeid on a reference to a polymorphic object gives its real class. A dynamic cast to
    // BleCmdAck would also succeed for a subclass, so it could not show that 0x200D yields the
    // plain base type.
    const BleCmdAck& ack = *reply;
    EXPECT_EQ(typeid(ack), typeid(BleCmdAck));
    plain.setCmdType(0x2010);
    EXPECT_TRUE(std::dynamic_pointer_cast<BleQueryWifiSSIDAck>(plain.handleResponseCMD()));
}

TEST_F(BleCmdAckTest, FetchKeyNeedsExactly16Bytes) {
    auto key = typed<BleFetchKeyAck>(0x2001, 0, BleBytes(16, 0x5A));
    EXPECT_EQ(key->keyPassword(), BleBytes(16, 0x5A));
    // One byte too few or too many leaves the key unset; it is neither padded nor cut.
    EXPECT_FALSE(typed<BleFetchKeyAck>(0x2001, 0, BleBytes(15, 0x5A))->keyPassword());
    EXPECT_FALSE(typed<BleFetchKeyAck>(0x2001, 0, BleBytes(17, 0x5A))->keyPassword());
}

TEST_F(BleCmdAckTest, PowerAndLockClock) {
    // The first byte is the power, 0x64 = 100. The other four are the clock, lowest byte first, so
    // 00 F0 5E 5A reads as 0x5A5EF000.
    auto power = typed<BleGetLockPowerAck>(0x2007, 0, hex("64 00 F0 5E 5A"));
    EXPECT_EQ(power->power(), 100);
    EXPECT_EQ(power->time(), 0x5A5EF000);
    // The payload must be exactly 5 bytes. The filler is not zero, so a partly decoded clock would
    // show.
    for (std::size_t n : {4u, 6u}) {
        auto bad = typed<BleGetLockPowerAck>(0x2007, 0, BleBytes(n, 0x40));
        EXPECT_FALSE(bad->power());
        EXPECT_EQ(bad->time(), 0);
    }
    // The clock is a signed 32-bit number.
    EXPECT_EQ(typed<BleGetLockPowerAck>(0x2007, 0, hex("01 FF FF FF FF"))->time(), -1);
}

TEST_F(BleCmdAckTest, HistoryDecodesWholeEntriesOnly) {
    // A count byte, then 7 bytes per entry: type, a two-byte position and a four-byte time, both
    // lowest byte first. In the second entry 06 01 gives 0x106, and 01 00 00 80 gives 0x80000001,
    // which is negative as a signed number.
    const BleBytes two = hex("02 01 05 00 00 F0 5E 5A 02 06 01 01 00 00 80");
    auto full = typed<BleHistoryAck>(0x2006, 0, two);
    ASSERT_EQ(full->historyCount(), 2);
    ASSERT_EQ(full->historyItems().size(), 2u);
    EXPECT_EQ(full->historyItems()[0].unlockerType, 1);
    EXPECT_EQ(full->historyItems()[0].lockerPos, 5);
    EXPECT_EQ(full->historyItems()[0].unlockTime, 0x5A5EF000);
    EXPECT_EQ(full->historyItems()[1].lockerPos, 0x106);
    EXPECT_EQ(full->historyItems()[1].unlockTime, static_cast<std::int32_t>(0x80000001u));

    // The lock claims five entries but sends one and a half: one is decoded and counted.
    BleBytes cut = two;
    cut[0] = 5;
    // Count byte, one full entry and 3 bytes of the next: 11 bytes in all.
    cut.resize(1 + 7 + 3);
    auto partial = typed<BleHistoryAck>(0x2006, 0, cut);
    EXPECT_EQ(partial->historyCount(), 1);
    EXPECT_EQ(partial->historyItems().size(), 1u);

    EXPECT_EQ(typed<BleHistoryAck>(0x2006, 0, hex("00"))->historyItems().size(), 0u);
    EXPECT_EQ(typed<BleHistoryAck>(0x2006, 0, {})->historyCount(), 0);
}

// Puts a two-byte count, lowest byte first, in front of the text, as the Wi-Fi replies carry it.
BleBytes wifiData(std::uint16_t count, const std::string& s) {
    BleBytes d = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
    d.insert(d.end(), s.begin(), s.end());
    return d;
}

TEST_F(BleCmdAckTest, WifiListSortedByStrength) {
    // The leading control byte is trimmed from the first name. A line needs four fields, so
    // "short" is dropped, while a fifth field is ignored. "neg" is dropped because its strength
    // does not scan. That leaves 75, 40 and 40, strongest first, with equal strengths in the order
    // sent.
    auto list = typed<BleQueryWifiSSIDAck>(
        0x2010, 0,
        wifiData(4,
                 "\x01net1,aa:bb,WPA2,40\r\nnet2,cc:dd,WPA2,75,extra\r\nshort,ee,WPA\r\nneg,ff,WPA2,-70\r\n"
                 "same,11,OPEN,40\r\n"));
    // The count is the lock's own number as text; it matches neither the five lines sent nor the
    // three kept.
    EXPECT_EQ(list->SSID_NUM(), "4");
    ASSERT_EQ(list->wifiListArray().size(), 3u);
    EXPECT_EQ(list->wifiListArray()[0].SSID, "net2");
    EXPECT_EQ(list->wifiListArray()[0].BSSID, "cc:dd");
    EXPECT_EQ(list->wifiListArray()[0].SECURITY, "WPA2");
    EXPECT_EQ(list->wifiListArray()[0].INDOCATOR, "75");
    EXPECT_EQ(list->wifiListArray()[1].SSID, "net1");
    EXPECT_EQ(list->wifiListArray()[2].SSID, "same");
    EXPECT_FALSE(list->wifiListArray()[0].isConnected);
}

TEST_F(BleCmdAckTest, WifiListEdges) {
    // One byte is too short for the count, so nothing is set, whereas two bytes give a count and
    // an empty list.
    EXPECT_FALSE(typed<BleQueryWifiSSIDAck>(0x2010, 0, hex("03"))->SSID_NUM());
    auto noText = typed<BleQueryWifiSSIDAck>(0x2010, 0, hex("03 00"));
    EXPECT_EQ(noText->SSID_NUM(), "3");
    EXPECT_TRUE(noText->wifiListArray().empty());
    // With code 0x2010 a status other than 0 leaves the payload unread.
    EXPECT_FALSE(typed<BleQueryWifiSSIDAck>(0x2010, 1, wifiData(1, "a,b,c,40"))->SSID_NUM());
}

TEST_F(BleCmdAckTest, ConnectedNetwork) {
    // Unlike the list, this code is read with status 1 as well as 0; status 2 below gives nothing.
    for (std::uint32_t status : {0u, 1u}) {
        auto now = typed<BleQueryWifiSSIDAck>(0x201B, status, wifiData(0, "home,secret5\r\n"));
        ASSERT_EQ(now->wifiListArray().size(), 1u);
        const WIFIItem& item = now->wifiListArray()[0];
        EXPECT_EQ(item.SSID, "home");
        EXPECT_EQ(item.pw, "secret5");
        EXPECT_TRUE(item.isConnected);
        // The reply holds only a name and a password, so the strength is not the lock's. The test
        // can fix just its range, 61 to 100.
        const int strength = std::stoi(item.INDOCATOR);
        EXPECT_GE(strength, 61);
        EXPECT_LE(strength, 100);
        // The two count bytes are skipped here and do not become a count.
        EXPECT_FALSE(now->SSID_NUM());
    }
    EXPECT_TRUE(typed<BleQueryWifiSSIDAck>(0x201B, 2, wifiData(0, "home,pw"))->wifiListArray().empty());
    EXPECT_TRUE(typed<BleQueryWifiSSIDAck>(0x201B, 0, wifiData(0, "\r\n"))->wifiListArray().empty());
}

// Any well-formed UTF-8 reads as itself; each ill-formed part is one U+FFFD, and nothing is read past
// the data.
TEST_F(BleCmdAckTest, TextDecodingReadsUtf8) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    // A zero byte is dropped. A sequence that starts correctly but is cut short gives one U+FFFD
    // for all its bytes, while bytes that can never form a character give one each: E5 AE is one,
    // ED A0 80 is three. The byte that breaks a sequence is not swallowed, so E5 41 42 keeps "AB".
    struct Case {
        BleBytes bytes;
        std::string text;
    } cases[] = {
        {text("ab"), "ab"},
        {hex("61 00 62"), "ab"},
        {text("Café"), "Café"},       // two-byte é
        {hex("E5 AE B6 61"), "家a"},  // three bytes
        {text("Cafe📶"), "Cafe📶"},     // four bytes
        {hex("61 E5 AE"), "a" + r},   // cut short at the end
        {hex("61 F0 9F 93"), "a" + r},
        {hex("61 E5"), "a" + r},
        {hex("E5 41 42"), r + "AB"},          // not a continuation
        {hex("43 61 66 E9"), "Caf" + r},      // Latin-1 é
        {hex("80 C3 A9"), r + "é"},           // a stray continuation
        {hex("ED A0 80"), r + r + r},         // a surrogate
        {hex("C0 AF"), r + r},                // overlong
        {hex("F5 80 80 80"), r + r + r + r},  // past U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(BleQueryWifiSSIDAck::stringForData(c.bytes), c.text);
}

// Each listed name keeps the lock's bytes, shown as text: characters of one to four bytes, a name of
// the longest length (32 bytes), bytes that are not UTF-8, a character cut off at the name's end.
TEST_F(BleCmdAckTest, NetworkNamesKeepTheirBytes) {
    const std::string r = "\xEF\xBF\xBD";
    const std::string longest = "网络名称-Café-📶📶12345";
    // Guards the test data: 12 + 1 + 5 + 1 + 8 + 5 bytes.
    ASSERT_EQ(longest.size(), 32u);
    const std::pair<std::string, std::string> names[] = {
        {"Cafe", "Cafe"},
        {"Café", "Café"},
        {"家里", "家里"},
        {"Cafe📶", "Cafe📶"},
        {longest, longest},
        {"Caf\xE9", "Caf" + r},
        {"Cafe\xF0\x9F\x93", "Cafe" + r},
    };
    std::string lines;
    // Strengths fall from 99 to 93 in the order of the names, so sorting by strength keeps that
    // order and index i fits both lists.
    int strength = 99;
    for (const auto& [bytes, shown] : names)
        lines += bytes + ",aa:bb,WPA2," + std::to_string(strength--) + "\r\n";
    auto list = typed<BleQueryWifiSSIDAck>(0x2010, 0, wifiData(std::size(names), lines));
    ASSERT_EQ(list->wifiListArray().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const auto& item = list->wifiListArray()[i];
        EXPECT_EQ(item.SSID, names[i].second);
        // The text may have lost bytes to U+FFFD, but nameBytes returns what was sent. For
        // "Caf\xE9" the comma after the unfinished character must still end the field.
        EXPECT_EQ(item.nameBytes(), names[i].first);
        EXPECT_EQ(item.BSSID, "aa:bb");
    }

    for (const auto& [bytes, shown] : names) {
        auto now = typed<BleQueryWifiSSIDAck>(0x201B, 0, wifiData(0, bytes + ",pw\r\n"));
        ASSERT_EQ(now->wifiListArray().size(), 1u);
        EXPECT_EQ(now->wifiListArray()[0].SSID, shown);
        EXPECT_EQ(now->wifiListArray()[0].nameBytes(), bytes);
        EXPECT_EQ(now->wifiListArray()[0].pw, "pw");
    }
}

// Control characters go from both ends of the text, whatever their length; a byte that starts no
// character stays.
TEST_F(BleCmdAckTest, ControlsAtTheEndsGoAndStrayBytesStay) {
    // EF BB BF is U+FEFF and F3 A0 80 81 is U+E0001, invisible characters of three and four bytes.
    // Each must go as a whole, and the last one goes together with the line end.
    auto tagged =
        typed<BleQueryWifiSSIDAck>(0x201B, 0, wifiData(0, "\xEF\xBB\xBFhome,pw\xF3\xA0\x80\x81\r\n"));
    ASSERT_EQ(tagged->wifiListArray().size(), 1u);
    EXPECT_EQ(tagged->wifiListArray()[0].nameBytes(), "home");
    EXPECT_EQ(tagged->wifiListArray()[0].pw, "pw");
    // 0x81 and 0x9F would be control characters if taken as code points, but alone they are stray
    // continuation bytes. They survive the trimming; the name keeps its byte, and the password
    // shows U+FFFD.
    auto stray = typed<BleQueryWifiSSIDAck>(0x201B, 0, wifiData(0, "\x81home,pw\x9F\r\n"));
    ASSERT_EQ(stray->wifiListArray().size(), 1u);
    EXPECT_EQ(stray->wifiListArray()[0].nameBytes(), "\x81home");
    EXPECT_EQ(stray->wifiListArray()[0].pw, "pw\xEF\xBF\xBD");
}

TEST_F(BleCmdAckTest, ChineseNetworkNameSurvives) {
    // Two characters of three bytes each: E5 AE B6 is 家 and E9 87 8C is 里.
    auto now = typed<BleQueryWifiSSIDAck>(0x201B, 0, wifiData(0, "\xE5\xAE\xB6\xE9\x87\x8C,pw\r\n"));
    ASSERT_EQ(now->wifiListArray().size(), 1u);
    EXPECT_EQ(now->wifiListArray()[0].SSID, "家里");
}

TEST_F(BleCmdAckTest, HexScan) {
    // Leading spaces, a 0x prefix and hex letters are accepted. A minus sign is not, which is why
    // the list test loses its "-70" entry.
    EXPECT_TRUE(BleQueryWifiSSIDAck::scanWIFIRSSIValue("40"));
    EXPECT_TRUE(BleQueryWifiSSIDAck::scanWIFIRSSIValue("  0x4B"));
    EXPECT_TRUE(BleQueryWifiSSIDAck::scanWIFIRSSIValue("ff"));
    EXPECT_FALSE(BleQueryWifiSSIDAck::scanWIFIRSSIValue("-70"));
    EXPECT_FALSE(BleQueryWifiSSIDAck::scanWIFIRSSIValue(""));
    EXPECT_FALSE(BleQueryWifiSSIDAck::scanWIFIRSSIValue("zz"));
}

TEST_F(BleCmdAckTest, WifiLinkStatus) {
    // Four bytes of status, then four of time, both lowest byte first.
    auto both = typed<BleQuerySetWifiPWResultAck>(0x2012, 0, hex("01 00 00 00 00 F0 5E 5A"));
    EXPECT_EQ(both->ble_status(), 1u);
    EXPECT_EQ(both->now_time(), 0x5A5EF000u);
    // The status needs only the first four bytes; a lone fifth byte is no time, so that stays 0.
    auto statusOnly = typed<BleQuerySetWifiPWResultAck>(0x2012, 0, hex("02 00 00 00 01"));
    EXPECT_EQ(statusOnly->ble_status(), 2u);
    EXPECT_EQ(statusOnly->now_time(), 0u);
    // Reply status 1 leaves the field at 0, although the payload says 5.
    EXPECT_EQ(typed<BleQuerySetWifiPWResultAck>(0x2012, 1, hex("05 00 00 00"))->ble_status(), 0u);
}

TEST_F(BleCmdAckTest, CardOperationFieldsByLength) {
    // Offset 0 is the step, 1 the password number, 2 to 5 the card, 6 to 9 the start and 10 to 13
    // the end, the longer ones lowest byte first. Here reply status 7 does not stop the reading.
    const BleBytes all = hex("00 03 78 56 34 12 00 F0 5E 5A 80 EF 5F 5A");
    auto full = typed<BleQueryCardOpertaionAck>(0x2015, 7, all);
    EXPECT_EQ(full->step_status(), 0u);
    EXPECT_EQ(full->pwd_no(), 3u);
    EXPECT_EQ(full->card_num(), 0x12345678u);
    // Seconds from the lock become milliseconds. The product is about 1.5 million million, so it
    // needs the 64-bit LL.
    EXPECT_EQ(full->start_time(), 0x5A5EF000LL * 1000);
    EXPECT_EQ(full->end_time(), 0x5A5FEF80LL * 1000);
    auto six = typed<BleQueryCardOpertaionAck>(0x2015, 0, BleBytes(all.begin(), all.begin() + 6));
    EXPECT_EQ(six->card_num(), 0x12345678u);
    EXPECT_FALSE(six->start_time());
    EXPECT_FALSE(six->end_time());
    // Each field depends on its own bytes being there: with one card byte missing the card is
    // unset, yet the password number is still read.
    auto five = typed<BleQueryCardOpertaionAck>(0x2015, 0, BleBytes(all.begin(), all.begin() + 5));
    EXPECT_EQ(five->pwd_no(), 3u);
    EXPECT_FALSE(five->card_num());
}

TEST_F(BleCmdAckTest, AudioMode) {
    EXPECT_EQ(typed<BleQueryLockerAudioModeAck>(0x201A, 0, hex("02 00 00 00"))->audio_mode(), 2u);
    // The mode takes four bytes, so three leave it at 0, as does a reply status of 1.
    EXPECT_EQ(typed<BleQueryLockerAudioModeAck>(0x201A, 0, hex("02 00 00"))->audio_mode(), 0u);
    EXPECT_EQ(typed<BleQueryLockerAudioModeAck>(0x201A, 1, hex("02 00 00 00"))->audio_mode(), 0u);
}

}  // namespace
