// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/JpegDecoder.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// libjpeg's default error_exit prints and calls exit(); this one keeps the message and jumps
// back into DecodeJpegFile, which then destroys the decompressor and reports the failure.
struct TErrorManager {
    jpeg_error_mgr Public;
    std::jmp_buf Return;
    char Message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo)
{
    auto *manager = reinterpret_cast<TErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->Message);
    std::longjmp(manager->Return, 1);
}

// Warnings (a premature end of data, for instance) leave a usable picture; they are not shown.
void OutputMessage(j_common_ptr)
{
}

int ScaledSize(int size, int eighths)
{
    return static_cast<int>((static_cast<long long>(size) * eighths + 7) / 8);
}

// Adobe writes CMYK JPEGs with inverted ink values; libjpeg hands them over as stored.
void CmykToRgb(const std::uint8_t *cmyk, std::uint8_t *rgb, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        rgb[0] = static_cast<std::uint8_t>(c * k / 255);
        rgb[1] = static_cast<std::uint8_t>(m * k / 255);
        rgb[2] = static_cast<std::uint8_t>(y * k / 255);
    }
}

struct TFileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// The file read in large blocks. libjpeg-turbo decodes an MCU along its fast Huffman path only
// while the source holds enough bytes for the worst case of that MCU (a few KiB) without a
// refill; jpeg_stdio_src refills 4 KiB at a time, so most MCUs took the slow path and a large
// photo's decode took a good third longer. A question for the size alone reads small blocks:
// the header is near the start.
struct TFileSource {
    static constexpr std::size_t DecodeBlockSize = 256 * 1024;
    static constexpr std::size_t HeaderBlockSize = 8 * 1024;

    jpeg_source_mgr Public;
    std::FILE *File = nullptr;
    std::vector<JOCTET> Block;

    static void Init(j_decompress_ptr) {}
    static void Term(j_decompress_ptr) {}

    static boolean Fill(j_decompress_ptr info)
    {
        auto *source = reinterpret_cast<TFileSource *>(info->src);
        std::size_t read = std::fread(source->Block.data(), 1, source->Block.size(), source->File);
        if (read == 0) {
            // As libjpeg's own sources do at a cut file: a warning and an end marker, so that the
            // rows decoded so far are kept.
            WARNMS(info, JWRN_JPEG_EOF);
            source->Block[0] = 0xFF;
            source->Block[1] = JPEG_EOI;
            read = 2;
        }
        source->Public.next_input_byte = source->Block.data();
        source->Public.bytes_in_buffer = read;
        return TRUE;
    }

    static void Skip(j_decompress_ptr info, long count)
    {
        auto *source = reinterpret_cast<TFileSource *>(info->src);
        while (count > 0 && std::size_t(count) > source->Public.bytes_in_buffer) {
            count -= long(source->Public.bytes_in_buffer);
            Fill(info);
        }
        if (count > 0) {
            source->Public.next_input_byte += count;
            source->Public.bytes_in_buffer -= std::size_t(count);
        }
    }

    void Attach(j_decompress_ptr info, std::FILE *file, std::size_t blockSize)
    {
        File = file;
        Block.resize(blockSize);
        Public.init_source = Init;
        Public.fill_input_buffer = Fill;
        Public.skip_input_data = Skip;
        Public.resync_to_restart = jpeg_resync_to_restart;
        Public.term_source = Term;
        Public.next_input_byte = nullptr;
        Public.bytes_in_buffer = 0;
        info->src = &Public;
    }
};

// Everything that lives across the setjmp point is reached through this one object, so no
// local variable is left indeterminate by the jump and no destructor is skipped.
struct TDecodeState {
    jpeg_decompress_struct Info;
    TErrorManager Error;
    TFileSource Source;
    std::vector<std::uint8_t> CmykRow;
};

// With sizeOnly, stops after the header: the full size without decoding a pixel.
bool Decode(std::FILE *file, TDecodeState &state, TDecodedImage &result, int targetWidth, int targetHeight,
            bool sizeOnly, const TDecodeCancelled &cancelled)
{
    jpeg_decompress_struct &info = state.Info;
    info.err = jpeg_std_error(&state.Error.Public);
    state.Error.Public.error_exit = ErrorExit;
    state.Error.Public.output_message = OutputMessage;
    if (setjmp(state.Error.Return)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    state.Source.Attach(&info, file, sizeOnly ? TFileSource::HeaderBlockSize : TFileSource::DecodeBlockSize);
    jpeg_read_header(&info, TRUE);

    result.Width = static_cast<int>(info.image_width);
    result.Height = static_cast<int>(info.image_height);
    if (sizeOnly) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    info.scale_num = static_cast<unsigned>(JpegScaleEighths(result.Width, result.Height, targetWidth, targetHeight));
    info.scale_denom = 8;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);

    result.DecodedWidth = static_cast<int>(info.output_width);
    result.DecodedHeight = static_cast<int>(info.output_height);
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3;
    result.Rgb.resize(stride * info.output_height);
    if (cmyk)
        state.CmykRow.resize(static_cast<std::size_t>(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        if (cancelled && info.output_scanline % 16 == 0 && cancelled()) {
            std::strcpy(state.Error.Message, "cancelled");
            jpeg_destroy_decompress(&info);
            return false;
        }
        std::uint8_t *row = result.Rgb.data() + stride * info.output_scanline;
        JSAMPROW target = cmyk ? state.CmykRow.data() : row;
        if (jpeg_read_scanlines(&info, &target, 1) != 1)
            break;
        if (cmyk)
            CmykToRgb(state.CmykRow.data(), row, result.DecodedWidth, info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool DecodeAt(const std::string &path, std::uint64_t offset, TDecodedImage &image, std::string &error, int targetWidth,
              int targetHeight, bool sizeOnly, const TDecodeCancelled &cancelled = {})
{
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file || (offset != 0 && fseeko(file.get(), off_t(offset), SEEK_SET) != 0)) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    auto state = std::make_unique<TDecodeState>();
    TDecodedImage result;
    if (!Decode(file.get(), *state, result, targetWidth, targetHeight, sizeOnly, cancelled)) {
        error = state->Error.Message;
        return false;
    }
    image = std::move(result);
    return true;
}

} // namespace

int JpegScaleEighths(int width, int height, int targetWidth, int targetHeight)
{
    if (targetWidth <= 0 && targetHeight <= 0)
        return 8;
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (ScaledSize(width, eighths) >= targetWidth && ScaledSize(height, eighths) >= targetHeight)
            return eighths;
    }
    return 8;
}

bool DecodeJpegFile(const std::string &path, TDecodedImage &image, std::string &error, int targetWidth,
                    int targetHeight, const TDecodeCancelled &cancelled)
{
    return DecodeEmbeddedJpeg(path, 0, image, error, targetWidth, targetHeight, cancelled);
}

bool DecodeEmbeddedJpeg(const std::string &path, std::uint64_t offset, TDecodedImage &image, std::string &error,
                        int targetWidth, int targetHeight, const TDecodeCancelled &cancelled)
{
    return DecodeAt(path, offset, image, error, targetWidth, targetHeight, false, cancelled);
}

bool ReadJpegSize(const std::string &path, int &width, int &height, std::string &error)
{
    TDecodedImage header;
    if (!DecodeAt(path, 0, header, error, 0, 0, true))
        return false;
    width = header.Width;
    height = header.Height;
    return true;
}
