// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/HevcPreviewDecoder.h"

#include <libde265/de265.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Threads libde265 starts for each decoder context; decodes running side by side each have their
// own.
constexpr int WorkerThreads = 2;

// The innermost scope alive on this thread, or null when the planes are to stay in YCbCr. The
// plugin callbacks have no parameter for such a request, so ToHeifImage reads it from here. A
// decode run on another thread sees null and gives YCbCr planes, which ReducePlanes also takes.
thread_local const TRgbPlanesScope *CurrentScope = nullptr;

// heif_error carries a bare pointer to its message, so the texts here and in DecoderError are
// string literals, which outlive the call.
heif_error Ok()
{
    return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

heif_error DecoderError(heif_suberror_code code)
{
    return {heif_error_Decoder_plugin_error, code, "HEVC picture could not be decoded"};
}

const char *Name()
{
    return "Quillmark HEVC preview decoder (libde265)";
}

// Both plugins share this, so it can run once for each; libde265 counts the calls and needs as
// many calls of de265_free.
void Init()
{
    de265_init();
}

void Deinit()
{
    de265_free();
}

// Below libde265's own plugin (100): chosen only when a decode names it.
int Supports(heif_compression_format format)
{
    // Zero tells libheif that the plugin cannot decode the format.
    return format == heif_compression_HEVC ? 1 : 0;
}

// libheif's callback has no argument for settings, so the filter choice is a template parameter
// and each plugin gets its own instance. The context goes out as an opaque pointer, which PushData
// and DecodeImage cast back and FreeDecoder ends.
template <bool Filtered> heif_error NewDecoder(void **decoder)
{
    de265_decoder_context *context = de265_new_decoder();
    if (!context)
        return DecoderError(heif_suberror_Unspecified);
    // The libde265 parameters switch the filters off, hence the negation: Filtered true passes
    // false and keeps deblocking and SAO running.
    de265_set_parameter_bool(context, DE265_DECODER_PARAM_DISABLE_DEBLOCKING, !Filtered);
    de265_set_parameter_bool(context, DE265_DECODER_PARAM_DISABLE_SAO, !Filtered);
    de265_start_worker_threads(context, WorkerThreads);
    *decoder = context;
    return Ok();
}

void FreeDecoder(void *decoder)
{
    de265_free_decoder(static_cast<de265_decoder_context *>(decoder));
}

// libheif passes the headers and the picture as NAL units, each after its 4-byte big-endian size.
heif_error PushData(void *decoder, const void *data, size_t size)
{
    auto *context = static_cast<de265_decoder_context *>(decoder);
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    std::size_t at = 0;
    // Each turn takes one size and its unit. Data of size 0 passes as success; the absence of a
    // picture then shows in DecodeImage.
    while (at < size) {
        if (size - at < 4)
            return DecoderError(heif_suberror_End_of_data);
        // The bytes 00 00 01 02 give 258. Widening to size_t before the shift keeps a first byte
        // of 128 or more from reaching the sign bit of an int.
        const std::size_t length = std::size_t(bytes[at]) << 24 | std::size_t(bytes[at + 1]) << 16
                                   | std::size_t(bytes[at + 2]) << 8 | std::size_t(bytes[at + 3]);
        at += 4;
        // Compared with what is left, not as at + length > size, so that a huge length cannot wrap
        // around and pass.
        if (length > size - at)
            return DecoderError(heif_suberror_End_of_data);
        // libde265 takes a unit's length as an int.
        if (length > std::size_t(std::numeric_limits<int>::max()))
            return DecoderError(heif_suberror_Unspecified);
        if (!de265_isOK(de265_push_NAL(context, bytes + at, int(length), 0, nullptr)))
            return DecoderError(heif_suberror_Unspecified);
        at += length;
    }
    return Ok();
}

// The 8-bit YCbCr picture as R, G and B planes of a new heif_image, each pixel taking the chroma
// sample whose area holds it, as libheif's own conversion does. Fixed point with 16 fraction
// bits: within one level of libheif's floating point.
heif_image *RgbPlanes(const de265_image *decoded, const TYCbCrMatrix &matrix)
{
    const int width = de265_get_image_width(decoded, 0);
    const int height = de265_get_image_height(decoded, 0);
    const de265_chroma chroma = de265_get_chroma_format(decoded);
    // 4:2:0 and 4:2:2 halve the chroma width, but only 4:2:0 halves the height. Column 5 then
    // reads chroma sample 5 >> 1 = 2. Grey pictures, which have no chroma planes, are kept out by
    // ToHeifImage.
    const int shiftX = chroma == de265_chroma_444 ? 0 : 1;
    const int shiftY = chroma == de265_chroma_420 ? 1 : 0;
    heif_image *image = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_444, &image).code != heif_error_Ok)
        return nullptr;
    const heif_channel channels[3] = {heif_channel_R, heif_channel_G, heif_channel_B};
    std::uint8_t *out[3];
    int outStride[3];
    // Until it is returned the image belongs to this function, so a failed plane must release it.
    for (int c = 0; c < 3; ++c) {
        if (heif_image_add_plane(image, channels[c], width, height, 8).code != heif_error_Ok) {
            heif_image_release(image);
            return nullptr;
        }
        out[c] = heif_image_get_plane(image, channels[c], &outStride[c]);
    }
    int lumaStride = 0, cbStride = 0, crStride = 0;
    const std::uint8_t *luma = de265_get_image_plane(decoded, 0, &lumaStride);
    const std::uint8_t *cb = de265_get_image_plane(decoded, 1, &cbStride);
    const std::uint8_t *cr = de265_get_image_plane(decoded, 2, &crStride);
    const double one = 65536;
    const double kg = 1 - matrix.Kr - matrix.Kb;
    // Limited range holds luma in 219 steps from 16 and chroma in 224 steps around 128; both are
    // stretched to 255 steps here.
    const double lumaScale = matrix.FullRange ? 1 : 255.0 / 219;
    const double chromaScale = matrix.FullRange ? 1 : 255.0 / 224;
    const int lumaOffset = matrix.FullRange ? 0 : 16;
    // The coefficients are positive, so adding 0.5 before the cast rounds to nearest.
    // Limited-range luma gives 255 / 219 * 65536, about 76309.04, so 76309.
    const int y1 = int(lumaScale * one + 0.5);
    const int crR = int(2 * (1 - matrix.Kr) * chromaScale * one + 0.5);
    const int cbG = int(2 * matrix.Kb * (1 - matrix.Kb) / kg * chromaScale * one + 0.5);
    const int crG = int(2 * matrix.Kr * (1 - matrix.Kr) / kg * chromaScale * one + 0.5);
    const int cbB = int(2 * (1 - matrix.Kb) * chromaScale * one + 0.5);
    // 32768 is half of 65536 and rounds to nearest. The clamp is needed because strong chroma can
    // push a channel past either end: -40000 becomes -7232 >> 16 = -1, then 0.
    const auto level = [](int value) { return std::uint8_t(std::clamp((value + 32768) >> 16, 0, 255)); };
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *lumaRow = luma + std::size_t(lumaStride) * std::size_t(y);
        // In 4:2:0, rows 6 and 7 both read chroma row 3.
        const std::uint8_t *cbRow = cb + std::size_t(cbStride) * std::size_t(y >> shiftY);
        const std::uint8_t *crRow = cr + std::size_t(crStride) * std::size_t(y >> shiftY);
        std::uint8_t *r = out[0] + std::size_t(outStride[0]) * std::size_t(y);
        std::uint8_t *g = out[1] + std::size_t(outStride[1]) * std::size_t(y);
        std::uint8_t *b = out[2] + std::size_t(outStride[2]) * std::size_t(y);
        for (int x = 0; x < width; ++x) {
            // With 8-bit samples the products and their sums stay in the tens of millions, well
            // within an int. Limited-range luma 235 gives 219 * 76309 = 16711671, which level
            // turns into 255.
            const int l = (lumaRow[x] - lumaOffset) * y1;
            const int u = cbRow[x >> shiftX] - 128;
            const int v = crRow[x >> shiftX] - 128;
            r[x] = level(l + crR * v);
            g[x] = level(l - cbG * u - crG * v);
            b[x] = level(l + cbB * u);
        }
    }
    return image;
}

