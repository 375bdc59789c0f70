#pragma once
// The pixels of JPEG and PNG data, and JPEG encoding (libjpeg and libpng). Only images of at most
// kMaxPixels are decoded, so that a small file cannot claim a huge bitmap.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

// RGBA, 8 bits a component, row by row from the top left.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool operator==(const Bitmap&) const = default;
};

namespace pixel_codec {

inline constexpr std::int64_t kMaxPixels = 40'000'000;

// None when the data is no JPEG or PNG that decodes whole, or is larger than kMaxPixels.
std::optional<Bitmap> decode(const std::string& bytes);
// Baseline JPEG of the bitmap's colours (alpha dropped); quality 0 to 100. Empty for an empty bitmap.
std::string encodeJpeg(const Bitmap& bitmap, int quality);

}  // namespace pixel_codec
}  // namespace platform::ui
