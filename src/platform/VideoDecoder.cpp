// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Packets read before giving up on a first picture: a stream opens with a key frame, so a
// poster needs a few; a damaged file must not be read to its end.
constexpr int kMaxPackets = 256;

// FFmpeg's close and free calls here take the pointer's address so they can null it; each deleter
// passes its own by-value copy, and unique_ptr does not call a deleter for null.
struct TFormatClose {
    void operator()(AVFormatContext *format) const { avformat_close_input(&format); }
};
struct TCodecFree {
    void operator()(AVCodecContext *codec) const { avcodec_free_context(&codec); }
};
struct TPacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct TFrameFree {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct TScalerFree {
    void operator()(SwsContext *scaler) const { sws_freeContext(scaler); }
};

// av_strerror writes a generic text even for a code it does not know, so its result needs no
// check.
std::string Message(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The clockwise turn a display matrix asks for, in quarter turns; phones store portrait
// videos as landscape frames with such a matrix.
int RotationOf(const AVStream *stream)
{
    const std::uint8_t *matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    // The angle comes in degrees counterclockwise, or NaN for a matrix that cannot be inverted,
    // which counts as no turn.
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const std::int32_t *>(matrix));
    if (std::isnan(counterClockwise))
        return 0;
    // Negating makes the turn clockwise, and rounding snaps it to a quarter turn: 90
    // counterclockwise gives -90 here and 270 below.
    const int degrees = int(std::lround(-counterClockwise / 90.0)) * 90;
    // A C++ remainder keeps the sign of its left side, hence the added 360 and the second
    // remainder; the result is 0, 90, 180 or 270.
    return ((degrees % 360) + 360) % 360;
}

// The first picture of the stream, or null.
std::unique_ptr<AVFrame, TFrameFree> FirstFrame(AVFormatContext *format, AVCodecContext *codec, int stream,
                                                std::string &error)
{
    std::unique_ptr<AVPacket, TPacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, TFrameFree> frame(av_frame_alloc());
    if (!packet || !frame) {
        error = "out of memory";
        return nullptr;
    }
    bool draining = false;
    // Only a packet that was read advances the count, whichever stream it belongs to, so a file
    // with much sound ahead of its pictures uses up the limit too.
    for (int read = 0; read < kMaxPackets;) {
        if (!draining) {
            const int got = av_read_frame(format, packet.get());
            if (got < 0) {
                draining = true; // the file ended: flush what the decoder holds
                avcodec_send_packet(codec, nullptr);
            } else {
                ++read;
                // Noted before av_packet_unref, which resets the packet's fields.
                const bool ours = packet->stream_index == stream;
                const int sent = ours ? avcodec_send_packet(codec, packet.get()) : 0;
                // The packet is reused, so its data must be released before the next
                // av_read_frame; the decoder holds its own reference to what it still needs.
                av_packet_unref(packet.get());
                // A damaged packet does not end the search, since a later one may still give a
                // picture.
                if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                    error = Message(sent);
                    return nullptr;
                }
                if (!ours)
                    continue;
            }
        }
        const int received = avcodec_receive_frame(codec, frame.get());
        if (received == 0)
            return frame;
        // Once draining, no further input can come, so a decoder asking for more is as finished as
        // one at its end.
        if (received == AVERROR_EOF || (draining && received == AVERROR(EAGAIN))) {
            error = "no picture in the video stream";
            return nullptr;
        }
        if (received != AVERROR(EAGAIN) && received != AVERROR_INVALIDDATA) {
            error = Message(received);
            return nullptr;
        }
    }
    error = "no picture in the first packets of the video stream";
    return nullptr;
}

} // namespace

