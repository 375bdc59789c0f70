// Bytes from a lock as a bare command packet: the reply parser, the lock-side request parser and
// the parser by lock type must never read past the bytes, and what they accept must be consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Protocol/BleCmd.h"
#include "Protocol/BleCmdCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const BleBytes bytes(data, data + size);  // exact bounds for the sanitizers
    auto result = ble_cmd_parse(bytes.data(), bytes.size());
    if (result) {
        if (result->pack_length > size || result->data.size() != result->data_length) std::abort();
        if (result->pack_length != result->data_length + kBleCmdHeaderLength + kBleCmdMinBodyLength)
            std::abort();
        // What parses as a reply also parses as a request, with the same code.
        auto request = ble_cmd_parse_request(bytes.data(), bytes.size());
        if (!request || request->code != result->code) std::abort();
        // One byte fewer fails the CRC over every byte.
        if (ble_cmd_parse(bytes.data(), bytes.size() - 1)) std::abort();
    } else {
        (void)ble_cmd_parse_request(bytes.data(), bytes.size());
    }
    auto ack = ble_reply_parse(bytes, ble_reply_protocol(1), BleLinkExchange{});
    if ((ack != nullptr) != result.has_value()) std::abort();
    if (ack) (void)ack->handleResponseCMD();
    return 0;
}
