// Image data from the server (head images) and typed text through the UTF-16 helpers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/UIKit/Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (auto image = platform::ui::Image::fromData(bytes)) {
        if (image->size().width < 0 || image->size().height < 0) __builtin_trap();
    }
    std::size_t units = platform::ui::utf16Length(bytes);
    std::size_t at = size ? data[0] % (units + 2) : 0;
    std::size_t len = size > 1 ? data[1] % (units + 2) : 0;
    auto replaced = platform::ui::replaceUtf16(bytes, {at, len}, "锁");
    if (replaced.size() > bytes.size() + 3) __builtin_trap();
    std::size_t chars = 0;
    for (auto& c : platform::ui::utf8Characters(bytes)) chars += c.size();
    if (chars != bytes.size()) __builtin_trap();
    platform::ui::Font::system(17).sizeOf(bytes, 100, 0);
    return 0;
}
