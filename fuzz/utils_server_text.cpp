// Texts that come from the server or a lock and go through the shared helpers: Base64 commands, hex,
// address texts, JSON replies, numbers in text and date texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Text.h"
#include "Utils/Base64.h"
#include "Utils/JsonString.h"
#include "Utils/NSDataType.h"
#include "Utils/NSStringHex.h"
#include "Utils/StringNull.h"

// Runs one input through the text helpers, as a string view and as a byte copy. The Base64, UTF-16
// and null-removal results are compared and a mismatch aborts; the other calls only have to
// return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::Bytes bytes(data, data + size);

    if (auto decoded = base64Decode(text)) {
        if (decoded->empty()) std::abort();  // absent, never an empty block
        // Compares decoded bytes, not text, since the input may be spelled differently from what
        // the encoder writes.
        if (base64Decode(base64Encode(*decoded)) != decoded) std::abort();
    }
    // Empty input is left out because an empty block decodes to no value, which would not equal
    // bytes.
    if (!bytes.empty() && base64Decode(base64Encode(bytes)) != bytes) std::abort();

    (void)stringToHex(text);
    (void)hexToBytes(text);
    (void)ipStringForString(text);
    (void)ipStringIntValueDataToIPString(bytes);
    (void)dataToIPString(bytes);
    (void)ipForInt(ipToInt(text));
    (void)StringNull::isBlankString(std::string(text));

    // 锁 is one unit but three bytes. An emoji outside the BMP takes two units, so for one alone
    // units / 2 is 1 and cuts inside its pair.
    const auto units = platform::text::utf16Length(text);
    if (platform::text::utf16Prefix(text, units).size() != text.size()) std::abort();
    (void)platform::text::utf16Prefix(text, units / 2);
    (void)platform::text::longLongValue(text);
    (void)platform::text::doubleValue(text);

    if (auto reply = platform::json::parse(text)) {
        const auto copied = filtNullObjectValue(*reply);
        // Removal edits its argument, so a copy keeps the parsed reply whole for the description
        // below.
        auto inPlace = *reply;
        removeNullObjectValues(inPlace);
        if (reply->is_object() && inPlace != copied) std::abort();
        (void)dictionaryToJsonString(copied);
        (void)platform::json::description(*reply);
    }
    (void)platform::date::parse(text, "yyyy-MM-dd HH:mm:ss", platform::date::kShanghai);
    return 0;
}
