/*
 * Checks the framed link: the frame around a packet, the exchange that gives both sides one shared
 * value, and the cipher keyed by it. A frame is four magic bytes, a two-byte length, a type, a
 * checksum and the payload. The exchange on a BleLinkExchange has a fixed order: prime frame in,
 * public value out, peer frame in. LockHalf supplies the lock's frames and exchange() runs the
 * steps, while the parse functions read a link without changing it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Platform/Foundation/Random.h"
#include "Protocol/BleCmd.h"
#include "Protocol/BleSecureFrame.h"
#include "tests/Protocol/BleTestBytes.h"
#include "tests/support/LockAppTest.h"

namespace {

using namespace ble_test;
using Cmd = CN_Quorvex_Locker_Ble_BleCmd;

// Dereferences the result of ble_frame_new unchecked, so callers must pass a payload it accepts.
// The magic defaults to the secure one.
BleBytes frameBytes(std::uint8_t type, const BleBytes& payload, std::uint32_t magic = kBleFrameMagicSecure) {
    return ble_frame_to_bytes(*ble_frame_new(type, magic, payload));
}

BleBytes words(std::initializer_list<std::uint32_t> values) {
    BleBytes out;
    // Writes each number low byte first, as frames carry them: 23 becomes 17 00 00 00.
    for (auto v : values)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return out;
}

// The lock's half of an exchange, by hand: its prime, generator and private exponent.
struct LockHalf {
    // The default p is 2^32 - 5, a prime close to the top of the 32-bit range, so products in the
    // power calculation need 64 bits. Tests replace the values in the order p, g, b.
    std::uint32_t p = 0xFFFFFFFB, g = 5, b = 0x1234567;
    BleBytes primeFrame() const { return frameBytes(kBleFramePrime, words({p, g})); }
    BleBytes peerFrame() const { return frameBytes(kBleFramePeerKey, words({dh_pow_mod(g, b, p)})); }
};

// Runs the phone's half against `lock` on `link`; returns the phone's public value.
std::uint32_t exchange(BleLinkExchange& link, const LockHalf& lock) {
    // The public value is made between the two accepted frames because it needs the prime, and the
    // link refuses a peer frame until it has been made.
    const BleBytes prime = lock.primeFrame();
    EXPECT_TRUE(link.acceptExchangeFrame(prime.data(), prime.size()));
    const BleBytes publicKey = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_sendPublicKey(link);
    EXPECT_EQ(publicKey.size(), 12u);
    const BleBytes peer = lock.peerFrame();
    EXPECT_TRUE(link.acceptExchangeFrame(peer.data(), peer.size()));
    // The value follows the 8 frame header bytes, low byte first. The top byte is widened before
    // the shift, since a shift by 24 in a signed int could reach the sign bit.
    return publicKey[8] | (publicKey[9] << 8) | (publicKey[10] << 16) |
           (static_cast<std::uint32_t>(publicKey[11]) << 24);
}

class BleSecureFrameTest : public testing_support::LockAppTest {
  protected:
    // The random source is shared by the whole process, so a seed left behind would make later
    // tests draw predictable numbers.
    void TearDown() override {
        platform::Random::seedForTests(std::nullopt);
        LockAppTest::TearDown();
    }
};

TEST_F(BleSecureFrameTest, Crc8CheckValue) {
    const std::string digits = "123456789";
    // A1 is the check value of the reflected CRC-8 known as MAXIM, which starts at zero.
    EXPECT_EQ(ble_frame_crc8(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0xA1);
}

TEST_F(BleSecureFrameTest, HelloFrame) {
    // The length counts itself, the type, the checksum and the payload, but not the magic. An
    // empty hello therefore has length 4 and a size of 4 + 4 = 8.
    EXPECT_EQ(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_startSecretExchange(),
              hex("DE C0 BE BA 04 00 01 4A"));
}

TEST_F(BleSecureFrameTest, FirmwareFrameChecksumCoversFirst41Bytes) {
    const BleBytes packet =
        Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(1, 1, 0, 0, BleBytes(256, 7));
    ASSERT_EQ(packet.size(), 289u);
    const BleBytes frame =
        Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(160, packet, {});
    ASSERT_EQ(frame.size(), 297u);
    // Protocol 160 puts the other magic, FF 00 FF 00, in front. The length 25 01 is 0x125 = 293,
    // four less than the 297 bytes of the frame.
    EXPECT_EQ(BleBytes(frame.begin(), frame.begin() + 7), hex("FF 00 FF 00 25 01 04"));
    BleBytes head(frame.begin(), frame.begin() + 41);
    // The checksum is computed with its own byte at zero. The 41 bytes are the 8 of the frame
    // header and the 33 of the packet before its image data, so the image is left to the packet's
    // own CRC.
    head[7] = 0;
    EXPECT_EQ(frame[7], ble_frame_crc8(head.data(), head.size()));
    auto r = ble_frame_parse(frame.data(), frame.size(), {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 0xBE04);  // a request frame carries no reply
    EXPECT_EQ(r->pack_length, 297u);
}

TEST_F(BleSecureFrameTest, FramesOf256BytesCarryChecksumZero) {
    // 8 + 248 = 256 bytes. Both this result and the 41 bytes of the 297-byte frame fit a count
    // taken modulo 256: 297 leaves 41, and 256 leaves 0, for which the CRC keeps its zero start.
    auto frame = ble_frame_new(kBleFramePlainReply, kBleFrameMagicPlain, BleBytes(248, 0x33));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), 256u);
    EXPECT_EQ(frame->checksum, 0);
}

TEST_F(BleSecureFrameTest, FrameParseAcceptRejectTable) {
    const BleBytes packet = replyPacket(0x2007, 0, hex("64 00 F0 5E 5A"));
    const BleBytes plain = frameBytes(kBleFramePlainReply, packet, kBleFrameMagicPlain);
    // A frame's own length says where it ends, so bytes after it are ignored, unlike a bare
    // packet, where the CRC covers whatever is handed in.
    BleBytes trailing = plain;
    trailing.insert(trailing.end(), {1, 2, 3});
    BleBytes badMagic = plain;
    badMagic[0] = 0xFE;
    BleBytes badSum = plain;
    badSum[7] ^= 1;
    // The frame checksum is right here because it is made from the cut packet; the refusal has to
    // come from the check of the packet inside.
    BleBytes badInner = frameBytes(kBleFramePlainReply, BleBytes(packet.begin(), packet.end() - 1));
    // Rows without a code must be refused. Exchange frames need their numbers in full, 8 payload
    // bytes for a prime and 4 for a peer key, and are taken with either magic. They are reported
    // as 0xBE00 plus the frame type, so type 0x11 gives 0xBE11.
    struct Case {
        const char* name;
        BleBytes bytes;
        std::optional<std::uint16_t> code;
    } cases[] = {
        {"7 bytes", BleBytes(plain.begin(), plain.begin() + 7), std::nullopt},
        {"plain reply", plain, 0x2007},
        {"secure magic reply", frameBytes(kBleFramePlainReply, packet), 0x2007},
        {"cut short", BleBytes(plain.begin(), plain.end() - 1), std::nullopt},
        {"followed by more bytes", trailing, 0x2007},
        {"other magic", badMagic, std::nullopt},
        {"checksum", badSum, std::nullopt},
        {"inner packet damaged", badInner, std::nullopt},
        {"bare packet", packet, std::nullopt},
        {"hello", frameBytes(kBleFrameHello, {}), 0xBE01},
        {"prime", frameBytes(kBleFramePrime, words({23, 5})), 0xBE11},
        {"prime, plain magic", frameBytes(kBleFramePrime, words({23, 5}), kBleFrameMagicPlain), 0xBE11},
        {"peer, plain magic", frameBytes(kBleFramePeerKey, words({8}), kBleFrameMagicPlain), 0xBE12},
        {"prime payload of 7", frameBytes(kBleFramePrime, BleBytes(7, 1)), std::nullopt},
        {"peer payload of 3", frameBytes(kBleFramePeerKey, BleBytes(3, 1)), std::nullopt},
        {"length below 4", hex("DE C0 BE BA 03 00 11 00"), std::nullopt},
    };
    for (const auto& c : cases) {
        auto r = ble_frame_parse(c.bytes.data(), c.bytes.size(), {});
        // Stops the test when the two disagree, so that the code compared below is present on both
        // sides.
        ASSERT_EQ(r.has_value(), c.code.has_value()) << c.name;
        if (!r) continue;
        EXPECT_EQ(r->code, *c.code) << c.name;
        if (r->code >= kBleFrameCodeBase) {
            EXPECT_EQ(r->status, 0u) << c.name;
            EXPECT_TRUE(r->data.empty()) << c.name;
        }
    }
}

TEST_F(BleSecureFrameTest, LinkParseByProtocol) {
    const BleBytes packet = replyPacket(0x2001, 0, BleBytes(16, 9));
    // Protocol 1 carries bare packets, 16 and 160 framed ones. The form is set by the protocol and
    // not guessed from the bytes: a valid packet is refused under 16, and a valid frame under 1.
    EXPECT_TRUE(ble_link_parse(packet.data(), packet.size(), 1, {}));
    EXPECT_FALSE(ble_link_parse(packet.data(), packet.size(), 16, {}));
    const BleBytes frame = frameBytes(kBleFramePlainReply, packet);
    EXPECT_TRUE(ble_link_parse(frame.data(), frame.size(), 160, {}));
    EXPECT_FALSE(ble_link_parse(frame.data(), frame.size(), 1, {}));
    EXPECT_FALSE(ble_link_parse(nullptr, 0, 16, {}));
}

TEST_F(BleSecureFrameTest, WrapperFramesByProtocol) {
    const BleBytes packet = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower();
    BleLinkExchange none;
    EXPECT_EQ(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(1, packet, none), packet);
    EXPECT_EQ(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(32, packet, none), packet);
    EXPECT_TRUE(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(16, {}, none).empty());
    // Longer than a 16-bit count: refused, never cut.
    EXPECT_TRUE(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(1, BleBytes(70000), none)
                    .empty());
    // Before an exchange a type-3 frame carries the packet unchanged.
    const BleBytes secure =
        Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(16, packet, none);
    ASSERT_EQ(secure.size(), packet.size() + 8);
    // The length is 0x23 = 35, the 31 packet bytes plus 4.
    EXPECT_EQ(BleBytes(secure.begin(), secure.begin() + 7), hex("DE C0 BE BA 23 00 03"));
    EXPECT_EQ(BleBytes(secure.begin() + 8, secure.end()), packet);
}

TEST_F(BleSecureFrameTest, PowModEdges) {
    for (std::uint32_t m : {2u, 3u, 1000003u, 0xFFFFFFFBu}) {
        // An exponent of zero gives 1, even for base 0.
        EXPECT_EQ(dh_pow_mod(12345, 0, m), 1u);
        EXPECT_EQ(dh_pow_mod(0, 0, m), 1u);
    }
    EXPECT_EQ(dh_pow_mod(7, 5, 0), 0u);  // no division by zero
    EXPECT_EQ(dh_pow_mod(4, 13, 497), 445u);
    // The same sum as the line above, but dh_mod_exp takes the modulus first.
    EXPECT_EQ(dh_mod_exp(497, 4, 13), 445u);
    // Fermat: a^(p-1) = 1 mod p for the prime 2^32 - 5, with exponents past 2^31.
    EXPECT_EQ(dh_pow_mod(0xDEADBEEF, 0xFFFFFFFA, 0xFFFFFFFB), 1u);
    // Squaring the result for 2^30 must give the result for 2^31. An exponent with its top bit set
    // would go wrong if it were treated as signed.
    EXPECT_EQ(dh_pow_mod(2, 0x80000000u, 0xFFFFFFFB),
              dh_pow_mod(dh_pow_mod(2, 0x40000000u, 0xFFFFFFFB), 2, 0xFFFFFFFB));
}

TEST_F(BleSecureFrameTest, TeaPublishedVectors) {
    std::uint32_t v[2] = {0, 0};
    const std::uint32_t zero[4] = {0, 0, 0, 0};
    // Enciphers the two words in place, so v holds the result afterwards.
    tea_encrypt(v, zero);
    EXPECT_EQ(v[0], 0x41EA3A0Au);
    EXPECT_EQ(v[1], 0x94BAA940u);
    std::uint32_t w[2] = {0x01234567, 0x89ABCDEF};
    const std::uint32_t key[4] = {0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF};
    tea_encrypt(w, key);
    EXPECT_EQ(w[0], 0x126C6B92u);
    EXPECT_EQ(w[1], 0xC0653A3Eu);
}

TEST_F(BleSecureFrameTest, CipherRoundTripsAndRestartsEachCall) {
    // 31 bytes is not a multiple of eight, so the cipher also has to handle a partial last block,
    // and it does so without changing the length.
    const BleBytes plain = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower();
    for (std::uint32_t k : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
        BleBytes bytes = plain;
        link_cipher_encrypt(bytes.data(), bytes.size(), k);
        EXPECT_NE(bytes, plain);
        // A second call with the same key must give the same bytes. If a position were carried
        // over between calls, one lost frame would put the two sides out of step.
        BleBytes again = plain;
        link_cipher_encrypt(again.data(), again.size(), k);
        EXPECT_EQ(again, bytes);
        link_cipher_decrypt(bytes.data(), bytes.size(), k);
        EXPECT_EQ(bytes, plain);
    }
    BleLinkExchange none;
    BleBytes bytes = plain;
    // Without a shared value the link reports false and leaves the buffer alone, so a caller can
    // tell that the bytes are still plain.
    EXPECT_FALSE(none.encrypt(bytes.data(), bytes.size()));
    EXPECT_FALSE(none.decrypt(bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, plain);
}

TEST_F(BleSecureFrameTest, ExchangeGivesBothSidesTheSameSharedValue) {
    BleLinkExchange link;
    LockHalf lock;
    const std::uint32_t A = exchange(link, lock);
    ASSERT_TRUE(link.sharedValue());
    // Both sides reach g^(ab) mod p: the link from the peer value and its own secret, the lock
    // from A and b.
    EXPECT_EQ(*link.sharedValue(), dh_pow_mod(A, lock.b, lock.p));
    // The private exponent lies in [p/2, p - 1).
    const std::uint32_t h = lock.p >> 1;
    EXPECT_GE(link.secret(), h);
    EXPECT_LE(link.secret(), 2 * h - 1);
    EXPECT_EQ(link.dhInfo()->own_public, A);

    // An enciphered reply parses on this link only.
    BleBytes packet = replyPacket(0x2007, 0, hex("64 00 F0 5E 5A"));
    // The packet is enciphered before it is framed, so the frame checksum covers the enciphered
    // bytes and can be checked without the key.
    link_cipher_encrypt(packet.data(), packet.size(), *link.sharedValue());
    const BleBytes frame = frameBytes(kBleFrameEncryptedReply, packet);
    auto r = ble_frame_parse(frame.data(), frame.size(), link);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 0x2007);
    EXPECT_FALSE(ble_frame_parse(frame.data(), frame.size(), BleLinkExchange{}));
}

TEST_F(BleSecureFrameTest, PrivateExponentComesFromTheRandomSource) {
    LockHalf lock;
    std::set<std::uint32_t> secrets;
    for (int i = 0; i < 8; ++i) {
        BleLinkExchange link;
        exchange(link, lock);
        secrets.insert(link.secret());
    }
    // At least seven of the eight must differ, which leaves room for one chance repeat.
    EXPECT_GT(secrets.size(), 6u);
    // The same seeded source gives the same exponent: it is drawn from platform::Random.
    std::uint32_t seeded[2];
    for (auto& s : seeded) {
        // Seeded again in each round, because a draw moves the source on and the second exponent
        // would otherwise differ.
        platform::Random::seedForTests(42);
        BleLinkExchange link;
        exchange(link, lock);
        s = link.secret();
    }
    EXPECT_EQ(seeded[0], seeded[1]);
}

TEST_F(BleSecureFrameTest, ParserIsPure) {
    BleLinkExchange link;
    LockHalf lock;
    const BleBytes prime = lock.primeFrame();
    auto r = ble_frame_parse(prime.data(), prime.size(), link);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dh_prime, lock.p);
    EXPECT_EQ(r->dh_generator, lock.g);
    // Parsing reports the prime in its result and leaves the link at 0; acceptExchangeFrame is the
    // step that stores it.
    EXPECT_EQ(link.prime(), 0u);
    ASSERT_NE(CN_Quorvex_Locker_Ble_BleCmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_parseCmd(
                  prime.data(), prime.size(), 16, link),
              nullptr);
    EXPECT_EQ(link.prime(), 0u);
    exchange(link, lock);
    const auto shared = link.sharedValue();
    // A valid peer frame with another value: parsing it must not replace the shared value already
    // agreed.
    const BleBytes other = LockHalf{0xFFFFFFFB, 7, 99}.peerFrame();
    ASSERT_TRUE(ble_frame_parse(other.data(), other.size(), link));
    EXPECT_EQ(link.sharedValue(), shared);
}

TEST_F(BleSecureFrameTest, PrimeBelowThreeIsRefused) {
    // Half of 0 or 1 is 0, which would leave an empty range for the private exponent. After the
    // refusal there is no prime, so no public value can be made either.
    for (std::uint32_t p : {0u, 1u, 2u}) {
        BleLinkExchange link;
        const BleBytes prime = frameBytes(kBleFramePrime, words({p, 5}));
        EXPECT_FALSE(link.acceptExchangeFrame(prime.data(), prime.size())) << p;
        EXPECT_TRUE(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_sendPublicKey(link).empty()) << p;
        EXPECT_FALSE(link.makePublicValue());
    }
    // The smallest usable prime works and never divides by zero.
    BleLinkExchange link;
    // With p = 3, h is 1 and the exponent range shrinks to the single value 1. Both public values
    // are then 2^1 mod 3 = 2, and so is the shared value.
    exchange(link, LockHalf{3, 2, 1});
    EXPECT_TRUE(link.sharedValue());
}

TEST_F(BleSecureFrameTest, ExchangeStepsOutOfOrderAreRefused) {
    BleLinkExchange link;
    const LockHalf lock;
    const BleBytes peer = lock.peerFrame();
    EXPECT_FALSE(link.acceptExchangeFrame(peer.data(), peer.size()));  // no prime yet
    const BleBytes prime = lock.primeFrame();
    ASSERT_TRUE(link.acceptExchangeFrame(prime.data(), prime.size()));
    EXPECT_FALSE(link.acceptExchangeFrame(peer.data(), peer.size()));  // no public value sent yet
    // A payload of 4 bytes holds a prime without its generator, so it is refused even though a
    // prime frame is acceptable at this point.
    const BleBytes shortPrime = frameBytes(kBleFramePrime, BleBytes(4, 1));
    EXPECT_FALSE(link.acceptExchangeFrame(shortPrime.data(), shortPrime.size()));
    const BleBytes hello = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_startSecretExchange();
    // A hello frame is well formed but carries no number, so it is no step the link can accept.
    EXPECT_FALSE(link.acceptExchangeFrame(hello.data(), hello.size()));
    EXPECT_FALSE(link.sharedValue());
}

TEST_F(BleSecureFrameTest, NewExchangeOnTheSameLinkNeedsItsOwnPublicValue) {
    BleLinkExchange link;
    exchange(link, LockHalf{});
    const auto first = link.sharedValue();
    const LockHalf second{0xFFFFFFEF, 7, 4242};
    const BleBytes prime = second.primeFrame();
    ASSERT_TRUE(link.acceptExchangeFrame(prime.data(), prime.size()));
    const BleBytes peer = second.peerFrame();
    // The new prime cancels the public value sent for the old one. Accepting the peer frame now
    // would combine numbers from two different exchanges.
    EXPECT_FALSE(link.acceptExchangeFrame(peer.data(), peer.size()));
    EXPECT_EQ(link.sharedValue(), first);  // kept until the new exchange completes
    const std::uint32_t A = exchange(link, second);
    EXPECT_EQ(link.sharedValue(), dh_pow_mod(A, second.b, second.p));
}

TEST_F(BleSecureFrameTest, SharedValueStaysWithItsLink) {
    BleLinkExchange first, second;
    exchange(first, LockHalf{});
    EXPECT_TRUE(first.sharedValue());
    EXPECT_FALSE(second.sharedValue());
    const BleBytes packet = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower();
    // The second link sends in the clear until its own exchange.
    const BleBytes framed =
        Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(16, packet, second);
    EXPECT_EQ(BleBytes(framed.begin() + 8, framed.end()), packet);
    // Clears the shared value, so the link needs a whole new exchange before it can encipher
    // again.
    first.reset();
    EXPECT_FALSE(first.sharedValue());
}

}  // namespace
