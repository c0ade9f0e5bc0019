// Stream sounds: up to three sources played in a row through one looping buffer of six seconds,
// refilled from the message pump; loops, the ending, play, stop, resume and played bytes.
#include <algorithm>
#include <cstring>

#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/core/message.h"
#include "library/core/report.h"
#include "library/core/startup_seam.h"
#include "library/core/text.h"
#include "library/sound/playback.h"
#include "library/sound/system.h"
#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"

namespace {

// Sentinel for writePosition meaning nothing has been written since the last prepare. It is
// negative, so no ring offset can equal it. RefillStreamSound checks for it to do its first fill,
// and PlayStreamSound checks it to decide whether a reset is needed.
constexpr int32_t kNothingWritten = -800;

// The locked regions of one refill and how far they are written.
struct Regions {
    // The two locked parts, in ring order: p[k] is where part k starts and n[k] is its length.
    // done counts bytes written across both parts, filling part 0 before part 1.
    uint8_t* p[2];
    uint32_t n[2];
    uint32_t done;
    uint32_t Total() const { return n[0] + n[1]; }
    uint32_t Left() const { return Total() - done; }
};

// Where in the ring the next byte of the regions lies.
int32_t RingOffsetAfter(const SoundData* s, int32_t start, const Regions& r) {
    // The sum is taken in 64 bits so start plus done cannot overflow before the modulo. Example:
    // bufferBytes 1000, start 900, done 150 gives 50.
    return int32_t((int64_t(start) + r.done) % s->bufferBytes);
}

// Copies PCM from the converter into the regions after what is written; the bytes delivered.
uint32_t FillStreamFromSource(Regions& r, SoundConvert* convert, uint32_t bytes) {
    uint32_t delivered = 0;
    while (delivered < bytes && r.done < r.Total()) {
        // Picks the part that the next byte falls in. Example: n = {100, 200} and done 130 gives k
        // = 1 and at = 30.
        const int k = r.done < r.n[0] ? 0 : 1;
        const uint32_t at = k == 0 ? r.done : r.done - r.n[0];
        const uint32_t room = std::min(r.n[k] - at, bytes - delivered);
        const int32_t got = ReadSoundConvert(convert, r.p[k] + at, int32_t(room));
        // Zero or a negative count means the converter has nothing more, so the caller must
        // advance the source.
        if (got <= 0) break;
        r.done += uint32_t(got);
        delivered += uint32_t(got);
        // A short read ends the copy early, so the caller sees fewer bytes than it asked for and
        // can move to the next pass or source.
        if (uint32_t(got) < room) break;
    }
    return delivered;
}

// Silence over the rest of the regions.
void SilenceRest(int32_t handle, Regions& r) {
    const uint32_t left = r.Left();
    // Silence starts right after the written bytes. While part 0 is not full, the rest of part 0
    // and all of part 1 are silenced; otherwise only the tail of part 1.
    if (r.done < r.n[0]) {
        FillSoundSilence(handle, r.p[0] + r.done, r.n[0] - r.done, r.p[1], r.n[1], left);
    } else {
        FillSoundSilence(handle, r.p[1] + (r.done - r.n[0]), r.Total() - r.done, nullptr, 0, left);
    }
    // Marking the regions full stops every fill loop that tests Left().
    r.done = r.Total();
}

void ResetPosition(SoundData* s) {
    // Rewinds to the top of the first source. Clearing prepared lets the next PrepareStreamSound
    // run again.
    s->sourceReadPosition = 0;
    s->playedBytes = 0;
    s->loopWrapped = 0;
    s->loopCounter = 0;
    s->currentSource = 0;
    s->prepared = 0;
}

// When the current source has no more data: the next pass, the next source, or the end.
// -1 when the data are over (the rest of the regions then holds silence).
int AdvanceStreamSource(int32_t handle, SoundData* s, int32_t writeStart, Regions& r) {
    // loopCounter counts the finished passes over the current source.
    s->loopCounter += 1;
    SoundSourceRecord* src = &s->sources[s->currentSource];
    // loopCount 255 repeats the source without end. Otherwise a source plays loopCount + 1 passes.
    // Example with loopCount 1: after pass one the counter is 1 and 1 < 1 fails, so it repeats;
    // after pass two the counter is 2, so the next source follows.
    if (src->loopCount != 255 && src->loopCount < s->loopCounter) {
        s->currentSource += 1;
        s->loopCounter = 0;
        if (s->currentSource >= s->sourceCount) {
            s->finished = 1;
            // For a non-loop play, the ring offset where the data stop becomes endPosition. The
            // rest of this refill is silenced, and RefillStreamSound then stops the buffer once
            // the cursor passes that offset.
            if (s->playType != kPlayTypeLoop) {
                s->ending = 1;
                s->endPosition = RingOffsetAfter(s, writeStart, r);
                SilenceRest(handle, r);
                return -1;
            }
            // For a loop play, the first source starts again. loopWrapPosition marks the offset
            // where the new round begins, so that UpdateStreamPlayPosition can restart playedBytes
            // there.
            s->loopWrapped = 1;
            s->currentSource = 0;
            s->loopWrapPosition = RingOffsetAfter(s, writeStart, r);
        }
        src = &s->sources[s->currentSource];
    }
    const int32_t block = s->format.blockAlign;
    // A fresh source (counter 0) reads from its start, and a repeat pass reads from loopStart.
    // loopStart is counted in blocks and converted to bytes here, then back to blocks for the
    // seek.
    s->sourceReadPosition = s->loopCounter == 0 ? 0 : block * src->loopStart;
    SeekSoundConvert(&src->convert, s->sourceReadPosition / block);
    return 0;
}

// P within the filled span from V to W, the ring's wrap taken into account.
bool InSpan(int32_t v, int32_t w, int32_t p) {
    // Example with v 900 and w 100 (wrapped span): p 950 and p 50 are inside, p 500 is outside.
    if (v <= w) return v <= p && p <= w;
    return p >= v || p <= w;
}

// Whether the end position lies in the stretch the cursor travelled from q to p (an end position
// of 0 counts as the buffer's size, so an end at the wrap is seen too).
bool PassedEnd(int32_t q, int32_t p, int32_t end, int32_t size) {
    // Example: size 1000, q 900, p 100 and end 0. The end is treated as 1000, which is above q, so
    // it counts as passed.
    const int32_t e = end == 0 ? size : end;
    // An unmoved cursor has travelled no stretch at all.
    if (p == q) return false;
    if (p > q) return q < e && e <= p;
    return e > q || e <= p;
}

// Locks amount bytes at offset, runs fill on the regions, unlocks. -1 when the lock fails.
template <class Fill> int WithRegions(SoundBuffer* buffer, int32_t offset, uint32_t amount, Fill fill) {
    Regions r{};
    void *p1 = nullptr, *p2 = nullptr;
    if (LockSoundBuffer(buffer, uint32_t(offset), amount, &p1, &r.n[0], &p2, &r.n[1]) != 0) return -1;
    r.p[0] = static_cast<uint8_t*>(p1);
    r.p[1] = static_cast<uint8_t*>(p2);
    // With no second part, n[1] is zeroed so Total() counts only the first part.
    if (!p2) r.n[1] = 0;
    fill(r);
    UnlockSoundBuffer(buffer, p1, r.n[0], p2, r.n[1]);
    return 0;
}

void AdvanceWrite(SoundData* s, uint32_t amount, int32_t a) {
    // writePosition moves forward modulo the ring, in 64 bits. safePosition trails it by 4 seconds
    // of bytes (a is bytes per second). Example: with a ring of 6a and write at a, safe becomes a
    // − 4a + 6a = 3a. The span 3a..a is where RefillStreamSound expects to find the play cursor.
    s->writePosition = int32_t((int64_t(s->writePosition) + amount) % s->bufferBytes);
    s->safePosition = s->writePosition - 4 * a;
    if (s->safePosition < 0) s->safePosition += s->bufferBytes;
}

SoundData* GetStream(int32_t handle) {
    SoundData* s = GetSoundData(handle);
    // Only sound data flagged as a stream pass. For any other handle, every stream function gets
    // null and returns -1.
    return s && s->streamFlag ? s : nullptr;
}

// A source's stream over a memory block that the source owns.
int OpenOwnedSource(SoundSourceRecord* src, void* image, int32_t size) {
    // The image is recorded so that ReleaseSource frees it together with the stream over it.
    src->image = image;
    src->imageSize = size;
    src->stream = {*GetMemoryStreamFunctions(), OpenMemoryStream(image, size_t(size))};
    return src->stream.handle ? 0 : -1;
}

void ReleaseSource(SoundSourceRecord* src, bool owned) {
    // The stream is closed only when the source owns it; a caller's stream stays open. The image
    // is freed in either case, and the record is zeroed for reuse.
    TerminateSoundConvert(&src->convert);
    if (owned && src->stream.handle) src->stream.functions.close(src->stream.handle);
    SV_FREE(src->image);
    std::memset(static_cast<void*>(src), 0, sizeof *src);
}

} // namespace

