// Format blocks, the decoder streams and the MPEG audio decoder over libmpg123 (gapless trimming
// off, the Info frame decoded as an ordinary frame, so every frame gives all of its samples).
#include "platform/codec/codec.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace codec {

namespace {

// Reads a little-endian 16-bit value from two bytes, the byte order of every format-block field.
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
// Reads a little-endian 32-bit value from four bytes.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// samplesPerBlock is the number of sample frames one block decodes to. coefs holds up to 32
// MS-ADPCM predictor pairs, of which the first numCoefs are in use; an IMA layout leaves numCoefs
// at 0.
struct AdpcmLayout {
    int samplesPerBlock = 0;
    int numCoefs = 0;
    int16_t coefs[32][2]{};
};

// Samples per block of an ADPCM format: the block's own capacity, lowered to the format's figure.
bool ReadAdpcmLayout(const WaveFormat& f, const uint8_t* bytes, uint32_t size, AdpcmLayout* out) {
    // Only mono or stereo with a nonzero block size is accepted. The extra bytes after the 18-byte
    // header are capped both by size and by extraSize, so a short block reads as having none and
    // the declared count falls back to 0.
    if (f.channels < 1 || f.channels > 2 || f.blockAlign == 0) return false;
    const uint8_t* extra = bytes + 18;
    const uint32_t extraBytes = size > 18 ? std::min<uint32_t>(size - 18, f.extraSize) : 0;
    int declared = extraBytes >= 2 ? U16(extra) : 0;
    int capacity = 0;
    if (f.formatTag == kTagMsAdpcm) {
        const int header = 7 * f.channels;
        if (f.blockAlign <= header) return false;
        // The MS-ADPCM header carries two samples per channel, and each later byte holds two 4-bit
        // samples. For stereo with blockAlign 1024: header 14, (1024 - 14) * 2 / 2 = 1010, plus 2
        // gives 1012.
        capacity = 2 + (f.blockAlign - header) * 2 / f.channels;
        int numCoefs = extraBytes >= 4 ? U16(extra + 2) : 0;
        // A count of 0 selects the seven standard pairs, so a format with no coefficient table
        // still decodes.
        if (numCoefs == 0) {
            std::memcpy(out->coefs, kMsAdpcmStandardCoefs, sizeof kMsAdpcmStandardCoefs);
            out->numCoefs = 7;
        } else {
            // A table longer than 32 pairs, or one that runs past the extra bytes, rejects the
            // format.
            if (numCoefs > 32 || extraBytes < 4u + 4u * uint32_t(numCoefs)) return false;
            for (int i = 0; i < numCoefs; ++i) {
                out->coefs[i][0] = int16_t(U16(extra + 4 + 4 * i));
                out->coefs[i][1] = int16_t(U16(extra + 6 + 4 * i));
            }
            out->numCoefs = numCoefs;
        }
    } else {
        const int header = 4 * f.channels;
        const int group = 4 * f.channels;
        if (f.blockAlign < header + group) return false;
        // The IMA header gives one sample per channel, and each whole group of 4 bytes per channel
        // adds 8. For mono with blockAlign 512: (512 - 4) / 4 = 127 groups, 127 * 8 + 1 = 1017.
        capacity = 1 + (f.blockAlign - header) / group * 8;
    }
    // A declared count of 0 means no figure, so the capacity is used; otherwise the smaller of the
    // two applies.
    out->samplesPerBlock = declared > 0 ? std::min(declared, capacity) : capacity;
    return out->samplesPerBlock >= 1;
}

// mpg123_init runs once per process, and g_mpg123Ready keeps its result for every later
// OpenStream.
std::once_flag g_mpg123Once;
bool g_mpg123Ready = false;

} // namespace

// Copying into a zeroed local buffer keeps the reads within size bytes; bytes must hold at least
// size bytes.
WaveFormat ReadWaveFormat(const uint8_t* bytes, uint32_t size) {
    uint8_t b[18]{};
    std::memcpy(b, bytes, std::min<uint32_t>(size, 18));
    WaveFormat f;
    f.formatTag = U16(b);
    f.channels = U16(b + 2);
    f.samplesPerSec = U32(b + 4);
    f.avgBytesPerSec = U32(b + 8);
    f.blockAlign = U16(b + 12);
    f.bitsPerSample = U16(b + 14);
    f.extraSize = U16(b + 16);
    return f;
}

// Writes the fields at the same offsets and in the same byte order that ReadWaveFormat reads them.
void WriteWaveFormat(const WaveFormat& f, uint8_t out[18]) {
    auto put16 = [&](int at, uint16_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = uint8_t(v >> (8 * i));
    };
    put16(0, f.formatTag);
    put16(2, f.channels);
    put32(4, f.samplesPerSec);
    put32(8, f.avgBytesPerSec);
    put16(12, f.blockAlign);
    put16(14, f.bitsPerSample);
    put16(16, f.extraSize);
}