// The facts are filled from the container and stream before any decoding, so they stay set when
// the picture then fails. image is assigned only on success.
bool DecodeVideoPoster(const std::string &path, TDecodedImage &image, TVideoFacts &facts, std::string &error,
                       int targetWidth, int targetHeight)
{
    // FFmpeg reports damaged input on stderr itself; the caller gets the message instead.
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    facts = {};
    // avformat_open_input frees its context itself when it fails, so ownership is taken only after
    // success.
    AVFormatContext *opened = nullptr;
    int code = avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
    if (code < 0) {
        error = Message(code);
        return false;
    }
    std::unique_ptr<AVFormatContext, TFormatClose> format(opened);
    if ((code = avformat_find_stream_info(format.get(), nullptr)) < 0) {
        error = Message(code);
        return false;
    }
    const AVCodec *decoder = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) {
        error = stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for the video stream" : "no video stream";
        return false;
    }
    const AVStream *video = format->streams[stream];
    // An unknown duration is a negative marker value and leaves the fact at its default.
    if (format->duration > 0)
        facts.Duration = double(format->duration) / AV_TIME_BASE;
    if (video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0)
        facts.FrameRate = av_q2d(video->avg_frame_rate);
    if (const AVCodecDescriptor *descriptor = avcodec_descriptor_get(video->codecpar->codec_id))
        facts.Codec = descriptor->name;
    facts.Rotation = RotationOf(video);
    const bool turned = facts.Rotation == 90 || facts.Rotation == 270;
    // Facts give the size as shown: a 1920 x 1080 stream with a quarter turn reports 1080 x 1920.
    facts.Width = turned ? video->codecpar->height : video->codecpar->width;
    facts.Height = turned ? video->codecpar->width : video->codecpar->height;

    std::unique_ptr<AVCodecContext, TCodecFree> codec(avcodec_alloc_context3(decoder));
    if (!codec) {
        error = "out of memory";
        return false;
    }
    // The stream's parameters, with any codec setup data, must be in the context before it is
    // opened.
    if ((code = avcodec_parameters_to_context(codec.get(), video->codecpar)) < 0
        || (code = avcodec_open2(codec.get(), decoder, nullptr)) < 0) {
        error = Message(code);
        return false;
    }
    const std::unique_ptr<AVFrame, TFrameFree> frame = FirstFrame(format.get(), codec.get(), stream, error);
    if (!frame)
        return false;
    // The sizes for scaling come from the decoded frame, which is what the scaler reads, not from
    // the container's figures.
    const int width = frame->width;
    const int height = frame->height;
    if (width <= 0 || height <= 0) {
        error = "video picture without pixels";
        return false;
    }

    // The largest reduction that keeps both sides at or above the target (as it is shown).
    const int shownWidth = turned ? height : width;
    const int shownHeight = turned ? width : height;
    // Without a target the scale stays 1, and a picture is never enlarged. An unturned 1920 x 1080
    // frame with target 320 x 320 takes the larger ratio, 320/1080, and becomes 569 x 320.
    double scale = 1;
    if (targetWidth > 0 || targetHeight > 0)
        scale = std::min(1.0, std::max(double(targetWidth) / shownWidth, double(targetHeight) / shownHeight));
    // Adding 0.999 rounds up, yet a product a hair above a whole number through floating point
    // does not gain a pixel.
    const int scaledWidth = std::max(1, int(width * scale + 0.999));
    const int scaledHeight = std::max(1, int(height * scale + 0.999));
    std::unique_ptr<SwsContext, TScalerFree> scaler(sws_getContext(width, height, AVPixelFormat(frame->format),
                                                                   scaledWidth, scaledHeight, AV_PIX_FMT_RGB24,
                                                                   SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) {
        error = "cannot convert the video's pixel format";
        return false;
    }
    // Sizes and pixels keep the stored orientation; the turn is reported only in facts.Rotation.
    TDecodedImage result{width, height, scaledWidth, scaledHeight, {}};
    // Room past the last row: the scaler's vector code may store a few bytes beyond a row.
    const std::size_t bytes = std::size_t(scaledWidth) * 3 * std::size_t(scaledHeight);
    result.Rgb.resize(bytes + 64);
    // RGB24 is packed, so only the first plane and stride are used.
    std::uint8_t *planes[4] = {result.Rgb.data(), nullptr, nullptr, nullptr};
    int strides[4] = {scaledWidth * 3, 0, 0, 0};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, planes, strides) != scaledHeight) {
        error = "cannot convert the video's picture";
        return false;
    }
    // Drops the spare bytes, leaving exactly the rows that TDecodedImage describes.
    result.Rgb.resize(bytes);
    image = std::move(result);
    return true;
}