SoundBuffer* GetStreamPlayBuffer(int32_t handle, int32_t takeOver) {
    (void)takeOver; // every stream plays through its own buffer here
    SoundData* s = GetStream(handle);
    return s ? &s->buffers[0] : nullptr;
}

int AddSreamSound(const StreamData* stream, int32_t loopCount, int32_t handle, int32_t kind,
                  int32_t* ownedOut, int32_t linkedHandle) {
    (void)linkedHandle;
    SoundData* s = GetSoundData(handle);
    if (!s || !stream) return -1;
    // The checks apply only once a source exists, so any sound handle can take a first source.
    if (s->sourceCount > 0) {
        if (!s->streamFlag) {
            return LogWrite(
                SJ("ストリーム風サウンドではないサウンドデータが渡されました in AddSreamSound\n"));
        }
        if (CheckStreamSoundPlaying(handle) == 1) {
            return LogWrite(SJ("既に再生中のストリームサウンドデータにデータを追加しようとしました\n"));
        }
        if (s->sourceCount >= kStreamSourceMax)
            return LogWrite(SJ("ストリーム風サウンドの制御データ領域がいっぱいです\n"));
    }
    const int index = s->sourceCount;
    SoundSourceRecord* src = &s->sources[index];
    std::memset(static_cast<void*>(src), 0, sizeof *src);
    src->kind = kind;
    // The input is rewound so that reading and conversion start from its first byte.
    stream->functions.seek(stream->handle, 0, kFileSeekSet);
    bool owned = kind != kStreamSourceCaller;
    if (ownedOut) *ownedOut = owned ? 1 : 0;
    // A caller-kind source reads the caller's stream itself and owns nothing.
    if (kind == kStreamSourceCaller) {
        src->stream = *stream;
    } else {
        void* data = nullptr;
        int32_t size = 0;
        if (ReadStreamToMemory(stream, &data, &size) != 0)
            return LogWrite(SJ("音声データの読み込みに失敗しました"));
        // The whole sound is decoded to PCM at this point, and the PCM is wrapped back into a WAV
        // image. The source then reads from that image in memory.
        if (kind == kStreamSourceWhole) {
            // Converted whole now and kept as a WAV image of the PCM.
            StreamData whole{*GetMemoryStreamFunctions(), OpenMemoryStream(data, size_t(size))};
            SoundConvert c{};
            WaveFormatEx f{};
            void* pcm = nullptr;
            int32_t pcmSize = 0;
            int ok = whole.handle && SetupSoundConvert(&c, &whole) == 0 &&
                     ConvertSoundToMemory(&c, &f, &pcm, &pcmSize) == 0;
            // The converter, the memory stream and the raw data are released whether the
            // conversion succeeded or not.
            TerminateSoundConvert(&c);
            if (whole.handle) CloseMemoryStream(whole.handle);
            SV_FREE(data);
            data = nullptr;
            uint8_t format[kWaveFormatExSize];
            codec::WriteWaveFormat(f, format);
            if (ok) ok = BuildWaveFileImage(&data, &size, format, kWaveFormatExSize, pcm, pcmSize) == 0;
            SV_FREE(pcm);
            if (!ok) return LogWrite(SJ("音声データの変換に失敗しました"));
        }
        // On failure, ReleaseSource(src, true) frees the data that was read.
        if (OpenOwnedSource(src, data, size) != 0) {
            ReleaseSource(src, true);
            return LogWrite(SJ("音声データのオープンに失敗しました"));
        }
    }
    if (SetupSoundConvert(&src->convert, &src->stream) != 0) {
        ReleaseSource(src, owned);
        return LogWrite(SJ("音声データのオープンに失敗しました"));
    }
    // The first source sets the stream's output format and creates its play buffer, and also
    // resets the link fields. If buffer creation fails, the source is released and sourceCount
    // stays 0.
    if (index == 0) {
        s->format = src->convert.outputFormat;
        if (CreateSoundHandleBuffers(&s->format, 0, 1, 1, handle) != 0) {
            ReleaseSource(src, owned);
            return -1;
        }
        s->linkedHandle = -1;
        s->linkCount = 0;
        s->bufferOwner = -1;
        s->deferredDelete = 0;
    } else {
        // Each later source must serialize to the same format bytes as the first one, because all
        // sources play through one buffer.
        uint8_t a[kWaveFormatExSize], b[kWaveFormatExSize];
        codec::WriteWaveFormat(s->format, a);
        codec::WriteWaveFormat(src->convert.outputFormat, b);
        if (std::memcmp(a, b, kWaveFormatExSize) != 0) {
            ReleaseSource(src, owned);
            return LogWrite(SJ("フォーマットの違う音声データは同時に使うことは出来ません"));
        }
    }
    // loopCount is kept in 8 bits, where 255 means endless (see AdvanceStreamSource).
    src->loopCount = uint8_t(loopCount);
    s->sourceStreamOwned[index] = owned ? 1 : 0;
    s->sourceCount += 1;
    int64_t total = 0;
    for (int i = 0; i < s->sourceCount; ++i) {
        // totalSamples is recomputed over all sources as their output sizes in blocks, with loops
        // not counted, and capped at the int32 maximum. Example with blockAlign 4: 441000 and
        // 176400 bytes give 110250 + 44100 = 154350.
        total += GetSoundConvertDestSize(&s->sources[i].convert) / std::max<int32_t>(s->format.blockAlign, 1);
    }
    s->totalSamples = int32_t(std::min<int64_t>(total, 0x7FFFFFFF));
    return 0;
}