// The decoded planes in a heif_image, as libde265 gives them, with the colour description the
// stream carries (libheif lets the file's own colour box override it).
heif_error ToHeifImage(const de265_image *decoded, heif_image **result)
{
    const de265_chroma chroma = de265_get_chroma_format(decoded);
    const bool grey = chroma == de265_chroma_mono;
    // The RGB path serves only a thread with an open scope. When the depth or the matrix does not
    // suit it, control falls through to the YCbCr copy below instead of failing.
    if (const TRgbPlanesScope *scope = CurrentScope; scope && !grey) {
        const heif_color_profile_nclx *file = scope->FileProfile();
        TYCbCrMatrix matrix;
        // RgbPlanes reads one byte per sample, so all three planes must be 8-bit.
        const bool eightBits = de265_get_bits_per_pixel(decoded, 0) == 8 && de265_get_bits_per_pixel(decoded, 1) == 8
                               && de265_get_bits_per_pixel(decoded, 2) == 8;
        // The file's profile, when there is one, decides alone; the values in the stream count
        // only without it.
        const bool known =
            file ? YCbCrMatrixOf(std::uint16_t(file->matrix_coefficients), file->full_range_flag != 0, matrix)
                 : YCbCrMatrixOf(std::uint16_t(de265_get_image_matrix_coefficients(decoded)),
                                 de265_get_image_full_range_flag(decoded) != 0, matrix);
        if (eightBits && known) {
            *result = RgbPlanes(decoded, matrix);
            return *result ? Ok() : DecoderError(heif_suberror_Unspecified);
        }
    }
    heif_image *image = nullptr;
    const heif_chroma layout = grey                         ? heif_chroma_monochrome
                               : chroma == de265_chroma_420 ? heif_chroma_420
                               : chroma == de265_chroma_422 ? heif_chroma_422
                                                            : heif_chroma_444;
    heif_error error = heif_image_create(de265_get_image_width(decoded, 0), de265_get_image_height(decoded, 0),
                                         grey ? heif_colorspace_monochrome : heif_colorspace_YCbCr, layout, &image);
    if (error.code != heif_error_Ok)
        return error;
    const heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    const int bits = de265_get_bits_per_pixel(decoded, 0);
    for (int c = 0; c < (grey ? 1 : 3); ++c) {
        const int width = de265_get_image_width(decoded, c);
        const int height = de265_get_image_height(decoded, c);
        // The planes must share one depth, because bits sizes the rows of each plane copied below.
        if (de265_get_bits_per_pixel(decoded, c) != bits || width <= 0 || height <= 0) {
            heif_image_release(image);
            return DecoderError(heif_suberror_Invalid_image_size);
        }
        error = heif_image_add_plane(image, channels[c], width, height, bits);
        if (error.code != heif_error_Ok) {
            heif_image_release(image);
            return error;
        }
        int fromStride = 0, toStride = 0;
        const std::uint8_t *from = de265_get_image_plane(decoded, c, &fromStride);
        std::uint8_t *to = heif_image_get_plane(image, channels[c], &toStride);
        // Bytes per row without padding: a 10-bit sample takes (10 + 7) / 8 = 2 bytes, so 100
        // samples take 200.
        const std::size_t row = std::size_t(width) * std::size_t((bits + 7) / 8);
        // Copied row by row because the two strides may differ.
        for (int y = 0; y < height; ++y)
            std::memcpy(to + std::size_t(toStride) * std::size_t(y), from + std::size_t(fromStride) * std::size_t(y),
                        row);
    }
    // If this allocation fails, the picture still goes out, without a colour description.
    heif_color_profile_nclx *nclx = heif_nclx_color_profile_alloc();
    if (nclx) {
        // A value libheif does not know keeps its default (unspecified).
        heif_nclx_color_profile_set_color_primaries(nclx, std::uint16_t(de265_get_image_colour_primaries(decoded)));
        heif_nclx_color_profile_set_transfer_characteristics(
            nclx, std::uint16_t(de265_get_image_transfer_characteristics(decoded)));
        heif_nclx_color_profile_set_matrix_coefficients(nclx,
                                                        std::uint16_t(de265_get_image_matrix_coefficients(decoded)));
        nclx->full_range_flag = de265_get_image_full_range_flag(decoded) != 0;
        // The image keeps its own copy, so the profile is freed right after.
        heif_image_set_nclx_color_profile(image, nclx);
        heif_nclx_color_profile_free(nclx);
    }
    *result = image;
    return Ok();
}

