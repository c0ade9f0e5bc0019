// Small compressed sound fixtures made in the tests: MP3 through LAME, Ogg Vorbis through
// libvorbisenc, from a generated tone.
#pragma once

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace fixtures {

// Interleaved 16-bit samples of a tone (a different pitch on the right).
inline std::vector<int16_t> Tone(int rate, int channels, int frames, double hz = 440.0) {
    std::vector<int16_t> pcm;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            double f = hz * (c + 1);
            pcm.push_back(int16_t(12000.0 * std::sin(2.0 * M_PI * f * i / rate)));
        }
    }
    return pcm;
}

struct Mp3 {
    std::vector<uint8_t> bytes;
    int frames = 0; // MPEG frames in the file, the Info frame included
};

// A constant bit-rate MP3 of the tone; with infoFrame the first frame is LAME's Info frame (LAME
// leaves it out silently when a frame is too small to hold it: keep frames above 160 bytes).
inline Mp3 MakeMp3(int rate, int channels, int sampleFrames, int kbps = 64, bool infoFrame = true) {
    Mp3 out;
    lame_global_flags* gf = lame_init();
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, kbps);
    lame_set_VBR(gf, vbr_off);
    lame_set_bWriteVbrTag(gf, infoFrame ? 1 : 0);
    lame_set_quality(gf, 7);
    if (lame_init_params(gf) < 0) std::abort();
    std::vector<int16_t> pcm = Tone(rate, channels, sampleFrames);
    std::vector<int16_t> left, right;
    for (int i = 0; i < sampleFrames; ++i) {
        left.push_back(pcm[size_t(i) * channels]);
        right.push_back(pcm[size_t(i) * channels + (channels - 1)]);
    }
    std::vector<unsigned char> buf(size_t(sampleFrames) * 5 / 4 + 7200 + 16384);
    int n = lame_encode_buffer(gf, left.data(), right.data(), sampleFrames, buf.data(), int(buf.size()));
    if (n < 0) std::abort();
    out.bytes.assign(buf.begin(), buf.begin() + n);
    n = lame_encode_flush(gf, buf.data(), int(buf.size()));
    if (n < 0) std::abort();
    out.bytes.insert(out.bytes.end(), buf.begin(), buf.begin() + n);
    if (infoFrame) {
        size_t tag = lame_get_lametag_frame(gf, buf.data(), buf.size());
        if (tag > 0 && tag <= out.bytes.size()) std::copy(buf.begin(), buf.begin() + tag, out.bytes.begin());
    }
    out.frames = lame_get_frameNum(gf) + (infoFrame ? 1 : 0);
    lame_close(gf);
    return out;
}

// An Ogg Vorbis stream of the tone, sampleFrames long.
// Streams joined one after another form a chain when their serial numbers differ.
inline std::vector<uint8_t> MakeOgg(int rate, int channels, int sampleFrames, int serial = 1234) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) std::abort();
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    auto put = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    while (ogg_stream_flush(&os, &og) != 0)
        put(og);
    std::vector<int16_t> pcm = Tone(rate, channels, sampleFrames);
    int done = 0;
    bool eos = false;
    while (!eos) {
        int n = std::min(1024, sampleFrames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = pcm[size_t(done + i) * channels + c] / 32768.0f;
            }
            vorbis_analysis_wrote(&vd, n);
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    put(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n <= 0 && !eos) {
            while (ogg_stream_flush(&os, &og) != 0) {
                put(og);
                if (ogg_page_eos(&og)) eos = true;
            }
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

} // namespace fixtures