int AddStreamSoundFromWaveFile(const char* path, int32_t loopCount, int32_t handle, int32_t kind,
                               int32_t linkedHandle) {
    // A null path skips the open and takes the failure branch, which logs an empty name.
    FileHandle file = path ? FileOpen(path, 0, 1, 0) : 0;
    if (file == 0) {
        if (path) SayUnreadableFile(path, OpenFailureReason(path));
        return LogWrite(
            FormatText(SJ("右記のＷＡＶファイルのロードに失敗しました：%s \n"), path ? path : "").c_str());
    }
    StreamData stream{*GetFileStreamFunctions(), file};
    int32_t owned = 0;
    if (AddSreamSound(&stream, loopCount, handle, kind, &owned, linkedHandle) != 0) {
        // The file is closed here because a failed add leaves no source holding it.
        FileClose(file);
        SayUnreadableFile(path, kNotASound);
        return LogWrite(
            FormatText(SJ("右記のＷＡＶファイルのセットアップに失敗しました：%s \n"), path).c_str());
    }
    // A source that copied the file no longer needs it; one that reads it keeps it open.
    if (owned)
        FileClose(file);
    else if (SoundData* s = GetSoundData(handle))
        s->sourceStreamOwned[s->sourceCount - 1] = 1;
    return 0;
}

