#include "Peers/LockService/ImageCheck.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace lockservice {

namespace {

// Progressive JPEG data is gone over whole once per scan; real encoders write about ten.
constexpr int kMaxJpegScans = 100;
// Ancillary PNG chunks (texts, profiles) are read whole, inflated ones too.
constexpr png_alloc_size_t kMaxPngChunkBytes = 1024 * 1024;

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

struct PngInput {
    const std::string* bytes;
    std::size_t at;
};

void pngRead(png_structp png, png_bytep out, std::size_t length) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (length > input->bytes->size() - input->at) png_error(png, "cut short");
    std::memcpy(out, input->bytes->data() + input->at, length);
    input->at += length;
}

[[noreturn]] void pngFault(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngQuiet(png_structp, png_const_charp) {}

// Nothing with a destructor lives between setjmp and a jump back to it.
ImageVerdict checkPng(const std::string& bytes, int maxSide, unsigned char* row, std::size_t rowSize) {
    // A PNG opens with its header chunk: the size it declares is judged before libpng reads on.
    if (bytes.size() < 33 || bytes.compare(12, 4, "IHDR") != 0) return ImageVerdict::NotAnImage;
    const auto limit = static_cast<std::uint32_t>(maxSide);
    if (bigEndian32(bytes, 16) > limit || bigEndian32(bytes, 20) > limit) return ImageVerdict::TooManyPixels;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFault, pngQuiet);
    if (!png) return ImageVerdict::NotAnImage;
    png_infop info = png_create_info_struct(png);
    PngInput input{&bytes, 0};
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return ImageVerdict::NotAnImage;
    }
    png_set_read_fn(png, &input, pngRead);
    png_set_user_limits(png, limit, limit);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    // Faults libpng would let pass (data past the last row, a bad checksum of an ancillary chunk).
    png_set_benign_errors(png, 0);
    png_read_info(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) > rowSize) png_error(png, "row too wide");
    const auto height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row, nullptr);
    }
    // The end of the pixel data and every chunk after it, to the last.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return ImageVerdict::Image;
}

struct JpegFault {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFault(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegFault*>(info->err)->jump, 1);
}

// A warning (a cut stream, corrupt data the decoder would fill in) is a fault; traces are dropped.
void jpegMessage(j_common_ptr info, int level) {
    if (level < 0) jpegFault(info);
}

void jpegProgress(j_common_ptr info) {
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
        jpegFault(info);
}

ImageVerdict checkJpeg(const std::string& bytes, int maxSide, unsigned char* row, std::size_t rowSize) {
    jpeg_decompress_struct info{};
    JpegFault fault{};
    jpeg_progress_mgr progress{};
    info.err = jpeg_std_error(&fault.manager);
    fault.manager.error_exit = jpegFault;
    fault.manager.emit_message = jpegMessage;
    progress.progress_monitor = jpegProgress;
    if (setjmp(fault.jump)) {
        jpeg_destroy_decompress(&info);
        return ImageVerdict::NotAnImage;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    // A progressive image keeps every coefficient: as much as the largest allowed image needs.
    info.mem->max_memory_to_use = static_cast<long>(maxSide) * maxSide * 4 * static_cast<long>(sizeof(JCOEF));
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width > static_cast<JDIMENSION>(maxSide) || info.image_height > static_cast<JDIMENSION>(maxSide)) {
        jpeg_destroy_decompress(&info);
        return ImageVerdict::TooManyPixels;
    }
    jpeg_start_decompress(&info);
    if (static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components) > rowSize)
        jpegFault(reinterpret_cast<j_common_ptr>(&info));
    while (info.output_scanline < info.output_height) {
        JSAMPROW target = row;
        jpeg_read_scanlines(&info, &target, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return ImageVerdict::Image;
}

}  // namespace

CheckedImage checkImage(const std::string& bytes, int maxSide) {
    if (maxSide <= 0) return {};
    // One row of the widest image: 16-bit RGBA for a PNG, as many samples as a JPEG may have for one.
    std::vector<unsigned char> row(static_cast<std::size_t>(maxSide) * std::max(8, MAX_COMPONENTS) + 1);
    CheckedImage checked;
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        checked.verdict = checkPng(bytes, maxSide, row.data(), row.size());
        checked.contentType = "image/png";
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) {
        checked.verdict = checkJpeg(bytes, maxSide, row.data(), row.size());
        checked.contentType = "image/jpeg";
    }
    if (checked.verdict != ImageVerdict::Image) checked.contentType.clear();
    return checked;
}

}  // namespace lockservice