// Runs after PushData has queued the units. On success the caller owns the image in result.
heif_error DecodeImage(void *decoder, heif_image **result)
{
    auto *context = static_cast<de265_decoder_context *>(decoder);
    *result = nullptr;
    // Marks the end of the input; without it libde265 would wait for more data and could hold the
    // picture back.
    if (!de265_isOK(de265_flush_data(context)))
        return DecoderError(heif_suberror_Unspecified);
    int more = 1;
    while (more) {
        more = 0;
        // Any status but OK ends the loop. A picture already converted by then is still returned.
        if (de265_decode(context, &more) != DE265_OK)
            break;
        // A still item holds one picture; should a stream hold more, the last one is kept.
        if (const de265_image *decoded = de265_get_next_picture(context)) {
            if (*result)
                heif_image_release(*result);
            *result = nullptr;
            // The conversion copies the pixels, as decoded belongs to libde265 and is gone once
            // released. The error is checked only after that release, so a failure does not keep
            // the picture queued.
            const heif_error error = ToHeifImage(decoded, result);
            de265_release_next_picture(context);
            if (error.code != heif_error_Ok)
                return error;
        }
    }
    return *result ? Ok() : DecoderError(heif_suberror_Unspecified);
}

// The plugin interface has a slot for this; the setting has no effect here.
void SetStrictDecoding(void *, int)
{
}