int AddStreamSoundFromWaveImage(const void* image, int32_t size, int32_t loopCount, int32_t handle,
                                int32_t kind, int32_t linkedHandle) {
    // The memory stream made here is closed right after the add, so a caller-kind source would be
    // left reading a closed stream. It is forced to copy the image instead.
    if (kind == kStreamSourceCaller) kind = kStreamSourceMemory;
    // A negative size is treated as 0.
    StreamData stream{*GetMemoryStreamFunctions(), OpenMemoryStream(image, size_t(std::max(size, 0)))};
    if (stream.handle == 0)
        return LogWrite(SJ("ＷＡＶファイルのストリームイメージハンドルの作成に失敗しました \n"));
    int32_t owned = 0;
    const int result = AddSreamSound(&stream, loopCount, handle, kind, &owned, linkedHandle);
    CloseMemoryStream(stream.handle);
    if (result != 0) return LogWrite(SJ("ＷＡＶファイルのストリームイメージのセットアップに失敗しました \n"));
    return 0;
}

int PrepareStreamSound(int32_t handle) {
    SoundData* s = GetStream(handle);
    // Refused for non-streams, for a stream still prepared from an earlier play (so a resume keeps
    // its buffer and positions), and while playing.
    if (!s || s->prepared || CheckStreamSoundPlaying(handle) == 1) return -1;
    SoundBuffer* buffer = GetStreamPlayBuffer(handle, 0);
    SetSoundBufferPosition(buffer, 0);
    // previousCursor matters for UpdateStreamPlayPosition, which would otherwise count a false
    // wrap.
    s->previousCursor = 0; // the cursor starts again at 0: no false wrap in the played bytes
    SoundSourceRecord* src = &s->sources[s->currentSource];
    // The converter goes to the byte position reached on the current source, in whole blocks.
    SeekSoundConvert(&src->convert, s->sourceReadPosition / std::max<int32_t>(s->format.blockAlign, 1));
    // Together with safePosition -1, this sentinel makes the coming refill write its first 4
    // seconds from offset 0.
    s->writePosition = kNothingWritten;
    s->safePosition = -1;
    s->ending = 0;
    s->prepared = 1;
    RefillStreamSound(handle);
    return 0;
}

