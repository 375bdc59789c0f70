// Lock protocol throughput: packets built and parsed, enciphered frames built and parsed, for a
// 20-byte command (0x6004) and a 289-byte firmware packet (0x600D).
#include <benchmark/benchmark.h>

#include "Classes/Ble/BleCmdCodec.h"
#include "Classes/Ble/BleSecureFrame.h"

namespace {

const CMD_VALUES kValues{};
const BleBytes kImage(256, 0x5A);

BleBytes buildPacket(bool firmware) {
    return firmware ? ble_cmd_exec_update(kValues, 1, 1, 0, 0, kImage)->serialize()
                    : ble_cmd_unlock(kValues).serialize();
}

// A link with a completed exchange, so frames are enciphered.
BleLinkExchange exchangedLink() {
    BleLinkExchange link;
    const BleBytes prime = ble_frame_to_bytes(
        *ble_frame_new(kBleFramePrime, kBleFrameMagicSecure, {0xFB, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0}));
    link.acceptExchangeFrame(prime.data(), prime.size());
    link.makePublicValue();
    const BleBytes peer =
        ble_frame_to_bytes(*ble_frame_new(kBleFramePeerKey, kBleFrameMagicSecure, {1, 2, 3, 4}));
    link.acceptExchangeFrame(peer.data(), peer.size());
    return link;
}

void BM_PacketBuild(benchmark::State& state) {
    const bool firmware = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(buildPacket(firmware));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buildPacket(firmware).size()));
}
BENCHMARK(BM_PacketBuild)->ArgName("firmware")->Arg(0)->Arg(1);

void BM_PacketParse(benchmark::State& state) {
    const BleBytes packet = buildPacket(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(ble_cmd_parse(packet.data(), packet.size()));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(packet.size()));
}
BENCHMARK(BM_PacketParse)->ArgName("firmware")->Arg(0)->Arg(1);

void BM_EncipheredFrameBuild(benchmark::State& state) {
    const BleBytes packet = buildPacket(state.range(0) != 0);
    const BleLinkExchange link = exchangedLink();
    for (auto _ : state) benchmark::DoNotOptimize(ble_link_pack(packet.data(), packet.size(), 16, link));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(packet.size() + 8));
}
BENCHMARK(BM_EncipheredFrameBuild)->ArgName("firmware")->Arg(0)->Arg(1);

// The lock's enciphered reply frame (0x13) around the same packet, deciphered and parsed.
void BM_EncipheredFrameParse(benchmark::State& state) {
    BleBytes packet = buildPacket(state.range(0) != 0);
    const BleLinkExchange link = exchangedLink();
    link.encrypt(packet.data(), packet.size());
    const BleBytes frame =
        ble_frame_to_bytes(*ble_frame_new(kBleFrameEncryptedReply, kBleFrameMagicSecure, packet));
    for (auto _ : state) benchmark::DoNotOptimize(ble_frame_parse(frame.data(), frame.size(), link));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_EncipheredFrameParse)->ArgName("firmware")->Arg(0)->Arg(1);

}  // namespace
