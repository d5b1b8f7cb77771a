// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/HeifDecoder.h"

#include "platform/HevcPreviewDecoder.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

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
struct TOptionsFree {
    void operator()(heif_decoding_options *options) const { heif_decoding_options_free(options); }
};
struct TNclxFree {
    void operator()(heif_color_profile_nclx *profile) const { heif_nclx_color_profile_free(profile); }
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

// The size a picture of width x height is reduced to for the target: the largest reduction that
// keeps both sides at or above the target; the full size without a target.
void ReducedSize(int width, int height, int targetWidth, int targetHeight, int &reducedWidth, int &reducedHeight)
{
    double scale = 1;
    if (targetWidth > 0 || targetHeight > 0)
        scale = std::min(1.0, std::max(double(targetWidth) / width, double(targetHeight) / height));
    reducedWidth = scale < 1 ? std::max(1, int(width * scale + 0.999)) : width;
    reducedHeight = scale < 1 ? std::max(1, int(height * scale + 0.999)) : height;
}

// The photo's thumbnail when one covers the reduced size: the smallest such, as its handle.
THandle CoveringThumbnail(heif_image_handle *primary, int reducedWidth, int reducedHeight)
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0)
        return {};
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    THandle best;
    for (const heif_item_id id : ids) {
        heif_image_handle *thumbnail = nullptr;
        if (heif_image_handle_get_thumbnail(primary, id, &thumbnail).code != heif_error_Ok)
            continue;
        THandle candidate(thumbnail);
        const int width = heif_image_handle_get_width(thumbnail);
        const int height = heif_image_handle_get_height(thumbnail);
        if (width < reducedWidth || height < reducedHeight)
            continue;
        if (!best || width < heif_image_handle_get_width(best.get()))
            best = std::move(candidate);
    }
    return best;
}

// One plane resampled to width x height: each result pixel is the mean of the source pixels it
// covers (at least one), so that a large reduction does not alias as picking single pixels
// would, and the half-size chroma planes of 4:2:0 are stretched to the same size. The rows a
// result row covers are first summed column by column, a plain pass over each source row that
// the compiler vectorises; only the short column sums are then added up across.
std::vector<std::uint8_t> Resample(const std::uint8_t *plane, int stride, int planeWidth, int planeHeight, int width,
                                   int height)
{
    const auto firstOf = [](int i, int from, int to) { return int(std::int64_t(i) * from / to); };
    std::vector<int> left(static_cast<std::size_t>(width)), right(static_cast<std::size_t>(width));
    for (std::size_t x = 0; x < left.size(); ++x) {
        left[x] = firstOf(int(x), planeWidth, width);
        right[x] = std::max(left[x] + 1, firstOf(int(x) + 1, planeWidth, width));
    }
    std::vector<std::uint8_t> result(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(planeWidth));
    for (int y = 0; y < height; ++y) {
        const int top = firstOf(y, planeHeight, height);
        const int bottom = std::max(top + 1, firstOf(y + 1, planeHeight, height));
        std::fill(columns.begin(), columns.end(), 0u);
        for (int row = top; row < bottom; ++row) {
            const std::uint8_t *source = plane + std::size_t(stride) * std::size_t(row);
            for (std::size_t x = 0; x < columns.size(); ++x)
                columns[x] += source[x];
        }
        std::uint8_t *out = result.data() + std::size_t(width) * std::size_t(y);
        for (std::size_t x = 0; x < left.size(); ++x) {
            std::uint32_t sum = 0;
            for (int i = left[x]; i < right[x]; ++i)
                sum += columns[std::size_t(i)];
            const std::uint32_t count = std::uint32_t(bottom - top) * std::uint32_t(right[x] - left[x]);
            out[x] = std::uint8_t((sum + count / 2) / count);
        }
    }
    return result;
}

std::uint8_t Clamped(double value)
{
    return std::uint8_t(std::clamp(value + 0.5, 0.0, 255.0));
}

