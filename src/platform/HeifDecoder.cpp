// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/HeifDecoder.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct TContextFree {
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct THandleRelease {
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct TImageRelease {
    void operator()(heif_image *image) const { heif_image_release(image); }
};
using TContext = std::unique_ptr<heif_context, TContextFree>;
using THandle = std::unique_ptr<heif_image_handle, THandleRelease>;
using TImage = std::unique_ptr<heif_image, TImageRelease>;

bool Failed(const heif_error &result, std::string &error)
{
    if (result.code == heif_error_Ok)
        return false;
    error = result.message ? result.message : "HEIF error";
    return true;
}

} // namespace

bool DecodeHeifFile(const std::string &path, TDecodedImage &image, std::string &error, int targetWidth,
                    int targetHeight)
{
    TContext context(heif_context_alloc());
    if (!context) {
        error = "out of memory";
        return false;
    }
    if (Failed(heif_context_read_from_file(context.get(), path.c_str(), nullptr), error))
        return false;
    heif_image_handle *primary = nullptr;
    if (Failed(heif_context_get_primary_image_handle(context.get(), &primary), error))
        return false;
    THandle handle(primary);
    heif_image *decodedImage = nullptr;
    if (Failed(
            heif_decode_image(handle.get(), &decodedImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr),
            error))
        return false;
    TImage decoded(decodedImage);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (width <= 0 || height <= 0) {
        error = "HEIF picture without pixels";
        return false;
    }

    // The largest reduction that keeps both sides at or above the target.
    double scale = 1;
    if (targetWidth > 0 || targetHeight > 0)
        scale = std::min(1.0, std::max(double(targetWidth) / width, double(targetHeight) / height));
    if (scale < 1) {
        const int scaledWidth = std::max(1, int(width * scale + 0.999));
        const int scaledHeight = std::max(1, int(height * scale + 0.999));
        heif_image *scaledImage = nullptr;
        if (Failed(heif_image_scale_image(decoded.get(), &scaledImage, scaledWidth, scaledHeight, nullptr), error))
            return false;
        decoded.reset(scaledImage);
    }

    int stride = 0;
    const std::uint8_t *pixels = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int decodedWidth = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!pixels || stride < decodedWidth * 3) {
        error = "HEIF picture without pixels";
        return false;
    }
    TDecodedImage result;
    result.Width = width;
    result.Height = height;
    result.DecodedWidth = decodedWidth;
    result.DecodedHeight = decodedHeight;
    const std::size_t row = std::size_t(decodedWidth) * 3;
    result.Rgb.resize(row * std::size_t(decodedHeight));
    for (int y = 0; y < decodedHeight; ++y)
        std::memcpy(result.Rgb.data() + row * std::size_t(y), pixels + std::size_t(stride) * std::size_t(y), row);
    image = std::move(result);
    return true;
}
