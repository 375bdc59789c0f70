// Bytes from a lock as an envelope frame, and bytes from a phone at the simulated lock. The first
// four bytes choose the shared value of the link (0 for a link without an exchange).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Peers/LockSim/LockEngine.h"
#include "Protocol/BleCmd.h"
#include "Protocol/BleSecureFrame.h"

namespace {

// A link whose exchange used the given lock public value (a fixed small exchange).
BleLinkExchange linkFor(std::uint32_t seed) {
    BleLinkExchange link;
    if (seed == 0) return link;
    const BleBytes prime = ble_frame_to_bytes(
        *ble_frame_new(kBleFramePrime, kBleFrameMagicSecure, {0xFB, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0}));
    link.acceptExchangeFrame(prime.data(), prime.size());
    link.makePublicValue();
    const BleBytes peer = ble_frame_to_bytes(
        *ble_frame_new(kBleFramePeerKey, kBleFrameMagicSecure,
                       {static_cast<std::uint8_t>(seed), static_cast<std::uint8_t>(seed >> 8),
                        static_cast<std::uint8_t>(seed >> 16), static_cast<std::uint8_t>(seed >> 24)}));
    link.acceptExchangeFrame(peer.data(), peer.size());
    return link;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uint32_t seed =
        data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
    const BleBytes bytes(data + 4, data + size);
    BleLinkExchange link = linkFor(seed);
    const auto shared = link.sharedValue();

    auto result = ble_frame_parse(bytes.data(), bytes.size(), link);
    if (result && result->pack_length > bytes.size()) std::abort();
    if (link.sharedValue() != shared) std::abort();  // parsing never changes the link
    auto ack = ble_reply_parse(bytes, ble_reply_protocol(16), link);
    if ((ack != nullptr) != result.has_value()) std::abort();
    if (ack) (void)ack->handleResponseCMD();
    (void)link.acceptExchangeFrame(bytes.data(), bytes.size());

    // The simulated lock of each wire format, fed in 20-byte pieces.
    for (int type : {1, 16, 160}) {
        locksim::LockState state;
        state.lockType = type;
        locksim::LockEngine lock(state);
        lock.setReplyHandler([](const BleBytes& reply) {
            if (reply.empty()) std::abort();
        });
        for (std::size_t at = 0; at < bytes.size(); at += 20)
            lock.receive(std::span(bytes).subspan(at, std::min<std::size_t>(20, bytes.size() - at)));
    }
    return 0;
}
