#pragma once
// What both firmware update screens share besides their model: the version text, version numbers
// read from text, the image download and the device's idle timer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Bytes.h"
#include "Platform/Foundation/URLSession.h"

namespace firmware_update {

// The number's hexadecimal digits, most significant first, each as a decimal number, joined by ".";
// one digit is prefixed "0.0.", two "0.": 0x1A3 gives "1.10.3", 0x12 "0.1.2", 0 "0.0.0".
std::string intValueToVersionString(std::int64_t value);
// A version row's text: "?" below 1.
std::string rowVersionText(std::int64_t value);
// The decimal value at the start of the text (after blanks, with a sign), 0 when there is none.
std::int64_t versionNumber(const std::optional<std::string>& text);

// The image download: a GET under the request layer's TLS rule, 60 seconds at most, no bigger than the
// upload can carry (65,535 packets of 256 bytes).
inline constexpr double kDownloadTimeout = 60;
inline constexpr std::size_t kMaxImageBytes = std::size_t{65535} * 256;
using DownloadFinish = std::function<void(std::optional<platform::Bytes> image)>;
// The body, or none for a failed, refused, empty or over-long one. The task cancels it.
std::shared_ptr<platform::URLTask> downloadImage(const std::string& url, DownloadFinish finish);

// The device stays awake while a firmware screen shows: on when it appears, off when it goes.
void keepDeviceAwake(bool awake);

}  // namespace firmware_update
