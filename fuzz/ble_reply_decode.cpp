// Every reply decoder over any reply data: byte 0 chooses the reply code, byte 1 the status, the
// rest is `extra`. Decoders must never read past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Protocol/BleCmdAck.h"

namespace {

// Builds a BleCmdAck from the input, lets handleResponseCMD turn it into a typed reply, and passes
// that to touch, which aborts when the reply's fields contradict each other. A null result skips
// those checks. Byte 0 wraps around this table: with 23 entries, a byte of 23 picks 0x2000 again.
constexpr std::int32_t kCodes[] = {0x2000, 0x2001, 0x2002, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                   0x200B, 0x200C, 0x200D, 0x2010, 0x2012, 0x2014, 0x2015, 0x2016,
                                   0x2018, 0x201A, 0x201B, 0x0000, 0x200E, 0x208F, 0xBE11};

void touch(const BleCmdAck& ack) {
    if (auto* a = dynamic_cast<const BleFetchKeyAck*>(&ack)) {
        if (a->keyPassword() && a->keyPassword()->size() != 16) std::abort();
    } else if (auto* h = dynamic_cast<const BleHistoryAck*>(&ack)) {
        if (h->historyCount() != static_cast<std::int32_t>(h->historyItems().size())) std::abort();
        // One leading byte and 7 per item, so 15 bytes of extra allow two items at most. The floor
        // of 1 lets an empty extra pass with no items.
        if (ack.extra() && h->historyItems().size() * 7 + 1 > std::max<std::size_t>(ack.extra()->size(), 1))
            std::abort();
    } else if (auto* w = dynamic_cast<const BleQueryWifiSSIDAck*>(&ack)) {
        if (ack.cmdType() == 0x201B && w->wifiListArray().size() > 1) std::abort();
    } else if (auto* p = dynamic_cast<const BleGetLockPowerAck*>(&ack)) {
        (void)p->power();
    } else if (auto* c = dynamic_cast<const BleQueryCardOpertaionAck*>(&ack)) {
        if (c->end_time() && !c->start_time()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both selector bytes must exist, or data + 2 would pass the end.
    if (size < 2) return 0;
    BleCmdAck ack;
    ack.setCmdType(kCodes[data[0] % std::size(kCodes)]);
    // Bytes 0 to 3 stay as they are; larger ones become wide values, so 4 turns into 1024.
    ack.setStatus(data[1] < 4 ? data[1] : static_cast<std::int32_t>(data[1]) << 8);
    ack.setExtra(BleBytes(data + 2, data + size));
    if (auto typed = ack.handleResponseCMD()) touch(*typed);
    (void)BleQueryWifiSSIDAck::stringForData(BleBytes(data, data + size));
    return 0;
}