int RefillStreamSound(int32_t handle) {
    SoundData* s = GetStream(handle);
    if (!s || !s->prepared || s->sourceCount == 0) return -1;
    SoundBuffer* buffer = GetStreamPlayBuffer(handle, 0);
    const int32_t a = int32_t(s->format.avgBytesPerSec);
    const int32_t b = std::max<int32_t>(s->format.blockAlign, 1);
    // The old cursor is taken before UpdateStreamPlayPosition replaces it, so PassedEnd sees the
    // whole stretch played since the previous refill.
    const int32_t q = s->previousCursor;
    UpdateStreamPlayPosition(handle, -1);
    uint32_t status = 0;
    if (GetSoundBufferStatus(buffer, &status) != 0) return -1;
    const bool playing = (status & 1) != 0;
    uint32_t cursor = 0;
    GetSoundBufferPosition(buffer, &cursor);
    const int32_t p = int32_t(cursor);
    // An eighth of a second, rounded down to whole blocks. Example: a 176400 and b 4 give 22050,
    // rounded down to 22048.
    const uint32_t eighth = uint32_t(a / 8 / b * b);

    if (s->ending) {
        // Once the cursor has passed the last data byte, the buffer is stopped and the end state
        // is cleared.
        if (PassedEnd(q, p, s->endPosition, s->bufferBytes)) {
            StopSoundBuffer(buffer);
            s->ending = 0;
            return 0;
        }
        // Until the end is passed, one eighth of silence is written ahead each time, so the cursor
        // never reaches old ring data. A cursor outside the safe-to-write span returns -1 with
        // nothing written.
        if (!InSpan(s->safePosition, s->writePosition, p)) return -1;
        WithRegions(buffer, s->writePosition, eighth, [&](Regions& r) { SilenceRest(handle, r); });
        AdvanceWrite(s, eighth, a);
        return 0;
    }

    const bool first = s->writePosition == kNothingWritten;
    uint32_t amount;
    if (first) {
        // The first fill is 4 seconds of whole blocks, written from offset 0.
        amount = uint32_t(4 * a / b * b);
    } else {
        // A stopped or paused buffer is not topped up.
        if (!playing) return 0;
        if (!InSpan(s->safePosition, s->writePosition, p)) return -1;
        // d is the number of bytes written ahead of the cursor, wrap included. The refill tops
        // this up to 384/128 s, which is 3 s, or writes an eighth when already that far ahead.
        // Example: a 176400 and d 176400 give ahead 128 and amount 352800.
        int64_t d = s->writePosition - p;
        if (d < 0) d += s->bufferBytes;
        const int64_t ahead = d * 128 / a; // in 1/128 s
        amount = ahead < 384 ? uint32_t((384 - ahead) * a / 128 / b * b) : eighth;
    }
    if (amount == 0) return 0;
    const int32_t start = first ? 0 : s->writePosition;
    WithRegions(buffer, start, amount, [&](Regions& r) {
        int idle = 0;
        // The fill runs until the regions are full or the data have ended.
        while (r.Left() > 0 && !s->ending) {
            SoundSourceRecord* src = &s->sources[s->currentSource];
            const uint32_t got = FillStreamFromSource(r, &src->convert, r.Left());
            // sourceReadPosition counts the bytes read from the current source, so a later prepare
            // can seek back to the same point.
            s->sourceReadPosition += int32_t(got);
            if (got > 0) {
                idle = 0;
                continue;
            }
            // Two passes in a row that give nothing (a source that has nothing to give): the
            // rest of this refill is silence rather than an endless loop.
            if (++idle > 2) {
                SilenceRest(handle, r);
                break;
            }
            // Positions in AdvanceStreamSource are computed from start plus the bytes already
            // written in these regions.
            if (AdvanceStreamSource(handle, s, start, r) != 0) break;
        }
    });
    if (first) {
        // After the first fill, the span taken as safe is 0..4a.
        s->safePosition = 0;
        s->writePosition = 4 * a;
    } else {
        AdvanceWrite(s, amount, a);
    }
    return 0;
}

