// SPDX-License-Identifier: GPL-3.0-or-later

#include "HeifFixture.h"

#include <libheif/heif.h>

#include <memory>

namespace {

// Encodes a generated picture to HEIF or AVIF bytes held in memory. EncodeHeif picks an encoder,
// draws the main picture with Gradient and encodes it, then attaches the optional thumbnail and
// EXIF item to the resulting image handle, so the picture has to come first. At the end libheif
// passes the finished file to AppendTo, which collects it in the string given as userdata. A
// failure in any of the checked steps gives an empty string.
heif_error AppendTo(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<std::string *>(userdata)->append(static_cast<const char *>(data), size);
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

namespace {

using TImageOwner = std::unique_ptr<heif_image, void (*)(const heif_image *)>;

// The owner is null when libheif cannot create the image, so callers test it before use. Only the
// red ramp changes with mirrored.
TImageOwner Gradient(int width, int height, bool mirrored)
{
    heif_image *image = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
        != heif_error_Ok)
        return {nullptr, heif_image_release};
    TImageOwner owner(image, heif_image_release);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    // Rows may be padded, so the loop steps by libheif's stride and not by width * 3.
    std::uint8_t *pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t *pixel = pixels + y * stride + x * 3;
            // At width 100, red goes from 0 at x = 0 to 99 * 255 / 100 = 252 at x = 99; mirrored
            // swaps the two ends.
            pixel[0] = std::uint8_t((mirrored ? width - 1 - x : x) * 255 / width);
            pixel[1] = std::uint8_t(y * 255 / height);
            pixel[2] = 128;
        }
    return owner;
}

} // namespace

std::string EncodeHeif(int width, int height, const std::string &exifTiff, int thumbnailSize, bool encoderChroma,
                       bool bt709VideoRange)
{
    // Declared before the encoder and handle owners, so it is freed after them.
    std::unique_ptr<heif_context, void (*)(heif_context *)> context(heif_context_alloc(), heif_context_free);
    heif_encoder *encoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder).code != heif_error_Ok
        && heif_context_get_encoder_for_format(context.get(), heif_compression_AV1, &encoder).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_encoder, void (*)(heif_encoder *)> encoderOwner(encoder, heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder, 60);
    if (!encoderChroma)
        heif_encoder_set_parameter(encoder, "chroma", "420");
    // The fastest settings of either encoder: a large photo is written in seconds, not minutes.
    heif_encoder_set_parameter(encoder, "preset", "ultrafast");
    // "preset" and "speed" belong to different encoders. One that lacks a parameter returns an
    // error, which is ignored, so both can be set without asking which encoder was found.
    heif_encoder_set_parameter(encoder, "speed", "9");
    // Only the stream's description changes (libheif still writes full-range BT.601 values):
    // enough for decoders to be compared on how they read it.
    if (bt709VideoRange) {
        heif_encoder_set_parameter(encoder, "x265:range", "limited");
        heif_encoder_set_parameter(encoder, "x265:colormatrix", "bt709");
    }

    const TImageOwner picture = Gradient(width, height, false);
    heif_image *image = picture.get();
    if (!image)
        return {};
    heif_image_handle *handle = nullptr;
    if (heif_context_encode_image(context.get(), image, encoder, nullptr, &handle).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle *)> handleOwner(handle,
                                                                                        heif_image_handle_release);
    heif_image_handle *thumbnail = nullptr;
    if (thumbnailSize > 0) {
        const TImageOwner mirrored = Gradient(width, height, true);
        if (!mirrored
            || heif_context_encode_thumbnail(context.get(), mirrored.get(), handle, encoder, nullptr, thumbnailSize,
                                             &thumbnail)
                       .code
                   != heif_error_Ok)
            return {};
        // This gives up only the handle; the thumbnail stays in the context and is written with
        // the file.
        heif_image_handle_release(thumbnail);
    }
    if (!exifTiff.empty()
        && heif_context_add_exif_metadata(context.get(), handle, exifTiff.data(), int(exifTiff.size())).code
               != heif_error_Ok)
        return {};
    std::string bytes;
    heif_writer writer{1, AppendTo};
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok)
        return {};
    return bytes;
}
