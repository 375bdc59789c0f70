// Image data from the server and the photo picker (head images: size, pixels, the turn upright, the
// redraw and the JPEG encoding) and typed text through the UTF-16 helpers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/UIKit/Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (auto image = platform::ui::Image::fromData(bytes)) {
        if (image->size().width < 0 || image->size().height < 0) __builtin_trap();
        // Small decoded images go through the photo path: turned upright, redrawn, encoded.
        if (const auto& pixels = image->bitmap(); pixels && pixels->width * pixels->height <= 4096) {
            auto photo = image->oriented(static_cast<platform::ui::Image::Orientation>(data[size - 1] % 8));
            auto upright = platform::ui::Image::upright(photo);
            if (!upright->bitmap() || upright->bitmap()->rgba.size() != pixels->rgba.size()) __builtin_trap();
            auto shrunk = platform::ui::Image::redrawn(upright, {upright->size().width / 2 + 1, 3});
            if (shrunk && platform::ui::Image::fromData(shrunk->jpegData(1.0)) == nullptr) __builtin_trap();
        }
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