int PlayStreamSound(int32_t handle, int32_t playType, int32_t fromTop) {
    SoundData* s = GetStream(handle);
    if (!s) return -1;
    SoundBuffer* buffer = GetStreamPlayBuffer(handle, 1);
    const int playing = CheckStreamSoundPlaying(handle);
    // Without fromTop, a stream that is already playing is left as it is.
    if (fromTop == 0 && playing == 1) return 0;
    StopStreamSound(handle);
    // A finished stream whose play type changes in bit 2 goes back to the top.
    if (((playType ^ s->playType) & 2) && s->finished) ResetPosition(s);
    // A stream that has played to its end by itself starts again from the top.
    const bool ended = s->finished && !s->ending && s->playType != kPlayTypeLoop;
    if (fromTop == 1 || ended) {
        s->finished = 0;
        // The reset is skipped when nothing has been played or written since the last one.
        if (s->playedBytes != 0 || s->writePosition != kNothingWritten) ResetPosition(s);
    }
    s->playType = playType;
    // The return value is ignored. A stream still prepared from before keeps its buffer contents
    // and positions, so it resumes where it stopped.
    PrepareStreamSound(handle);
    if (PlaySoundBuffer(buffer, 1) != 0) return -1;
    s->startTime = sys::MilliTime();
    // The wait mode blocks here, pumping messages each millisecond, until the stream stops or the
    // pump reports nonzero.
    if (playType == kPlayTypeWait) {
        while (ProcessMessageUnlocked() == 0 && CheckStreamSoundPlaying(handle) == 1)
            sys::Sleep(1);
    }
    return 0;
}

