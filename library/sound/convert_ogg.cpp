// Ogg Vorbis sources (kind 2) through vorbisfile, reading the converter's stream.
#include <algorithm>

#include "library/sound/convert_internal.h"

namespace {

size_t OggRead(void* buffer, size_t size, size_t count, void* source) {
    if (!source) return 0;
    auto* s = static_cast<const StreamData*>(source);
    int64_t got = s->functions.read(buffer, size, count, s->handle);
    return got < 0 ? 0 : size_t(got);
}

int OggSeek(void* source, ogg_int64_t offset, int origin) {
    if (!source) return -1;
    auto* s = static_cast<const StreamData*>(source);
    return s->functions.seek(s->handle, int32_t(offset), origin) == 0 ? 0 : -1;
}

int OggClose(void*) {
    return 0;
}

long OggTell(void* source) {
    if (!source) return -1;
    auto* s = static_cast<const StreamData*>(source);
    return long(s->functions.tell(s->handle));
}

int32_t BytesPerSample() {
    return OggOutputBytesPerSample == 1 ? 1 : 2;
}

} // namespace

int SetupOggConvert(SoundConvert* c) {
    const ov_callbacks callbacks = {OggRead, OggSeek, OggClose, OggTell};
    if (ov_open_callbacks(&c->source, &c->oggFile, nullptr, 0, callbacks) != 0) return -1;
    c->oggOpened = 1;
    vorbis_info* info = ov_info(&c->oggFile, -1);
    const ogg_int64_t total = ov_pcm_total(&c->oggFile, -1);
    const int32_t bps = BytesPerSample();
    WaveFormatEx f{};
    if (info) {
        f.formatTag = codec::kTagPcm;
        f.channels = uint16_t(std::clamp(info->channels, 0, 0xFFFF));
        f.samplesPerSec = uint32_t(std::max(info->rate, 0L));
        f.blockAlign = uint16_t(f.channels * bps);
        f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
        f.bitsPerSample = uint16_t(bps * 8);
        f.extraSize = 0;
    }
    // Only what the buffers can play, with a length that the sizes can hold. Opening a chained
    // stream can leave the decoder at a later link: reading must start with the first.
    if (!info || !IsPlayablePcmFormat(f) || total < 0 || (total + 44100) * f.blockAlign > 0x7FFFFFFF ||
        (ov_pcm_tell(&c->oggFile) != 0 && ov_pcm_seek(&c->oggFile, 0) != 0)) {
        ov_clear(&c->oggFile);
        c->oggOpened = 0;
        return -1;
    }
    c->outputFormat = f;
    c->oggBytesPerSample = bps;
    c->dataSize = int32_t(total * f.blockAlign);
    c->workSize = 4096;
    c->kind = kSoundConvertOgg;
    return 0;
}

int DecodeOggBlock(SoundConvert* c) {
    const int32_t bps = c->oggBytesPerSample;
    for (int holes = 0; holes < 1024; ++holes) {
        int bitstream = 0;
        long got = ov_read(&c->oggFile, reinterpret_cast<char*>(c->workBuffer), c->workSize, 0, bps,
                           bps == 1 ? 0 : 1, &bitstream);
        if (got == OV_HOLE) continue; // a gap in the data: go on after it
        if (got <= 0) return -1;
        // A chained link of another format would change the output silently: the sound ends there.
        vorbis_info* info = ov_info(&c->oggFile, bitstream);
        if (!info || info->channels != c->outputFormat.channels ||
            info->rate != long(c->outputFormat.samplesPerSec)) {
            return -1;
        }
        c->fill = int32_t(got);
        return 0;
    }
    return -1;
}

void SeekOggConvert(SoundConvert* c, int32_t sample) {
    const bool ok = ov_pcm_seek(&c->oggFile, std::max(sample, 0)) == 0;
    c->outputPosition = c->outputFormat.blockAlign * std::max(sample, 0);
    c->fill = 0;
    c->readOffset = 0;
    // A position the stream does not have: nothing more to read.
    if (!ok) c->endFlag = 1;
}

int64_t OggDestSize(SoundConvert* c) {
    const ogg_int64_t total = ov_pcm_total(&c->oggFile, -1);
    if (total < 0) return 0;
    return (int64_t(total) + 44100) * c->outputFormat.blockAlign;
}
