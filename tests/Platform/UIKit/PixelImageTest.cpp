// Images that keep their pixels: JPEG and PNG decoding, the turn upright for every orientation, the
// redraw at another size and JPEG encoding.
#include <png.h>
#include <zlib.h>

#include <cstdlib>

#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

namespace {

// A bitmap whose pixel (x, y) has red x * 10, green y * 10, blue 7, opaque.
Bitmap numberedBitmap(int width, int height) {
    // The colours are stored in bytes, so x and y have to stay at 25 or below for the numbers to
    // remain distinct; 26 * 10 would wrap round to 4.
    Bitmap bitmap{width, height, {}};
    // Rows are the outer loop, which lays the pixels out in the order pixelAt counts them.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.rgba.insert(bitmap.rgba.end(), {std::uint8_t(x * 10), std::uint8_t(y * 10), 7, 255});
    return bitmap;
}

// The pixel at (x, y) as {red, green, blue, alpha}.
std::vector<int> pixelAt(const Bitmap& bitmap, int x, int y) {
    // Four bytes a pixel, row after row: in a bitmap 4 wide, pixel (1, 1) starts at byte (1 * 4 +
    // 1) * 4 = 20. The coordinates are not checked, so they have to lie inside the bitmap.
    const auto* p = &bitmap.rgba[(static_cast<std::size_t>(y) * bitmap.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::string pngOf(const Bitmap& bitmap) {
    png_image image{};
    // libpng refuses the image if the version is not filled in.
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width);
    image.height = static_cast<png_uint_32>(bitmap.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer given, this call only works out the size needed. The second call writes into
    // a string of that length and sets size to the bytes really written, which the resize then
    // follows.
    png_image_write_to_memory(&image, nullptr, &size, 0, bitmap.rgba.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, bitmap.rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// A PNG whose header claims that size (its checksum made right), with the pixels of a 2 × 2 image.
std::string pngClaiming(std::uint32_t width, std::uint32_t height) {
    auto png = pngOf(numberedBitmap(2, 2));
    // The width sits at bytes 16 to 19 and the height at 20 to 23, after the 8-byte signature and
    // the chunk's length and type. Both are written highest byte first: 100000 becomes 00 01 86
    // A0.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // The checksum covers the chunk's type and its 13 bytes of data, 17 in all from byte 12, and
    // is stored straight after them at byte 29. It has to be computed after the new size is
    // written, or a decoder would reject the header before looking at the size.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

// Walks the length of a, so b has to be at least as long.
bool near(const std::vector<int>& a, const std::vector<int>& b, int tolerance) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

}  // namespace

TEST(PixelImageTest, PngAndJpegDataKeepTheirPixels) {
    auto bitmap = numberedBitmap(6, 4);
    // Byte 3 is the alpha of pixel (0, 0). Its blue of 7 has to survive as well, so colours
    // multiplied by alpha on the way would fail the comparison.
    bitmap.rgba[3] = 128;  // one half-transparent pixel
    // At scale 2 the 6 × 4 pixels measure 3 × 2 points, while the bitmap keeps its full size.
    auto png = Image::fromData(pngOf(bitmap), 2);
    ASSERT_TRUE(png && png->bitmap());
    EXPECT_EQ(*png->bitmap(), bitmap);
    EXPECT_EQ(png->size(), (Size{3, 2}));

    // Left half red, right half blue. JPEG blurs colours near an edge, so the samples are taken at
    // x 5 and x 35, well away from the border at 20, and with a tolerance of 8.
    Bitmap halves{40, 20, {}};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            halves.rgba.insert(halves.rgba.end(),
                               {std::uint8_t(x < 20 ? 255 : 0), 0, std::uint8_t(x < 20 ? 0 : 255), 255});
    const auto jpeg = Image::fromBitmap(halves)->jpegData(1.0);
    ASSERT_EQ(jpeg.compare(0, 2, "\xFF\xD8"), 0);
    auto decoded = Image::fromData(jpeg);
    ASSERT_TRUE(decoded && decoded->bitmap());
    EXPECT_EQ(decoded->size(), (Size{40, 20}));
    EXPECT_TRUE(near(pixelAt(*decoded->bitmap(), 5, 10), {255, 0, 0, 255}, 8));
    EXPECT_TRUE(near(pixelAt(*decoded->bitmap(), 35, 10), {0, 0, 255, 255}, 8));
    EXPECT_LT(Image::fromBitmap(halves)->jpegData(0.1).size(), jpeg.size()) << "the quality is passed on";
}

TEST(PixelImageTest, DataWhosePixelsDoNotDecodeKeepsOnlyItsSize) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The length is given because the bytes include zeros, and a string built from the pointer
    // alone would stop at the first one. The cases below do the same.
    const std::string header("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const Case cases[] = {
        {"a PNG cut after its size", header + std::string("\0\0\0\x50\0\0\0\x28", 8)},
        {"a PNG that claims too many pixels", pngClaiming(100000, 100000)},
        {"a JPEG cut after its frame header",
         std::string("\xFF\xD8\xFF\xC0\0\x11\x08\0\x14\0\x28\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 21)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = Image::fromData(c.bytes);
        // The image still exists and reports a size, since the header could be read. Only the
        // pixels are absent, and with none to encode jpegData gives an empty string.
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->size().isEmpty());
        EXPECT_FALSE(image->bitmap());
        EXPECT_EQ(image->jpegData(1.0), "");
    }
}

TEST(PixelImageTest, UprightTurnsThePixelsOfEveryOrientation) {
    using O = Image::Orientation;
    // Stored 3 × 2; the stored pixel that shows at the top left and at the top right once turned.
    struct Case {
        O orientation;
        Size shown;
        std::pair<int, int> topLeft, topRight;
    };
    // Right, for example, is a quarter turn clockwise: the stored 3 × 2 shows as 2 × 3, the stored
    // bottom left (0, 1) comes to the top left and (0, 0) to the top right. No two rows share the
    // same pair of corners, so two pixels are enough to tell the eight orientations apart.
    const Case cases[] = {
        {O::Up, {3, 2}, {0, 0}, {2, 0}},           {O::Down, {3, 2}, {2, 1}, {0, 1}},
        {O::Left, {2, 3}, {2, 0}, {2, 1}},         {O::Right, {2, 3}, {0, 1}, {0, 0}},
        {O::UpMirrored, {3, 2}, {2, 0}, {0, 0}},   {O::DownMirrored, {3, 2}, {0, 1}, {2, 1}},
        {O::LeftMirrored, {2, 3}, {0, 0}, {0, 1}}, {O::RightMirrored, {2, 3}, {2, 1}, {2, 0}},
    };
    const auto stored = numberedBitmap(3, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        auto photo = Image::fromBitmap(stored)->oriented(c.orientation);
        EXPECT_EQ(photo->size(), c.shown);
        auto upright = Image::upright(photo);
        ASSERT_TRUE(upright && upright->bitmap());
        EXPECT_EQ(upright->orientation(), O::Up);
        EXPECT_EQ(upright->size(), c.shown);
        const auto& turned = *upright->bitmap();
        // Checked before the pixels are read, because the top right corner is found from this
        // width.
        ASSERT_EQ(turned.width, static_cast<int>(c.shown.width));
        EXPECT_EQ(pixelAt(turned, 0, 0), pixelAt(stored, c.topLeft.first, c.topLeft.second));
        EXPECT_EQ(pixelAt(turned, turned.width - 1, 0), pixelAt(stored, c.topRight.first, c.topRight.second));
    }
    auto up = Image::fromBitmap(stored);
    // An image that is already upright comes back as the same object, not as a copy, and a null
    // image gives null.
    EXPECT_EQ(Image::upright(up), up);
    EXPECT_FALSE(Image::upright(nullptr));
}

TEST(PixelImageTest, ARedrawAveragesThePixelsItCovers) {
    // Each new pixel covers a 2 × 2 block of the old ones. The first averages red 0 and 10 to 5
    // and the second 20 and 30 to 25; green averages 0 and 10 to 5 in both.
    auto redrawn = Image::redrawn(Image::fromBitmap(numberedBitmap(4, 2), 2), {2, 1});
    ASSERT_TRUE(redrawn && redrawn->bitmap());
    EXPECT_EQ(redrawn->scale(), 1);
    EXPECT_EQ(redrawn->size(), (Size{2, 1}));
    EXPECT_EQ(pixelAt(*redrawn->bitmap(), 0, 0), (std::vector<int>{5, 5, 7, 255}));
    EXPECT_EQ(pixelAt(*redrawn->bitmap(), 1, 0), (std::vector<int>{25, 5, 7, 255}));
    // Turned upright first: a photo on its side keeps its shown shape.
    auto side =
        Image::redrawn(Image::fromBitmap(numberedBitmap(4, 2))->oriented(Image::Orientation::Right), {1, 2});
    // Stored 4 × 2 and turned right, the photo shows as 2 × 4, so a redraw to 1 × 2 halves both
    // sides.
    EXPECT_EQ(side->bitmap()->width, 1);
    EXPECT_EQ(side->bitmap()->height, 2);
    // A target with no width has no pixels to fill, so the result is null.
    EXPECT_FALSE(Image::redrawn(Image::fromBitmap(numberedBitmap(4, 2)), {0, 3}));
    EXPECT_EQ(Image::redrawn(Image::named("default_avatar.png"), {8, 8})->size(), (Size{8, 8}));
}
