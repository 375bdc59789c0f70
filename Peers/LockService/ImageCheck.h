#pragma once
// Whether bytes sent as a picture are one: a JPEG or PNG that decodes whole, of at most a given
// width and height. The size the header declares is judged before any pixel is decoded, and the
// pixels are decoded a row at a time into one row's memory, so that a small file declaring a huge
// image, or inflating to far more data than it declares, costs little. Warnings (a cut stream, a
// broken checksum, data past the last row) count as faults.

#include <string>

namespace lockservice {

enum class ImageVerdict { Image, NotAnImage, TooManyPixels };

struct CheckedImage {
    ImageVerdict verdict = ImageVerdict::NotAnImage;
    std::string contentType;  // "image/png" or "image/jpeg" for an image
};

CheckedImage checkImage(const std::string& bytes, int maxSide);

}  // namespace lockservice