int StopStreamSound(int32_t handle) {
    SoundData* s = GetStream(handle);
    if (!s) return -1;
    // Played bytes are brought up to date before the stop, so they include everything heard.
    // prepared stays set, so the next play resumes.
    UpdateStreamPlayPosition(handle, -1);
    uint32_t status = 0;
    SoundBuffer* buffer = GetStreamPlayBuffer(handle, 0);
    if (GetSoundBufferStatus(buffer, &status) != 0) return -1;
    if (status & 1) StopSoundBuffer(buffer);
    return 0;
}

int CheckStreamSoundPlaying(int32_t handle) {
    SoundData* s = GetStream(handle);
    if (!s) return -1;
    uint32_t status = 0;
    // A status failure is reported as not playing (0) rather than -1.
    if (GetSoundBufferStatus(GetStreamPlayBuffer(handle, 0), &status) != 0) return 0;
    return (status & 1) ? 1 : 0;
}

int UpdateStreamPlayPosition(int32_t handle, int32_t cursor) {
    SoundData* s = GetStream(handle);
    if (!s) return -1;
    int32_t p = cursor;
    // A cursor of -1 means the cursor is read from the buffer.
    if (p == -1) {
        uint32_t c = 0;
        if (GetSoundBufferPosition(GetStreamPlayBuffer(handle, 0), &c) != 0) return -1;
        p = int32_t(c);
    }
    const int32_t q = s->previousCursor;
    if (p == q) return 0;
    const int32_t size = s->bufferBytes;
    bool counted = false;
    // After a loop wrap, once the cursor crosses loopWrapPosition, playedBytes restarts from that
    // offset. Three cases are handled: a forward move over l, a wrapped move with l after q, and a
    // wrapped move with l before p. Example: size 1000, q 900, p 100 and l 950 give 1000 − 950 +
    // 100 = 150.
    if (s->loopWrapped) {
        const int32_t l = s->loopWrapPosition;
        if (q < p && q < l && l <= p) {
            s->playedBytes = p - l;
            counted = true;
        } else if (p <= q && l > q) {
            s->playedBytes = size - l + p;
            counted = true;
        } else if (p <= q && l < p) {
            s->playedBytes = p - l;
            counted = true;
        }
        if (counted) s->loopWrapped = 0;
    }
    // Otherwise the distance moved is added, wrap included. Example: q 900, p 100 and size 1000
    // add 200.
    if (!counted) s->playedBytes += p > q ? p - q : size - q + p;
    s->previousCursor = p;
    return 0;
}

int ProcessStreamSounds() {
    if (!SoundSystemIsUp()) return 0;
    // Walks the nodes between the list's head and tail. Each node's data is a stream handle to
    // refill, and a failed refill does not stop the walk.
    for (LinkListNode* n = StreamSoundListHead()->next; n && n != StreamSoundListTail(); n = n->next) {
        RefillStreamSound(int32_t(n->data));
    }
    return 0;
}

void RegisterSoundLibrarySeam() {
    LibrarySeam& seam = GetLibrarySeam();
    seam.InitializeDirectSound = InitializeDirectSound;
    seam.TerminateDirectSound = TerminateDirectSound;
    seam.StopMusic = StopMusic;
    seam.ProcessStreamSounds = ProcessStreamSounds;
    // Adapts the void function to the seam's int-returning slot.
    seam.RefreshMusicPlayFlags = [] {
        RefreshMusicPlayFlags();
        return 0;
    };
}
