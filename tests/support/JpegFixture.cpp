// SPDX-License-Identifier: GPL-3.0-or-later

#include "JpegFixture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

// Makes JPEG test pictures in memory and can put an EXIF thumbnail into one. EncodeGradientJpeg
// feeds libjpeg one computed row at a time, with Clamp keeping gradient plus noise within a byte.
// WithExifThumbnail works on finished bytes: it builds a small TIFF block by hand and splices it
// in after the photo's start marker, without encoding anything again.
std::uint8_t Clamp(int value)
{
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace

std::string EncodeGradientJpeg(int width, int height, int quality, int noise)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    // A fixed seed, so the same arguments give the same grain on each run.
    std::uint32_t seed = 12345;
    // The generator wraps modulo 2^32, and its upper bits are used because the lowest ones repeat
    // quickly. A noise of 3 takes the remainder by 7, 0 to 6, and shifts it to -3 to 3.
    const auto grain = [&] {
        seed = seed * 1664525u + 1013904223u;
        return noise > 0 ? static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(2 * noise + 1)) - noise : 0;
    };
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            // Dividing by width - 1 makes the last column exactly 255; a single column would
            // divide by zero, so it gets 0.
            row[x * 3 + 0] = Clamp((width > 1 ? x * 255 / (width - 1) : 0) + grain());
            row[x * 3 + 1] = Clamp((height > 1 ? y * 255 / (height - 1) : 0) + grain());
            row[x * 3 + 2] = Clamp(128 + grain());
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer is complete only after jpeg_finish_compress, and has to be copied before it is
    // freed.
    std::string bytes(reinterpret_cast<const char *>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

std::string WithExifThumbnail(const std::string &photo, const std::string &thumbnail)
{
    const auto put16 = [](std::string &out, std::uint32_t v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    const auto put32 = [&](std::string &out, std::uint32_t v) {
        put16(out, v & 0xFFFF);
        put16(out, v >> 16);
    };
    // Little-endian TIFF: header, an empty IFD0 chained to IFD1 at 14, IFD1's two entries
    // (thumbnail offset and length), then the thumbnail at 44.
    std::string tiff = "II";
    put16(tiff, 42);
    put32(tiff, 8);
    put16(tiff, 0);
    put32(tiff, 14);
    put16(tiff, 2);
    // 44 is 14 for the start of IFD1, plus 2 for its count, 24 for two entries and 4 for the next
    // offset. Adding an entry would move it by 12.
    for (const auto &[tag, value] : {std::pair{0x0201u, 44u}, std::pair{0x0202u, std::uint32_t(thumbnail.size())}}) {
        put16(tiff, tag);
        put16(tiff, 4); // LONG
        put32(tiff, 1);
        put32(tiff, value);
    }
    put32(tiff, 0);
    tiff += thumbnail;
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    std::string segment = "\xFF\xE1";
    // The length counts itself, the six identifier bytes and the TIFF data, and has to fit in 16
    // bits.
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    return photo.substr(0, 2) + segment + payload + photo.substr(2);
}
