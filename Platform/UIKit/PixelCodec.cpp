/*
 * Turns JPEG or PNG bytes into RGBA pixels, and such pixels back into JPEG. The leading bytes
 * choose the decoder, and both decoders check the size in the image header before making room for
 * pixels. Reading and writing JPEG share one error scheme: a fatal error jumps back to the
 * function that called setjmp, which destroys its libjpeg object and returns false.
 */
#include "Platform/UIKit/PixelCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>

namespace platform::ui::pixel_codec {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to the
// setjmp of the caller. Warnings are dropped.
struct JpegError {
    // Has to stay the first member: jpegErrorExit is given a pointer to the manager and casts it
    // to the whole JpegError to reach `jump`.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

jpeg_error_mgr* jpegErrors(JpegError& error) {
    // Fills in the default handlers, so the two overrides have to come after it.
    jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegQuiet;
    return &error.manager;
}

// Multiplies in 64 bits, as 65535 x 65535 would overflow an int. 8000 x 5000 is exactly the limit
// and passes; 8000 x 5001 is refused.
bool fits(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width * height <= kMaxPixels;
}

// Nothing with a destructor lives between setjmp and the jump back: the bitmap is made before.
bool decodeJpeg(const std::string& bytes, Bitmap& out) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpegErrors(error);
    // Returns 0 at first, and 1 when jpegErrorExit jumps here. The handlers are in place before
    // the create call because that call can fail too.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !fits(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Has to come after the header is read, which sets the default output colours, and before
    // decompression starts.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    const std::size_t stride = static_cast<std::size_t>(out.width) * 4;
    out.rgba.resize(stride * static_cast<std::size_t>(out.height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgba.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool decodePng(const std::string& bytes, Bitmap& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    // The begin call holds memory that the finishing read would release, so leaving early has to
    // free it.
    if (!fits(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which works out the byte count from the format.
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

bool encode(const Bitmap& bitmap, int quality, unsigned char** buffer, unsigned long* size) {
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpegErrors(error);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(bitmap.width);
    info.image_height = static_cast<JDIMENSION>(bitmap.height);
    info.input_components = 4;
    // jpeg_set_defaults chooses the file's colour space from this one, so it has to be set first.
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(bitmap.width) * 4;
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(bitmap.rgba.data() + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

std::optional<Bitmap> decode(const std::string& bytes) {
    Bitmap bitmap;
    // Where char is signed, 0xFF would read as -1 and not match.
    const auto u = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    bool done = false;
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        done = decodePng(bytes, bitmap);
    } else if (bytes.size() >= 3 && u(0) == 0xFF && u(1) == 0xD8) {
        done = decodeJpeg(bytes, bitmap);
    }
    if (!done) return std::nullopt;
    return bitmap;
}

std::string encodeJpeg(const Bitmap& bitmap, int quality) {
    // encode walks the rows by width and height alone, so the data has to match them: 10 x 10
    // needs 400 bytes.
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.rgba.size() !=
            static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) * 4)
        return {};
    // Given a null buffer, jpeg_mem_dest allocates one with malloc and leaves it to the caller,
    // hence std::free below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool done = encode(bitmap, quality < 0 ? 0 : quality > 100 ? 100 : quality, &buffer, &size);
    std::string out;
    if (done && buffer) out.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

}  // namespace platform::ui::pixel_codec