int SuggestPcmFormat(const uint8_t* sourceFormat, uint32_t formatSize, WaveFormat* pcm) {
    if (!sourceFormat || formatSize < 16 || !pcm) return -1;
    WaveFormat f = ReadWaveFormat(sourceFormat, formatSize);
    // For the ADPCM tags the block layout must also parse. The MPEG tags need only these channel
    // and rate checks.
    if (f.channels < 1 || f.channels > 2 || f.samplesPerSec < 1 || f.samplesPerSec > 100000) return -1;
    switch (f.formatTag) {
    case kTagMsAdpcm:
    case kTagImaAdpcm: {
        AdpcmLayout layout;
        if (!ReadAdpcmLayout(f, sourceFormat, formatSize, &layout)) return -1;
        break;
    }
    case kTagMpeg:
    case kTagMpegLayer3:
        break;
    default:
        return -1;
    }
    WaveFormat out;
    out.formatTag = kTagPcm;
    out.channels = f.channels;
    out.samplesPerSec = f.samplesPerSec;
    out.bitsPerSample = 16;
    out.blockAlign = uint16_t(2 * f.channels);
    // For example, stereo at 44100 Hz gives blockAlign 4 and 4 * 44100 = 176400 bytes per second.
    out.avgBytesPerSec = out.blockAlign * f.samplesPerSec;
    out.extraSize = 0;
    *pcm = out;
    return 0;
}

// An ADPCM stream decodes each block into blockOut and then copies it out. An MPEG stream owns an
// mpg123 handle and keeps decoded PCM in pending, handing it out from pendingPos.
struct Stream {
    WaveFormat source;
    WaveFormat pcm;
    AdpcmLayout adpcm;
    std::vector<int16_t> blockOut;
    // MPEG audio.
    mpg123_handle* mpg = nullptr;
    std::vector<uint8_t> pending; // decoded, not yet handed out
    size_t pendingPos = 0;
    uint32_t fedAhead = 0; // bytes at the start of the next offer that the decoder already has
};

