// SPDX-License-Identifier: GPL-3.0-or-later

#include "VideoFixture.h"

#include "TempFolder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

namespace {

// Encodes a synthetic gradient into a temporary file and returns the file's bytes. EncodeVideoAs
// sets up muxer and encoder, fills one reused frame per picture and passes it to Encode, which
// moves the finished packets into the muxer. A last call without a frame drains the encoder before
// the trailer is written. The deleters release the FFmpeg objects on every early return.
struct TOutputFree {
    void operator()(AVFormatContext *format) const
    {
        // avio_closep also nulls pb, so the explicit close before reading the file is not repeated
        // here.
        if (format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};
struct TCodecFree {
    void operator()(AVCodecContext *codec) const { avcodec_free_context(&codec); }
};
struct TFrameFree {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct TPacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

// Sends the frame (null: the end) and writes every packet the encoder gives back.
bool Encode(AVCodecContext *codec, AVFormatContext *format, AVStream *stream, AVFrame *frame, AVPacket *packet)
{
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    for (;;) {
        const int got = avcodec_receive_packet(codec, packet);
        // EAGAIN means the encoder wants another frame first, EOF that it is fully drained;
        // neither is an error.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return true;
        if (got < 0)
            return false;
        packet->duration = 1; // one frame: the muxer's track then lasts to the last frame's end
        // Times go from frame units to the stream's units: with a stream time base of 1/12800, one
        // frame of 1/25 second becomes 512. The duration must therefore be set before this.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet) < 0)
            return false;
    }
}

} // namespace

std::string EncodeVideo(int width, int height, int frames)
{
    return EncodeVideoAs("mpeg4", "mp4", width, height, 0, frames);
}

std::string EncodeVideoAs(const char *codecName, const char *container, int width, int height, int bFrames, int frames)
{
    // Declared first and so destroyed last, after the muxer has let go of the file inside it.
    const TempFolder folder;
    const std::string path = folder.Dir() + "clip." + container;
    const AVCodec *encoder = avcodec_find_encoder_by_name(codecName);
    AVFormatContext *allocated = nullptr;
    if (!encoder || avformat_alloc_output_context2(&allocated, nullptr, container, path.c_str()) < 0)
        return {};
    std::unique_ptr<AVFormatContext, TOutputFree> format(allocated);
    AVStream *stream = avformat_new_stream(format.get(), nullptr);
    std::unique_ptr<AVCodecContext, TCodecFree> codec(avcodec_alloc_context3(encoder));
    if (!stream || !codec)
        return {};
    codec->width = width;
    codec->height = height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = {1, 25};
    codec->framerate = {25, 1};
    codec->max_b_frames = bFrames;
    // Such containers keep the codec headers in their own header. The flag must be set before the
    // encoder is opened, so that the parameters copied to the stream include them.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec.get(), encoder, nullptr) < 0
        || avcodec_parameters_from_context(stream->codecpar, codec.get()) < 0)
        return {};
    // Only a request: writing the header may choose another time base, which is why Encode
    // rescales each packet.
    stream->time_base = codec->time_base;
    if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(format.get(), nullptr) < 0)
        return {};

    std::unique_ptr<AVFrame, TFrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, TPacketFree> packet(av_packet_alloc());
    if (!frame || !packet)
        return {};
    // av_frame_get_buffer sizes the planes from these three fields.
    frame->format = codec->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return {};
    for (int i = 0; i < frames; ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        if (av_frame_make_writable(frame.get()) < 0)
            return {};
        // Brightness rises from left to right: at width 176, x = 175 gives 253. Rows are linesize
        // apart, which can be more than the width.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame->data[0][y * frame->linesize[0] + x] = std::uint8_t(x * 255 / width);
        // In YUV420P the two colour planes have half the width and height. The first varies from
        // top to bottom, the second stays at the neutral 128.
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x) {
                frame->data[1][y * frame->linesize[1] + x] = std::uint8_t(y * 255 / height);
                frame->data[2][y * frame->linesize[2] + x] = 128;
            }
        // Counted in the codec's time base, so frame 25 starts at one second.
        frame->pts = i;
        if (!Encode(codec.get(), format.get(), stream, frame.get(), packet.get()))
            return {};
    }
    if (!Encode(codec.get(), format.get(), stream, nullptr, packet.get()) || av_write_trailer(format.get()) < 0)
        return {};
    // Closing flushes what is still buffered, so the read below gets the whole file.
    avio_closep(&format->pb);
    return ReadWholeFile(path);
}
