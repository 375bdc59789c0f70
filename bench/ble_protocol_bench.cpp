// Lock protocol throughput: packets built and parsed (apart and together), enciphered frames built
// and parsed, for a 20-byte command (0x6004) and a 289-byte firmware packet (0x600D). The packet
// cases count heap allocations per packet: building and parsing a packet takes none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "Protocol/BleCmdCodec.h"
#include "Protocol/BleSecureFrame.h"

namespace {
std::int64_t gAllocations = 0;
}  // namespace

// The program's own operator new counts heap allocations. GCC takes the free() of the matching
// delete, once inlined, for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

const CMD_VALUES kValues{};
const BleBytes kImage(256, 0x5A);

// Builds the measured packet and hands it to `use`.
template <class Use>
void withPacket(bool firmware, Use&& use) {
    if (firmware) {
        const auto packet = ble_cmd_exec_update(kValues, 1, 1, 0, 0, kImage);
        use(*packet);
    } else {
        const CMD_PACKET packet = ble_cmd_unlock(kValues);
        use(packet);
    }
}

BleBytes packetBytes(bool firmware) {
    BleBytes bytes;
    withPacket(firmware, [&](const CMD_PACKET& packet) { bytes = packet.serialize(); });
    return bytes;
}

// Items, bytes and heap allocations per packet; `allocations` were counted over the timed loop.
void report(benchmark::State& state, std::size_t bytes, std::int64_t allocations) {
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["allocs/packet"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_PacketBuild(benchmark::State& state) {
    const bool firmware = state.range(0) != 0;
    const std::size_t bytes = packetBytes(firmware).size();
    const std::int64_t before = gAllocations;
    for (auto _ : state)
        withPacket(firmware, [](const CMD_PACKET& packet) { benchmark::DoNotOptimize(packet); });
    report(state, bytes, gAllocations - before);
}
BENCHMARK(BM_PacketBuild)->ArgName("firmware")->Arg(0)->Arg(1);

void BM_PacketParse(benchmark::State& state) {
    const BleBytes packet = packetBytes(state.range(0) != 0);
    const std::int64_t before = gAllocations;
    for (auto _ : state) benchmark::DoNotOptimize(ble_cmd_parse_view(packet.data(), packet.size()));
    report(state, packet.size(), gAllocations - before);
}
BENCHMARK(BM_PacketParse)->ArgName("firmware")->Arg(0)->Arg(1);

// A packet built and read back, as one lock command and its reply cost the two ends.
void BM_PacketBuildParse(benchmark::State& state) {
    const bool firmware = state.range(0) != 0;
    const std::size_t bytes = packetBytes(firmware).size();
    const std::int64_t before = gAllocations;
    for (auto _ : state) {
        withPacket(firmware, [](const CMD_PACKET& packet) {
            benchmark::DoNotOptimize(ble_cmd_parse_view(packet.data(), packet.size()));
        });
    }
    report(state, bytes, gAllocations - before);
}
BENCHMARK(BM_PacketBuildParse)->ArgName("firmware")->Arg(0)->Arg(1);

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

void BM_EncipheredFrameBuild(benchmark::State& state) {
    const BleBytes packet = packetBytes(state.range(0) != 0);
    const BleLinkExchange link = exchangedLink();
    for (auto _ : state) benchmark::DoNotOptimize(ble_link_pack(packet.data(), packet.size(), 16, link));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(packet.size() + 8));
}
BENCHMARK(BM_EncipheredFrameBuild)->ArgName("firmware")->Arg(0)->Arg(1);

// The lock's enciphered reply frame (0x13) around the same packet, deciphered and parsed.
void BM_EncipheredFrameParse(benchmark::State& state) {
    BleBytes packet = packetBytes(state.range(0) != 0);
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
