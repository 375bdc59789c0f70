#!/usr/bin/env bash
# fuzz/make-image-seeds.sh: writes the seeds of service_image_check (fuzz/seeds/service_image_check):
# small PNGs and JPEGs of each layout the check decodes (gray, palette, 16-bit, RGBA, interlaced,
# baseline, progressive, restart markers), one declaring too many pixels and a few cut or broken
# ones, made with the libpng and libjpeg that scripts/setup.sh installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/fuzz/seeds/service_image_check
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cat >"$work/make.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <jpeglib.h>
#include <png.h>

static void png(const char* path, int width, int height, int depth, int color, int interlace) {
    FILE* f = fopen(path, "wb");
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(p);
    png_init_io(p, f);
    png_set_IHDR(p, info, width, height, depth, color, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (color == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        png_set_PLTE(p, info, palette, 4);
    }
    png_text text = {PNG_TEXT_COMPRESSION_NONE, "Comment", "seed", 4};
    png_set_text(p, info, &text, 1);
    png_write_info(p, info);
    const int passes = png_set_interlace_handling(p);
    unsigned char row[64 * 8];
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            for (size_t x = 0; x < sizeof row; ++x) row[x] = (unsigned char)(x * 7 + y * 13);
            if (color == PNG_COLOR_TYPE_PALETTE) for (size_t x = 0; x < sizeof row; ++x) row[x] &= 0x55;
            png_write_row(p, row);
        }
    }
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    fclose(f);
}

static void jpeg(const char* path, int width, int height, int components, int progressive, int restart) {
    struct jpeg_compress_struct c;
    struct jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    FILE* f = fopen(path, "wb");
    jpeg_stdio_dest(&c, f);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 50, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    c.restart_in_rows = restart;
    jpeg_start_compress(&c, TRUE);
    unsigned char row[64 * 3];
    while (c.next_scanline < c.image_height) {
        for (size_t x = 0; x < sizeof row; ++x) row[x] = (unsigned char)(x * 5 + c.next_scanline * 11);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    fclose(f);
}

int main(int argc, char** argv) {
    (void)argc;
    char path[4096];
#define OUT(name) (snprintf(path, sizeof path, "%s/%s", argv[1], name), path)
    png(OUT("png_gray"), 9, 7, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE);
    png(OUT("png_gray16"), 5, 4, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE);
    png(OUT("png_palette"), 8, 8, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE);
    png(OUT("png_rgba"), 6, 5, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE);
    png(OUT("png_interlaced"), 12, 10, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7);
    png(OUT("png_wide"), 40, 2, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE);
    jpeg(OUT("jpeg_gray"), 8, 8, 1, 0, 0);
    jpeg(OUT("jpeg_color"), 17, 9, 3, 0, 0);
    jpeg(OUT("jpeg_progressive"), 16, 16, 3, 1, 0);
    jpeg(OUT("jpeg_restart"), 24, 16, 3, 0, 1);
    jpeg(OUT("jpeg_wide"), 40, 2, 3, 0, 0);
    return 0;
}
C
cc -O1 -o "$work/make" "$work/make.c" -lpng -ljpeg
"$work/make" "$out"
# Broken variants: a cut stream, a stream with bytes past its end, a changed checksum, and headers
# declaring more pixels a side than the check takes.
head -c 60 "$out/png_rgba" >"$out/png_cut"
head -c 200 "$out/jpeg_color" >"$out/jpeg_cut"
{ cat "$out/png_gray"; printf 'trailing'; } >"$out/png_trailing"
cp "$out/png_gray" "$out/png_bad_crc"
printf '\x00' | dd of="$out/png_bad_crc" bs=1 seek=29 conv=notrunc status=none
cp "$out/png_gray" "$out/png_huge"
printf '\x00\x01\x00\x00' | dd of="$out/png_huge" bs=1 seek=16 conv=notrunc status=none
# The JPEG's height and width sit after its frame marker (FF C0) and the sample precision.
cp "$out/jpeg_color" "$out/jpeg_huge"
at=$(LC_ALL=C grep -obUaP '\xff\xc0' "$out/jpeg_huge" | head -1 | cut -d: -f1)
printf '\x40\x00\x40\x00' | dd of="$out/jpeg_huge" bs=1 seek=$((at + 5)) conv=notrunc status=none
printf 'GIF89a' >"$out/not_an_image"
