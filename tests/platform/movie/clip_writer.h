// Test fixtures: short movies written with FFmpeg's own encoders. Pictures are lossless (FFV1 over
// BGR0), so every frame comes back in exactly the colour it was written with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace cliptest {

// Pairs an encoder with the stream it writes to. A null ctx means the clip has no such stream, and
// WriteClip checks it that way.
struct Encoder {
    AVCodecContext* ctx = nullptr;
    AVStream* stream = nullptr;
};

// Sends one frame, or nullptr to flush the encoder at the end. It then writes every packet the
// encoder has ready, stopping when receive reports that it needs more input or is done. It fails
// on a refused frame or a failed write.
inline bool Drain(AVFormatContext* oc, Encoder& e, AVFrame* frame) {
    if (avcodec_send_frame(e.ctx, frame) < 0) return false;
    AVPacket* pkt = av_packet_alloc();
    while (avcodec_receive_packet(e.ctx, pkt) == 0) {
        // Packets carry the codec's time base, and avformat_write_header may have changed the
        // stream's, so each timestamp is converted before muxing.
        av_packet_rescale_ts(pkt, e.ctx->time_base, e.stream->time_base);
        pkt->stream_index = e.stream->index;
        if (av_interleaved_write_frame(oc, pkt) < 0) {
            av_packet_free(&pkt);
            return false;
        }
    }
    av_packet_free(&pkt);
    return true;
}

// Colours are 0x00RRGGBB, one frame each at fps frames a second; with sound, a quiet 440 Hz tone in
// 16-bit stereo PCM runs beside the pictures. container: "matroska" or any muxer FFmpeg names.
inline bool WriteClip(const std::string& path, int width, int height, const std::vector<uint32_t>& colours,
                      int fps, bool withSound, const char* container = "matroska") {
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, container, path.c_str()) < 0) return false;
    bool ok = true;
    Encoder video, sound;
    // Finds the encoder, creates the stream and the context, and lets setup fill in the format. It
    // opens the encoder, then copies the time base and parameters into the stream. Any failure
    // returns false, and contexts made so far are still freed at the end.
    auto add = [&](AVCodecID id, Encoder& e, auto setup) {
        const AVCodec* codec = avcodec_find_encoder(id);
        if (!codec) return false;
        e.stream = avformat_new_stream(oc, nullptr);
        e.ctx = avcodec_alloc_context3(codec);
        if (!e.stream || !e.ctx) return false;
        setup(e.ctx);
        // The global-header flag must be set before avcodec_open2 for the encoder to produce the
        // headers this container wants.
        if (oc->oformat->flags & AVFMT_GLOBALHEADER) e.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(e.ctx, codec, nullptr) < 0) return false;
        e.stream->time_base = e.ctx->time_base;
        return avcodec_parameters_from_context(e.stream->codecpar, e.ctx) >= 0;
    };
    // A width of 0 writes no picture stream, which the sound-only WAV uses.
    if (width > 0)
        ok = add(AV_CODEC_ID_FFV1, video, [&](AVCodecContext* c) {
            c->width = width;
            c->height = height;
            c->pix_fmt = AV_PIX_FMT_BGR0;
            // With a time base of 1/fps, frame i takes pts i.
            c->time_base = AVRational{1, fps};
            c->framerate = AVRational{fps, 1};
        });
    if (ok && withSound)
        ok = add(AV_CODEC_ID_PCM_S16LE, sound, [&](AVCodecContext* c) {
            c->sample_fmt = AV_SAMPLE_FMT_S16;
            c->sample_rate = 44100;
            av_channel_layout_default(&c->ch_layout, 2);
            c->time_base = AVRational{1, 44100};
        });
    // Muxers flagged AVFMT_NOFILE do their own output, so only the others need a file opened here.
    if (ok && !(oc->oformat->flags & AVFMT_NOFILE))
        ok = avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    if (ok) ok = avformat_write_header(oc, nullptr) >= 0;
    // Each picture gets the same span of sound: at 10 frames a second that is 4410 samples, and
    // sound frame i starts at pts i × 4410.
    const int samplesPerFrame = 44100 / fps;
    for (size_t i = 0; ok && i < colours.size(); ++i) {
        if (video.ctx) {
            AVFrame* f = av_frame_alloc();
            f->format = AV_PIX_FMT_BGR0;
            f->width = width;
            f->height = height;
            ok = av_frame_get_buffer(f, 0) >= 0;
            for (int y = 0; ok && y < height; ++y) {
                // Rows are addressed through linesize, which can exceed width × 4.
                auto* row = reinterpret_cast<uint32_t*>(f->data[0] + y * f->linesize[0]);
                for (int x = 0; x < width; ++x)
                    row[x] = colours[i];
            }
            f->pts = int64_t(i);
            if (ok) ok = Drain(oc, video, f);
            av_frame_free(&f);
        }
        if (ok && sound.ctx) {
            AVFrame* f = av_frame_alloc();
            f->format = AV_SAMPLE_FMT_S16;
            f->sample_rate = 44100;
            av_channel_layout_default(&f->ch_layout, 2);
            f->nb_samples = samplesPerFrame;
            ok = av_frame_get_buffer(f, 0) >= 0;
            auto* s = reinterpret_cast<int16_t*>(f->data[0]);
            for (int k = 0; ok && k < samplesPerFrame; ++k)
                s[2 * k] = s[2 * k + 1] = int16_t(((k * 440 * 2 / 44100) & 1) ? 2000 : -2000);
            f->pts = int64_t(i) * samplesPerFrame;
            if (ok) ok = Drain(oc, sound, f);
            av_frame_free(&f);
        }
    }
    if (ok && video.ctx) ok = Drain(oc, video, nullptr);
    if (ok && sound.ctx) ok = Drain(oc, sound, nullptr);
    if (ok) ok = av_write_trailer(oc) >= 0;
    avcodec_free_context(&video.ctx);
    avcodec_free_context(&sound.ctx);
    // The file is closed only where it was opened here.
    if (oc->pb && !(oc->oformat->flags & AVFMT_NOFILE)) avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

// One still picture written by the PNG encoder: a file that container readers accept as an image.
inline bool WritePng(const std::string& path, int width, int height, uint32_t colour) {
    // The PNG encoder turns one picture into a single packet holding the whole file, so the
    // packet's bytes are written out as they are.
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!c) return false;
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_RGB24;
    c->time_base = AVRational{1, 1};
    bool ok = avcodec_open2(c, codec, nullptr) >= 0;
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_RGB24;
    f->width = width;
    f->height = height;
    ok = ok && av_frame_get_buffer(f, 0) >= 0;
    for (int y = 0; ok && y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = f->data[0] + y * f->linesize[0] + 3 * x;
            // 0x00RRGGBB is split into the R, G and B bytes that RGB24 stores in that order.
            p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour);
        }
    AVPacket* pkt = av_packet_alloc();
    ok = ok && avcodec_send_frame(c, f) >= 0 && avcodec_receive_packet(c, pkt) >= 0;
    if (ok) {
        FILE* out = std::fopen(path.c_str(), "wb");
        ok = out && std::fwrite(pkt->data, 1, size_t(pkt->size), out) == size_t(pkt->size);
        if (out) std::fclose(out);
    }
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return ok;
}

} // namespace cliptest
