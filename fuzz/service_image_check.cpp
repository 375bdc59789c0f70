// Bytes uploaded as a head image through the emulator's check: a verdict never depends on more than
// the file and the bound (a smaller bound refuses at least what a larger one does), and the content
// type names the format the bytes open with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Peers/LockService/HeadImageRoutes.h"
#include "Peers/LockService/ImageCheck.h"

using lockservice::checkImage;
using lockservice::ImageVerdict;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto large = checkImage(bytes, lockservice::kMaxHeadImageSide);
    const auto small = checkImage(bytes, 16);
    for (const auto& checked : {large, small}) {
        const char* type = checked.verdict != ImageVerdict::Image ? ""
                           : bytes.starts_with("\x89PNG")        ? "image/png"
                                                                  : "image/jpeg";
        if (checked.contentType != type) std::abort();
    }
    if (small.verdict == ImageVerdict::Image && large.verdict != ImageVerdict::Image) std::abort();
    if (large.verdict == ImageVerdict::TooManyPixels && small.verdict != ImageVerdict::TooManyPixels) std::abort();
    return 0;
}