Stream* OpenStream(const uint8_t* sourceFormat, uint32_t formatSize) {
    WaveFormat pcm;
    // SuggestPcmFormat has already validated the format, so the ReadAdpcmLayout call below cannot
    // fail and its result is not checked.
    if (SuggestPcmFormat(sourceFormat, formatSize, &pcm) != 0) return nullptr;
    auto* s = new Stream();
    s->source = ReadWaveFormat(sourceFormat, formatSize);
    s->pcm = pcm;
    if (s->source.formatTag == kTagMsAdpcm || s->source.formatTag == kTagImaAdpcm) {
        ReadAdpcmLayout(s->source, sourceFormat, formatSize, &s->adpcm);
        s->blockOut.resize(size_t(s->adpcm.samplesPerBlock + 2) * s->source.channels);
        return s;
    }
    std::call_once(g_mpg123Once, [] { g_mpg123Ready = mpg123_init() == MPG123_OK; });
    int err = 0;
    s->mpg = g_mpg123Ready ? mpg123_new(nullptr, &err) : nullptr;
    if (!s->mpg) {
        delete s;
        return nullptr;
    }
    // Every sample of every frame: no gapless trimming, the Info frame is a frame of silence.
    mpg123_param(s->mpg, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(s->mpg, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0);
    // All output formats are cleared, and then only the source's rate and channels in signed
    // 16-bit are allowed, so the decoded bytes match the PCM format reported. The feed mode makes
    // the handle take only bytes pushed with mpg123_feed.
    mpg123_format_none(s->mpg);
    if (mpg123_format(s->mpg, long(pcm.samplesPerSec), pcm.channels == 1 ? MPG123_MONO : MPG123_STEREO,
                      MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_open_feed(s->mpg) != MPG123_OK) {
        mpg123_delete(s->mpg);
        delete s;
        return nullptr;
    }
    return s;
}

void CloseStream(Stream* stream) {
    // A null stream is accepted and does nothing.
    if (!stream) return;
    if (stream->mpg) {
        mpg123_close(stream->mpg);
        mpg123_delete(stream->mpg);
    }
    delete stream;
}

uint32_t StreamSize(const Stream* s, uint32_t sourceBytes) {
    if (!s) return 0;
    uint64_t bytes;
    if (s->mpg) {
        // The shortest frame (MPEG-2 layer III, 8 kbit/s at 24000 Hz) is 24 bytes for 576 samples.
        bytes = (uint64_t(sourceBytes) / 24 + 2) * 1152 * s->pcm.blockAlign;
    } else {
        // Blocks are rounded up, so a short final block counts as a full one. For example, 2049
        // bytes with blockAlign 1024 make 3 blocks.
        uint64_t blocks = (uint64_t(sourceBytes) + s->source.blockAlign - 1) / s->source.blockAlign;
        bytes = blocks * uint64_t(s->adpcm.samplesPerBlock) * s->pcm.blockAlign;
    }
    // Bounds beyond 32 bits are clamped to the largest uint32_t.
    return uint32_t(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
}

namespace {

int ConvertAdpcm(Stream* s, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                 uint32_t* inUsed, uint32_t* outUsed) {
    const uint32_t block = s->source.blockAlign;
    const int ch = s->source.channels;
    const uint32_t blockOutBytes = uint32_t(s->adpcm.samplesPerBlock) * uint32_t(ch) * 2;
    uint32_t used = 0, made = 0;
    while (used < inSize) {
        // Whole blocks; fewer bytes than a block are the data's final, shorter block.
        uint32_t take = std::min(block, inSize - used);
        // Room for a full block's output is required even for a shorter final block, so a call
        // stops early rather than overrun out.
        if (made + blockOutBytes > outSize) break;
        int frames =
            s->source.formatTag == kTagMsAdpcm
                ? DecodeMsAdpcmBlock(in + used, take, ch, s->adpcm.coefs, s->adpcm.numCoefs,
                                     s->adpcm.samplesPerBlock, s->blockOut.data())
                : DecodeImaAdpcmBlock(in + used, take, ch, s->adpcm.samplesPerBlock, s->blockOut.data());
        if (frames < 0) {
            // A scrap shorter than a block that is the first thing offered is reported used. The
            // next call then gets no input, makes no output, and so signals the end.
            if (used == 0 && made == 0 && take < block) {
                // A last scrap shorter than a block header: nothing to hear in it.
                used = take;
                break;
            }
            // A failure after some progress only ends this call. The failing block is offered
            // again first on the next call, and it returns -1 then.
            if (used == 0 && made == 0) return -1;
            break;
        }
        std::memcpy(out + made, s->blockOut.data(), size_t(frames) * ch * 2);
        made += uint32_t(frames) * ch * 2;
        used += take;
    }
    *inUsed = used;
    *outUsed = made;
    return 0;
}

int ConvertMpeg(Stream* s, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                uint32_t* inUsed, uint32_t* outUsed) {
    // Bytes held back last time were already fed, so they are skipped here to keep the decoder
    // from seeing them twice.
    uint32_t skip = std::min(s->fedAhead, inSize);
    if (inSize > skip && mpg123_feed(s->mpg, in + skip, inSize - skip) != MPG123_OK) return -1;
    // Once every pending byte has been handed out, the buffer is emptied so that it does not keep
    // growing.
    if (s->pendingPos == s->pending.size()) {
        s->pending.clear();
        s->pendingPos = 0;
    }
    unsigned char chunk[16384];
    for (;;) {
        size_t done = 0;
        int r = mpg123_read(s->mpg, chunk, sizeof chunk, &done);
        s->pending.insert(s->pending.end(), chunk, chunk + done);
        if (r == MPG123_OK || r == MPG123_NEW_FORMAT) continue;
        if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;
        // A damaged frame: mpg123 resyncs on the next feed; stop decoding this round.
        break;
    }
    const uint32_t frame = s->pcm.blockAlign;
    size_t available = s->pending.size() - s->pendingPos;
    // The output is rounded down to whole sample frames: stereo frames are 4 bytes, so an outSize
    // of 10 gives 8.
    uint32_t give = uint32_t(std::min<size_t>(available, outSize)) / frame * frame;
    if (give) std::memcpy(out, s->pending.data() + s->pendingPos, give);
    s->pendingPos += give;
    *outUsed = give;
    // While decoded PCM waits, one offered byte stays unreported so the caller comes back.
    bool waiting = s->pendingPos < s->pending.size();
    *inUsed = waiting && inSize > 0 ? inSize - 1 : inSize;
    // For example, 500 bytes offered with PCM still waiting report 499 used and set fedAhead to 1.
    // The next call starts at that byte and skips it.
    s->fedAhead = inSize - *inUsed;
    return 0;
}

} // namespace

int Convert(Stream* s, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize, uint32_t* inUsed,
            uint32_t* outUsed) {
    // Both counts are zeroed before dispatch, so a -1 from a decoder still leaves defined values.
    if (!s || !inUsed || !outUsed || (inSize && !in) || (outSize && !out)) return -1;
    *inUsed = 0;
    *outUsed = 0;
    if (s->mpg) return ConvertMpeg(s, in, inSize, out, outSize, inUsed, outUsed);
    return ConvertAdpcm(s, in, inSize, out, outSize, inUsed, outUsed);
}

} // namespace codec
