// The sound converter: set-up over the four probes, reading, seeking, sizes, whole conversion,
// and the WAV file image. Sources are outside input: every size read from them is checked.
#include "library/sound/convert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/core/text.h"
#include "library/sound/convert_internal.h"
#include "platform/sys/codepage.h"

int32_t OggOutputBytesPerSample = 2;

namespace {

// Assembles a little-endian 32-bit value, as RIFF sizes are stored; bytes 10 00 00 00 give 16.
uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Writes v as four little-endian bytes, the inverse of LoadU32.
void StoreU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

// Asks the stream for up to bytes single-byte items and clamps the count to 0..bytes, so a
// negative or oversized report from the read function never reaches a caller; a request of zero or
// less returns 0 without calling it.
int64_t SourceRead(const StreamData* s, void* buffer, int64_t bytes) {
    if (bytes <= 0) return 0;
    int64_t got = s->functions.read(buffer, 1, size_t(bytes), s->handle);
    return got < 0 ? 0 : std::min(got, bytes);
}

int SourceSeek(const StreamData* s, int64_t offset, int origin) {
    return s->functions.seek(s->handle, offset, origin);
}

int64_t SourceTell(const StreamData* s) {
    return s->functions.tell(s->handle);
}

// Finds the size by seeking to the end and telling, then puts the position back where it was (or
// at 0 if the first tell failed); a failed tell at the end gives 0.
int64_t SourceSize(const StreamData* s) {
    int64_t here = SourceTell(s);
    SourceSeek(s, 0, kFileSeekEnd);
    int64_t size = SourceTell(s);
    SourceSeek(s, here < 0 ? 0 : here, kFileSeekSet);
    return size < 0 ? 0 : size;
}

bool IsPlayablePcmFormat(const WaveFormatEx& f) {
    if (f.formatTag != codec::kTagPcm) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    // The block must hold exactly one sample per channel: 2 channels of 16 bits need blockAlign 4.
    if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
    return f.samplesPerSec >= 100 && f.samplesPerSec <= 100000;
}

// Needs "RIFF", "WAVE" and a "fmt " chunk straight after the 12-byte header; after that, chunks
// are skipped one by one until "data". The format bytes are kept whole, and the data chunk's
// position and size are recorded.
int ReadWaveLayout(const StreamData* s, WaveLayout* out) {
    const int64_t sourceSize = SourceSize(s);
    uint8_t head[12];
    if (SourceRead(s, head, 12) != 12) return -1;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return -1;
    uint8_t chunk[8];
    if (SourceRead(s, chunk, 8) != 8 || std::memcmp(chunk, "fmt ", 4) != 0) return -1;
    // Sizes are unsigned and must lie inside the source; a format has at least its 16 bytes.
    const uint32_t fmtSize = LoadU32(chunk + 4);
    const int64_t fmtPos = SourceTell(s);
    if (fmtSize < 16 || fmtPos < 0 || fmtPos + int64_t(fmtSize) > sourceSize) return -1;
    out->format.resize(fmtSize);
    if (SourceRead(s, out->format.data(), fmtSize) != int64_t(fmtSize)) return -1;
    out->formatPosition = int32_t(fmtPos);
    // RIFF chunks are padded to even length, so a 17-byte format is followed by the next chunk 18
    // bytes on.
    int64_t next = fmtPos + fmtSize + (fmtSize & 1);
    for (;;) {
        if (SourceSeek(s, next, kFileSeekSet) != 0 || SourceRead(s, chunk, 8) != 8) return -1;
        const uint32_t size = LoadU32(chunk + 4);
        const int64_t start = next + 8;
        if (std::memcmp(chunk, "data", 4) == 0) {
            // The earlier 8-byte read succeeded, so start is at most sourceSize and the size below
            // cannot go negative.
            out->dataStart = int32_t(start);
            // A truncated file gives what it holds, never more.
            out->dataSize = int32_t(std::min<int64_t>(size, sourceSize - start));
            return 0;
        }
        next = start + int64_t(size) + (size & 1);
        // A chunk that claims to run past the end of the source stops the scan before any seek
        // beyond it.
        if (next > sourceSize) return -1;
    }
}

// 2 channels, 16 bits, 44100 Hz give blockAlign 4 and avgBytesPerSec 176400.
WaveFormatEx MakePcmFormat(uint16_t channels, uint16_t bits, uint32_t rate) {
    WaveFormatEx f{};
    f.formatTag = codec::kTagPcm;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    f.extraSize = 0;
    return f;
}

WaveFormatEx WaveOutputFormat(const std::vector<uint8_t>& chunk) {
    WaveFormatEx f = codec::ReadWaveFormat(chunk.data(), uint32_t(chunk.size()));
    if (chunk.size() == 16) {
        // A 16-byte chunk carries no bits figure worth trusting; derive it from the block.
        f.bitsPerSample = f.channels ? uint16_t(f.blockAlign / f.channels * 8) : 0;
        f.extraSize = 0;
    }
    return f;
}

// Closes both decoders, frees every buffer and clears the Ogg file only if it was opened; each
// pointer and the Ogg flag are then reset, so the record keeps no pointer to released memory.
void ReleaseConvertState(SoundConvert* c) {
    codec::CloseStream(c->acmStream);
    codec::CloseStream(c->lookAheadStream);
    SV_FREE(c->sourceFormat);
    SV_FREE(c->inputBuffer);
    SV_FREE(c->lookAheadBuffer);
    SV_FREE(c->workBuffer);
    if (c->oggOpened) ov_clear(&c->oggFile);
    c->acmStream = nullptr;
    c->lookAheadStream = nullptr;
    c->sourceFormat = nullptr;
    c->inputBuffer = nullptr;
    c->lookAheadBuffer = nullptr;
    c->workBuffer = nullptr;
    c->oggOpened = 0;
}

namespace {

// Plain PCM WAV.
int SetupWaveConvert(SoundConvert* c) {
    WaveLayout layout;
    if (ReadWaveLayout(&c->source, &layout) != 0) return -1;
    WaveFormatEx f = WaveOutputFormat(layout.format);
    if (f.formatTag != codec::kTagPcm || !IsPlayablePcmFormat(f)) return -1;
    // The buffers and the stream refill go by the byte rate: make it agree with the format.
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    c->outputFormat = f;
    c->formatChunkPosition = layout.formatPosition;
    c->formatChunkSize = int32_t(layout.format.size());
    c->dataStart = layout.dataStart;
    // Whole blocks only: a stray byte at the end would shift every later read off the frames.
    c->dataSize = layout.dataSize - layout.dataSize % f.blockAlign;
    c->kind = kSoundConvertPcm;
    c->workSize = int32_t(f.avgBytesPerSec);
    return 0;
}

// Compressed WAV through the decoders of platform/codec.
int SetupAcmWaveConvert(SoundConvert* c) {
    WaveLayout layout;
    if (ReadWaveLayout(&c->source, &layout) != 0) return -1;
    // A 16-byte format chunk with tag 1 is rewritten in the 18-byte form, extraSize included,
    // before it is handed to the decoder.
    if (layout.format.size() == 16 && codec::ReadWaveFormat(layout.format.data(), 16).formatTag == 1) {
        WaveFormatEx f = WaveOutputFormat(layout.format);
        layout.format.resize(18);
        codec::WriteWaveFormat(f, layout.format.data());
    }
    c->formatChunkPosition = layout.formatPosition;
    c->formatChunkSize = int32_t(layout.format.size());
    c->dataStart = layout.dataStart;
    c->dataSize = layout.dataSize;
    // -1 marks a compressed WAV: OpenAcmSource then gives it a one-second work buffer, and
    // GetSoundConvertDestSize asks the decoder for the size.
    c->totalSamples = -1;
    return OpenAcmSource(c, layout.format.data(), uint32_t(layout.format.size()));
}

} // namespace

// The decoder must suggest a PCM output that the buffers can play. The whole compressed data is
// then read into memory, and two decoders are opened on the same format: the main one and the
// look-ahead one.
int OpenAcmSource(SoundConvert* c, const uint8_t* format, uint32_t formatSize) {
    WaveFormatEx out{};
    if (codec::SuggestPcmFormat(format, formatSize, &out) != 0 || !IsPlayablePcmFormat(out)) return -1;
    if (c->dataSize <= 0) return -1;
    c->sourceFormat =
        static_cast<uint8_t*>(SV_ALLOC_ZEROED(std::max<uint32_t>(formatSize, codec::kMaxFormatSize)));
    c->inputBuffer = static_cast<uint8_t*>(SV_ALLOC(size_t(c->dataSize)));
    if (!c->sourceFormat || !c->inputBuffer) {
        ReleaseConvertState(c);
        return -1;
    }
    std::memcpy(c->sourceFormat, format, formatSize);
    SourceSeek(&c->source, c->dataStart, kFileSeekSet);
    c->inputSize = int32_t(SourceRead(&c->source, c->inputBuffer, c->dataSize));
    // The read moved the source; the position goes back to the data start.
    SourceSeek(&c->source, c->dataStart, kFileSeekSet);
    c->acmStream = codec::OpenStream(c->sourceFormat, formatSize);
    c->lookAheadStream = codec::OpenStream(c->sourceFormat, formatSize);
    if (c->inputSize <= 0 || !c->acmStream || !c->lookAheadStream) {
        ReleaseConvertState(c);
        return -1;
    }
    // Reopen rebuilds decoders from sourceFormat with this length, so it must match what was
    // copied.
    c->formatChunkSize = int32_t(formatSize);
    c->inputPosition = 0;
    c->lookAheadInputPosition = 0;
    c->lookAheadOutputPosition = 0;
    c->outputFormat = out;
    c->kind = kSoundConvertAcm;
    // MP3 gets four thirds of a second of work buffer, a compressed WAV one second.
    c->workSize =
        c->totalSamples >= 0 ? int32_t(int64_t(out.avgBytesPerSec) * 4 / 3) : int32_t(out.avgBytesPerSec);
    return 0;
}

int SetupSoundConvert(SoundConvert* c, const StreamData* stream) {
    if (!c || !stream) return -1;
    // Zeroes the whole record, so every pointer and flag starts null or 0 before the probes run.
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    c->source = *stream;
    c->SoundLoopLookAhead = 0;
    int (*probes[])(SoundConvert*) = {SetupWaveConvert, SetupAcmWaveConvert, SetupOggConvert,
                                      SetupMp3Convert};
    bool found = false;
    for (auto probe : probes) {
        // Each probe starts reading from the beginning, whatever the probe before it consumed.
        SourceSeek(&c->source, 0, kFileSeekSet);
        if (probe(c) == 0) {
            found = true;
            break;
        }
    }
    if (!found) return -1;
    // valid stays 0 until the work buffers exist, so no other function accepts a half-built
    // record.
    c->valid = 0;
    c->endFlag = 0;
    // At least one byte, so a zero workSize still allocates something.
    c->workBuffer = static_cast<uint8_t*>(SV_ALLOC(size_t(std::max(c->workSize, 1))));
    if (c->kind == kSoundConvertAcm) {
        c->lookAheadBuffer = static_cast<uint8_t*>(SV_ALLOC(size_t(std::max(c->workSize, 1))));
    }
    if (!c->workBuffer || (c->kind == kSoundConvertAcm && !c->lookAheadBuffer)) {
        // The record is not valid yet, so TerminateSoundConvert would refuse it: release here.
        ReleaseConvertState(c);
        return -1;
    }
    c->fill = 0;
    c->readOffset = 0;
    c->outputPosition = 0;
    c->valid = 1;
    return 0;
}

namespace {

int ReadPcmSource(SoundConvert* c) {
    // The position comes from the stream itself, so a seek on the source decides where the next
    // refill reads from.
    int64_t position = SourceTell(&c->source) - c->dataStart;
    if (position < 0 || position >= c->dataSize) return -1;
    // Never reads past the data chunk: with 100 bytes left and a workSize of 44100, only 100 are
    // asked for.
    int64_t want = std::min<int64_t>(c->workSize, c->dataSize - position);
    int64_t got = SourceRead(&c->source, c->workBuffer, want);
    if (got <= 0) return -1; // a source that gives nothing has ended
    c->fill = int32_t(got);
    return 0;
}

int Refill(SoundConvert* c) {
    switch (c->kind) {
    case kSoundConvertPcm:
        return ReadPcmSource(c);
    case kSoundConvertAcm:
        return ConvertAcmBlock(c);
    default:
        // Every kind other than PCM and compressed, that is Ogg, goes to the Vorbis decoder.
        return DecodeOggBlock(c);
    }
}

} // namespace

// Hands out bytes from the work buffer and refills it whenever it is empty. Example: fill 100 and
// a request of 250 copy 100, refill, then copy the rest. outputPosition advances with each byte
// handed out, which is what seeking compares against.
int32_t ReadSoundConvert(SoundConvert* c, void* destination, int32_t bytes) {
    if (!c || !c->valid) return -1;
    if (c->endFlag || bytes <= 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    int32_t done = 0;
    while (done < bytes) {
        if (c->fill == 0) {
            c->readOffset = 0;
            if (Refill(c) != 0) {
                // Once set, the end flag makes later calls return 0 until a seek clears it.
                c->endFlag = 1;
                break;
            }
            continue; // a refill may use input without giving output yet
        }
        int32_t n = std::min(c->fill, bytes - done);
        std::memcpy(out + done, c->workBuffer + c->readOffset, size_t(n));
        done += n;
        c->readOffset += n;
        c->fill -= n;
        c->outputPosition += n;
    }
    return done;
}

int SeekSoundConvert(SoundConvert* c, int32_t sample) {
    if (!c || !c->valid) return -1;
    // Byte target = blockAlign × sample, with negative samples taken as 0; blockAlign 4 and sample
    // 1000 give 4000.
    const int64_t target = int64_t(c->outputFormat.blockAlign) * std::max(sample, 0);
    // Small moves are ignored, but never at the end: the caller means to read again from there.
    if (!c->endFlag && std::llabs(target - c->outputPosition) < 16) return 0;
    switch (c->kind) {
    case kSoundConvertPcm:
        SourceSeek(&c->source, c->dataStart + target, kFileSeekSet);
        c->outputPosition = int32_t(target);
        c->fill = 0;
        c->readOffset = 0;
        c->endFlag = 0;
        break;
    case kSoundConvertAcm:
        c->endFlag = 0;
        SeekAcmConvert(c, int32_t(target));
        break;
    default:
        c->endFlag = 0;
        // The Ogg seek takes the sample number, not the byte target.
        SeekOggConvert(c, sample);
        break;
    }
    return 0;
}

int GetSoundConvertFormat(const SoundConvert* c, WaveFormatEx* format) {
    if (!c || !c->valid || !format) return -1;
    *format = c->outputFormat;
    return 0;
}

// PCM uses the data chunk size; MP3 uses the counted samples × blockAlign; a compressed WAV asks
// the decoder; Ogg has its own computation. The result is clamped to 0..0x7FFFFFFF to fit the
// int32 return.
int32_t GetSoundConvertDestSize(SoundConvert* c) {
    if (!c || !c->valid) return -1;
    int64_t size = 0;
    switch (c->kind) {
    case kSoundConvertPcm:
        size = c->dataSize;
        break;
    case kSoundConvertAcm:
        size = c->totalSamples >= 0 ? int64_t(c->outputFormat.blockAlign) * c->totalSamples
                                    : int64_t(codec::StreamSize(c->acmStream, uint32_t(c->dataSize)));
        break;
    default:
        size = OggDestSize(c);
        break;
    }
    return int32_t(std::clamp<int64_t>(size, 0, 0x7FFFFFFF));
}

int ConvertSoundToMemory(SoundConvert* c, WaveFormatEx* format, void** pcm, int32_t* size) {
    if (!c || !c->valid || !pcm || !size) return -1;
    const int32_t room = GetSoundConvertDestSize(c);
    // max with 1 keeps the modulo below from dividing by zero.
    const int32_t block = std::max<int32_t>(c->outputFormat.blockAlign, 1);
    if (room < block) return -1; // nothing to hear
    uint8_t* data = static_cast<uint8_t*>(SV_ALLOC(size_t(room)));
    if (!data) return -1;
    SeekSoundConvert(c, 0);
    int64_t got;
    if (c->kind == kSoundConvertPcm) {
        // Plain PCM is copied straight from the source in one read, bypassing the work buffer.
        SourceSeek(&c->source, c->dataStart, kFileSeekSet);
        got = SourceRead(&c->source, data, c->dataSize);
    } else {
        got = std::max(ReadSoundConvert(c, data, room), 0);
    }
    // Drops a trailing partial frame: 4003 bytes with blockAlign 4 become 4000.
    got -= got % block;
    if (got < block) {
        SV_FREE(data);
        return -1;
    }
    if (format) *format = c->outputFormat;
    *pcm = data;
    *size = int32_t(got);
    return 0;
}

int TerminateSoundConvert(SoundConvert* c) {
    if (!c || !c->valid) return -1;
    // Only valid records are released; a record left invalid by a failed set-up was already
    // released there.
    ReleaseConvertState(c);
    c->valid = 0;
    return 0;
}

int BuildWaveFileImage(void** image, int32_t* imageSize, const void* format, int32_t formatSize,
                       const void* data, int32_t dataSize) {
    if (!image || !imageSize || formatSize < 0 || dataSize < 0) return -1;
    // The 28 fixed bytes are "RIFF", its size, "WAVEfmt ", the format size, "data" and the data
    // size. Format 18 and data 1000 give 1046 bytes in all.
    const int64_t total = 28 + int64_t(formatSize) + dataSize;
    if (total > 0x7FFFFFFF) return -1;
    uint8_t* p = static_cast<uint8_t*>(SV_ALLOC(size_t(total)));
    if (!p) return -1;
    std::memcpy(p, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 1046 − 8 = 1038.
    StoreU32(p + 4, uint32_t(20 + formatSize + dataSize));
    std::memcpy(p + 8, "WAVEfmt ", 8);
    StoreU32(p + 16, uint32_t(formatSize));
    if (formatSize) std::memcpy(p + 20, format, size_t(formatSize));
    std::memcpy(p + 20 + formatSize, "data", 4);
    StoreU32(p + 24 + formatSize, uint32_t(dataSize));
    if (dataSize) std::memcpy(p + 28 + formatSize, data, size_t(dataSize));
    *image = p;
    *imageSize = int32_t(total);
    return 0;
}

int ReadStreamToMemory(const StreamData* stream, void** data, int32_t* size) {
    if (!stream || !data || !size) return -1;
    SourceSeek(stream, 0, kFileSeekEnd);
    const int64_t bytes = SourceTell(stream);
    SourceSeek(stream, 0, kFileSeekSet);
    if (bytes < 0 || bytes > 0x7FFFFFFF) return -1;
    // At least one byte is allocated, so an empty stream still yields a block, with size 0.
    void* block = SV_ALLOC(size_t(std::max<int64_t>(bytes, 1)));
    if (!block) return LogWrite(SJ("ストリームの読み込みに必要なメモリの確保に失敗しました"));
    const int64_t got = SourceRead(stream, block, bytes);
    *data = block;
    *size = int32_t(got);
    return 0;
}

int LoadFileToMemory(const char* path, void** data, int32_t* size) {
    if (!path || !data || !size) return -1;
    FileHandle file = FileOpen(path, 0, 1, 0);
    if (file == 0)
        return LogWrite(FormatText(SJ("右記のファイルのオープンに失敗しました：%s"), path).c_str());
    FileSeek(file, 0, kFileSeekEnd);
    const int64_t bytes = FileTell(file);
    FileSeek(file, 0, kFileSeekSet);
    // A failed tell or a size above 0x7FFFFFFF takes the same path as a failed allocation.
    void* block = bytes >= 0 && bytes <= 0x7FFFFFFF ? SV_ALLOC(size_t(std::max<int64_t>(bytes, 1))) : nullptr;
    if (!block) {
        FileClose(file);
        return LogWrite(
            FormatText(SJ("右記のファイルのロードに必要なメモリの確保に失敗しました：%s"), path).c_str());
    }
    int64_t got = bytes > 0 ? FileRead(block, 1, size_t(bytes), file) : 0;
    FileClose(file);
    *data = block;
    *size = int32_t(std::clamp<int64_t>(got, 0, bytes));
    return 0;
}