// The initialisers follow the field order of heif_decoder_plugin. libheif keeps the pointer it is
// given, so the two instances need static storage; their differing id names let a decode pick one.
template <bool Filtered>
const heif_decoder_plugin Plugin{3,
                                 Name,
                                 Init,
                                 Deinit,
                                 Supports,
                                 NewDecoder<Filtered>,
                                 FreeDecoder,
                                 PushData,
                                 DecodeImage,
                                 SetStrictDecoding,
                                 Filtered ? "quillmark-hevc" : "quillmark-hevc-unfiltered"};

// Null when registration fails. As a decoder_id, null leaves the choice of decoder to libheif.
const char *Registered(const heif_decoder_plugin &plugin)
{
    return heif_register_decoder_plugin(&plugin).code == heif_error_Ok ? plugin.id_name : nullptr;
}

} // namespace

// The statics register both plugins on the first call, whichever is asked for, and exactly once
// even when threads race. A failed registration stays null for the rest of the run.
const char *PreviewHevcDecoderId(bool inLoopFilters)
{
    static const char *const filtered = Registered(Plugin<true>);
    static const char *const unfiltered = Registered(Plugin<false>);
    return inLoopFilters ? filtered : unfiltered;
}

// Resets matrix first, so nothing from an earlier use survives, even when the result is false.
bool YCbCrMatrixOf(std::uint16_t matrixCoefficients, bool fullRange, TYCbCrMatrix &matrix)
{
    matrix = TYCbCrMatrix();
    matrix.FullRange = fullRange;
    switch (matrixCoefficients) {
    case heif_matrix_coefficients_ITU_R_BT_709_5:
        matrix.Kr = 0.2126, matrix.Kb = 0.0722;
        return true;
    case heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance:
        matrix.Kr = 0.2627, matrix.Kb = 0.0593;
        return true;
    // These keep the Kr and Kb that TYCbCrMatrix starts with, so a picture that names no matrix is
    // treated like BT.601.
    case heif_matrix_coefficients_unspecified:
    case heif_matrix_coefficients_ITU_R_BT_470_6_System_B_G:
    case heif_matrix_coefficients_ITU_R_BT_601_6:
        return true;
    // Callers take false as a cue to leave the conversion to libheif.
    default:
        return false;
    }
}

// A null fileProfile is valid and means the stream's own values apply. DecodeHeifFile declares the
// profile's owner before the scope, so the profile is freed after the scope ends.
TRgbPlanesScope::TRgbPlanesScope(const heif_color_profile_nclx *fileProfile) : Profile(fileProfile), Outer(CurrentScope)
{
    CurrentScope = this;
}

// Restores the enclosing scope, so scopes nest; they must end on the thread that made them, in
// reverse order.
TRgbPlanesScope::~TRgbPlanesScope()
{
    CurrentScope = Outer;
}