// The reduction straight from the decoded 8-bit planes, without an interleaved full-size copy.
// A colour picture comes as R, G and B planes (libheif 1.15 converts whatever the preview's
// decoder leaves in YCbCr); grey, and Y, Cb and Cr planes should a decoder leave them, are
// converted here, after the reduction. False for what this does not cover (other layouts,
// depths or matrices), which libheif then converts.
bool ReducePlanes(const heif_image *decoded, int width, int height, TDecodedImage &result)
{
    const heif_colorspace space = heif_image_get_colorspace(decoded);
    const heif_chroma chroma = heif_image_get_chroma_format(decoded);
    // An encoder given RGB may code the planes as they are (GBR): they come back as RGB planes.
    const bool rgbPlanes = space == heif_colorspace_RGB && chroma == heif_chroma_444;
    const bool grey = space == heif_colorspace_monochrome && chroma == heif_chroma_monochrome;
    if (!rgbPlanes && !grey
        && (space != heif_colorspace_YCbCr
            || (chroma != heif_chroma_420 && chroma != heif_chroma_422 && chroma != heif_chroma_444)))
        return false;
    TYCbCrMatrix matrix;
    heif_color_profile_nclx *nclx = nullptr;
    if (!rgbPlanes && heif_image_get_nclx_color_profile(decoded, &nclx).code == heif_error_Ok && nclx) {
        const std::unique_ptr<heif_color_profile_nclx, TNclxFree> owner(nclx);
        if (!YCbCrMatrixOf(std::uint16_t(nclx->matrix_coefficients), nclx->full_range_flag != 0, matrix))
            return false;
    }
    const heif_channel ycbcr[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    const heif_channel rgbChannels[3] = {heif_channel_R, heif_channel_G, heif_channel_B};
    const heif_channel *channels = rgbPlanes ? rgbChannels : ycbcr;
    std::vector<std::uint8_t> planes[3];
    for (int i = 0; i < (grey ? 1 : 3); ++i) {
        const int planeWidth = heif_image_get_width(decoded, channels[i]);
        const int planeHeight = heif_image_get_height(decoded, channels[i]);
        int stride = 0;
        const std::uint8_t *plane = heif_image_get_plane_readonly(decoded, channels[i], &stride);
        if (!plane || heif_image_get_bits_per_pixel_range(decoded, channels[i]) != 8 || planeWidth <= 0
            || planeHeight <= 0 || stride < planeWidth)
            return false;
        planes[i] = Resample(plane, stride, planeWidth, planeHeight, width, height);
    }
    result.Rgb.resize(std::size_t(width) * std::size_t(height) * 3);
    result.DecodedWidth = width;
    result.DecodedHeight = height;
    if (rgbPlanes) {
        std::uint8_t *rgb = result.Rgb.data();
        for (std::size_t i = 0; i < planes[0].size(); ++i, rgb += 3) {
            rgb[0] = planes[0][i];
            rgb[1] = planes[1][i];
            rgb[2] = planes[2][i];
        }
        return true;
    }
    if (grey)
        planes[1] = planes[2] = std::vector<std::uint8_t>(planes[0].size(), 128);
    const double kr = matrix.Kr, kb = matrix.Kb, kg = 1 - kr - kb;
    const double lumaScale = matrix.FullRange ? 1 : 255.0 / 219;
    const double chromaScale = matrix.FullRange ? 1 : 255.0 / 224;
    const double lumaOffset = matrix.FullRange ? 0 : 16;
    std::uint8_t *rgb = result.Rgb.data();
    for (std::size_t i = 0; i < planes[0].size(); ++i, rgb += 3) {
        const double y = (planes[0][i] - lumaOffset) * lumaScale;
        const double cb = (planes[1][i] - 128) * chromaScale;
        const double cr = (planes[2][i] - 128) * chromaScale;
        rgb[0] = Clamped(y + 2 * (1 - kr) * cr);
        rgb[1] = Clamped(y - (2 * kb * (1 - kb) * cb + 2 * kr * (1 - kr) * cr) / kg);
        rgb[2] = Clamped(y + 2 * (1 - kb) * cb);
    }
    return true;
}

// The decoded picture as RGB at width x height: libheif converts it, and scales it when it is
// larger (picking pixels, which is fine for the small reductions left to it).
bool ConvertAndScale(const TImage &decodedImage, int width, int height, TDecodedImage &result, std::string &error)
{
    const heif_image *image = decodedImage.get();
    TImage scaled;
    if (heif_image_get_width(image, heif_channel_interleaved) != width
        || heif_image_get_height(image, heif_channel_interleaved) != height) {
        heif_image *scaledImage = nullptr;
        if (Failed(heif_image_scale_image(image, &scaledImage, width, height, nullptr), error))
            return false;
        scaled.reset(scaledImage);
        image = scaledImage;
    }
    int stride = 0;
    const std::uint8_t *pixels = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    if (!pixels || stride < width * 3) {
        error = "HEIF picture without pixels";
        return false;
    }
    const std::size_t row = std::size_t(width) * 3;
    result.Rgb.resize(row * std::size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(result.Rgb.data() + row * std::size_t(y), pixels + std::size_t(stride) * std::size_t(y), row);
    result.DecodedWidth = width;
    result.DecodedHeight = height;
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
    // The size as shown, after the file's rotation and crop.
    const int width = heif_image_handle_get_width(primary);
    const int height = heif_image_handle_get_height(primary);
    if (width <= 0 || height <= 0) {
        error = "HEIF picture without pixels";
        return false;
    }
    int reducedWidth = 0, reducedHeight = 0;
    ReducedSize(width, height, targetWidth, targetHeight, reducedWidth, reducedHeight);
    // A phone's thumbnail (about 320 x 240) decodes in a few milliseconds; the photo itself
    // takes libheif a full-size decode, as it has no reduced one.
    THandle thumbnail;
    if (reducedWidth < width || reducedHeight < height)
        thumbnail = CoveringThumbnail(primary, reducedWidth, reducedHeight);
    heif_image_handle *source = thumbnail ? thumbnail.get() : primary;
    if (thumbnail) {
        ReducedSize(heif_image_handle_get_width(source), heif_image_handle_get_height(source), reducedWidth,
                    reducedHeight, reducedWidth, reducedHeight);
    }

    TDecodedImage result;
    result.Width = width;
    result.Height = height;
    heif_image *decodedImage = nullptr;
    const bool reduced =
        reducedWidth < heif_image_handle_get_width(source) || reducedHeight < heif_image_handle_get_height(source);
    // Reducing an 8-bit picture: the decoded planes, from the preview's HEVC decoder where the
    // picture is HEVC (libheif keeps its own for other codings). A layout ReducePlanes does not
    // take is decoded again for libheif to convert.
    if (reduced && heif_image_handle_get_luma_bits_per_pixel(source) == 8
        && heif_image_handle_get_chroma_bits_per_pixel(source) == 8) {
        const std::unique_ptr<heif_decoding_options, TOptionsFree> options(heif_decoding_options_alloc());
        // Four source pixels or more to a side of each result pixel hide the blocks and
        // ringing that the in-loop filters smooth.
        const int minimumFactor = 4;
        if (options)
            options->decoder_id =
                PreviewHevcDecoderId(reducedWidth * minimumFactor > heif_image_handle_get_width(source)
                                     || reducedHeight * minimumFactor > heif_image_handle_get_height(source));
        // A picture without alpha comes from the preview's decoder as RGB planes, converted
        // there instead of by libheif.
        heif_color_profile_nclx *fileProfile = nullptr;
        heif_image_handle_get_nclx_color_profile(source, &fileProfile);
        const std::unique_ptr<heif_color_profile_nclx, TNclxFree> fileProfileOwner(fileProfile);
        std::optional<TRgbPlanesScope> rgbPlanes;
        if (!heif_image_handle_has_alpha_channel(source))
            rgbPlanes.emplace(fileProfile);
        if (Failed(heif_decode_image(source, &decodedImage, heif_colorspace_undefined, heif_chroma_undefined,
                                     options.get()),
                   error))
            return false;
        const TImage decoded(decodedImage);
        if (ReducePlanes(decoded.get(), reducedWidth, reducedHeight, result)) {
            image = std::move(result);
            return true;
        }
    }
    if (Failed(heif_decode_image(source, &decodedImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr),
               error))
        return false;
    const TImage decoded(decodedImage);
    if (!ConvertAndScale(decoded, reducedWidth, reducedHeight, result, error))
        return false;
    image = std::move(result);
    return true;
}
