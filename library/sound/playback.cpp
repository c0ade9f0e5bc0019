// Loading sounds whole into one to ten buffers, playing them in rotation, stopping, volume,
// frequency, and the loop point that turns a sound into a stream sound under the same handle.
#include "library/sound/playback.h"

#include <cmath>
#include <cstring>

#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/core/message.h"
#include "library/core/report.h"
#include "library/core/text.h"
#include "library/sound/system.h"
#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"

namespace {

// Waits while the sound plays, the message pump going on.
void WaitWhilePlaying(int32_t handle) {
    // The wait ends as soon as the pump returns nonzero or the handle stops reporting 1, so a
    // deleted handle (-1) also ends it. Each pass sleeps 1 ms.
    while (ProcessMessageUnlocked() == 0 && CheckSoundHandlePlaying(handle) == 1)
        sys::Sleep(1);
}

// Calls fn on every buffer of a sound (the stream sound's one buffer included).
template <class Fn> void ForEachBuffer(SoundData* s, Fn fn) {
    // A stream sound holds only buffers[0], so its bufferCount is not consulted. The
    // kSoundBufferMax bound keeps the loop inside the array.
    const int32_t count = s->streamFlag ? 1 : s->bufferCount;
    for (int32_t i = 0; i < count && i < kSoundBufferMax; ++i)
        fn(&s->buffers[i]);
}

} // namespace

// Reads the file whole and converts it through LoadSoundAsPcm, with the buffer count capped at
// kSoundBufferMax. Each failure is told to the user and logged, and the function returns what
// LogWrite returns.
int32_t LoadSoundFileUnlocked(const char* path, int32_t bufferCount, int32_t linkedHandle) {
    (void)linkedHandle; // the linked handle is not used when sounds are converted whole
    if (!SoundSystemIsUp() || !path) return -1;
    void* image = nullptr;
    int32_t size = 0;
    if (LoadFileToMemory(path, &image, &size) != 0) {
        SayUnreadableFile(path, OpenFailureReason(path));
        return LogWrite(FormatText(SJ("右記の音声ファイルのロードに失敗しました_1：%s"), path).c_str());
    }
    // Capping here means asking for 12 buffers from a file gives 10, whereas LoadSoundAsPcm itself
    // returns -1 for 12.
    const int32_t handle =
        LoadSoundAsPcm(image, size, bufferCount > kSoundBufferMax ? kSoundBufferMax : bufferCount, -1);
    // LoadSoundAsPcm has closed its memory stream over the image on every path, so the image can
    // be freed whatever the result.
    SV_FREE(image);
    if (handle == -1) {
        SayUnreadableFile(path, kNotASound);
        return LogWrite(FormatText(SJ("右記の音声ファイルのロードに失敗しました_2：%s"), path).c_str());
    }
    return handle;
}

// Takes a handle first, converts the image through a memory stream into one PCM block, creates the
// buffers, then copies the block into each buffer. The handle keeps the block for later loop
// points. The do/while(false) lets every failure break to one cleanup.
int32_t LoadSoundAsPcm(const void* image, int32_t size, int32_t bufferCount, int32_t linkedHandle) {
    (void)linkedHandle;
    if (bufferCount > kSoundBufferMax) return -1;
    if (bufferCount < 0) bufferCount = 0; // plays of a sound without buffers fail
    const int32_t handle = AddSoundData(-1);
    if (handle == -1) return -1;
    StreamData stream{*GetMemoryStreamFunctions(), OpenMemoryStream(image, size_t(size))};
    SoundConvert convert{};
    WaveFormatEx format{};
    void* pcm = nullptr;
    int32_t pcmSize = 0;
    bool ok = false;
    SoundData* s = GetSoundData(handle);
    do {
        // A stream.handle of 0 means the memory stream over the image could not be opened.
        if (stream.handle == 0 || SetupSoundConvert(&convert, &stream) != 0) {
            LogWrite(SJ("音声ファイルのＰＣＭへの変換に失敗しました"));
            break;
        }
        // An empty sound is refused here, before any buffer is asked for.
        if (ConvertSoundToMemory(&convert, &format, &pcm, &pcmSize) != 0) {
            LogWrite(SJ("音声ファイルを格納するメモリ領域の確保に失敗しました"));
            break;
        }
        TerminateSoundConvert(&convert);
        CloseMemoryStream(stream.handle);
        stream.handle = 0;
        // CreateSoundHandleBuffers returns -1 only for a bad handle and ends the library when the
        // first buffer cannot be made. With bufferCount 0 it makes no buffer and the copy loop
        // below does nothing.
        if (CreateSoundHandleBuffers(&format, pcmSize, 0, bufferCount, handle) != 0) break;
        s->format = format;
        s->pcm = pcm;
        s->pcmSize = pcmSize;
        pcm = nullptr; // the handle owns it now
        ok = true;
        // Each buffer is locked over the whole PCM size from offset 0. The lock may split it into
        // two regions, and p2 receives the bytes after the first n1. The first failing lock or
        // unlock stops the loop.
        for (int32_t i = 0; i < s->bufferCount && ok; ++i) {
            void *p1 = nullptr, *p2 = nullptr;
            uint32_t n1 = 0, n2 = 0;
            if (LockSoundBuffer(&s->buffers[i], 0, uint32_t(pcmSize), &p1, &n1, &p2, &n2) != 0) {
                LogWrite(SJ("サウンドデータの転送に失敗しました_1"));
                ok = false;
                break;
            }
            std::memcpy(p1, s->pcm, n1);
            if (p2 && n2) std::memcpy(p2, static_cast<uint8_t*>(s->pcm) + n1, n2);
            if (UnlockSoundBuffer(&s->buffers[i], p1, n1, p2, n2) != 0) {
                LogWrite(SJ("サウンドデータの転送に失敗しました_2"));
                ok = false;
            }
        }
    } while (false);
    // On failure, deleting the handle frees s->pcm if the handle already took it. The local pcm is
    // non-null only when the handle never did.
    if (ok) return handle;
    // Each resource is released once: the stream handle is cleared when it is closed.
    DeleteSoundHandle(handle);
    SV_FREE(pcm);
    if (stream.handle) CloseMemoryStream(stream.handle);
    TerminateSoundConvert(&convert);
    return -1;
}

// Plays rotate through the buffers so that repeated plays can overlap. The previous buffer's
// position is read before moving on, so a play with fromTop 0 continues from it.
int PlaySoundHandleUnlocked(int32_t handle, int32_t playType, int32_t fromTop) {
    SoundData* s = GetSoundData(handle);
    if (!s) return -1;
    if (s->streamFlag) return PlayStreamSound(handle, playType, fromTop);
    // Without buffers nothing plays, and the rotation index never leaves the buffers.
    if (s->bufferCount <= 0) return -1;
    // Example: with 3 buffers and nextBuffer 2, buffer 2's position is read, b wraps to 0, and
    // buffer 0 plays from that position (or from 0 when fromTop is 1).
    int32_t b = s->nextBuffer;
    uint32_t position = 0;
    if (b >= 0 && b < s->bufferCount && s->buffers[b].valid)
        GetSoundBufferPosition(&s->buffers[b], &position);
    // An index that is negative or past the current count restarts the rotation at 0.
    b = (b + 1 >= s->bufferCount || b < 0) ? 0 : b + 1;
    s->nextBuffer = b;
    SoundBuffer* buffer = &s->buffers[b];
    uint32_t status = 0;
    if (GetSoundBufferStatus(buffer, &status) != 0) return -1;
    // Status bit 1 means playing. A buffer already playing is left alone when fromTop is 0;
    // otherwise it is stopped and restarted.
    if (status & 1) {
        if (fromTop == 0) return 0;
        StopSoundBuffer(buffer);
    }
    SetSoundBufferPosition(buffer, fromTop == 1 ? 0 : position);
    // Only kPlayTypeLoop loops; kPlayTypeWait plays once and then blocks in the pump loop.
    if (PlaySoundBuffer(buffer, playType == kPlayTypeLoop) != 0) return -1;
    s->startTime = sys::MilliTime();
    if (playType == kPlayTypeWait) WaitWhilePlaying(handle);
    return 0;
}

int StopSoundHandleUnlocked(int32_t handle) {
    SoundData* s = GetSoundData(handle);
    if (!s) return -1;
    if (s->streamFlag) return StopStreamSound(handle);
    // The first status that cannot be read returns -1 at once, leaving the buffers after it
    // untouched.
    for (int32_t i = 0; i < s->bufferCount && i < kSoundBufferMax; ++i) {
        uint32_t status = 0;
        if (GetSoundBufferStatus(&s->buffers[i], &status) != 0) return -1;
        if (status & 1) StopSoundBuffer(&s->buffers[i]);
    }
    return 0;
}

int CheckSoundHandlePlaying(int32_t handle) {
    SoundData* s = GetSoundData(handle);
    if (!s) return -1;
    if (s->streamFlag) return CheckStreamSoundPlaying(handle);
    // One playing buffer is enough to count the sound as playing; a buffer whose status cannot be
    // read counts as not playing.
    for (int32_t i = 0; i < s->bufferCount && i < kSoundBufferMax; ++i) {
        uint32_t status = 0;
        if (GetSoundBufferStatus(&s->buffers[i], &status) == 0 && (status & 1)) return 1;
    }
    return 0;
}

// Maps 0..255 logarithmically as 1000·log10(v/255), truncated toward zero. 255 gives 0, 128 gives
// -299 and 1 gives -2406. Values of 0 or below give -10000, and 256 or more is treated as 255.
int32_t SoundVolumeToHundredthsDb(int32_t volume) {
    if (volume >= 256) volume = 255;
    if (volume <= 0) return -10000;
    const int32_t v = int32_t(1000.0 * std::log10(double(volume) / 255.0));
    return v < -10000 ? -10000 : v;
}

int SetSoundHandleVolumeUnlocked(int32_t volume, int32_t handle) {
    SoundData* s = GetSoundData(handle);
    if (!s) return -1;
    const int32_t db = SoundVolumeToHundredthsDb(volume);
    ForEachBuffer(s, [db](SoundBuffer* b) { SetSoundBufferVolume(b, db); });
    return 0;
}

int SetSoundHandleFrequencyUnlocked(int32_t frequency, int32_t handle) {
    SoundData* s = GetSoundData(handle);
    if (!s) return -1;
    // -1 is passed to the buffers as 0; any other value is cast unchanged.
    const uint32_t hz = frequency == -1 ? 0 : uint32_t(frequency);
    ForEachBuffer(s, [hz](SoundBuffer* b) { SetSoundBufferFrequency(b, hz); });
    return 0;
}

// A non-stream sound is rebuilt as a stream sound under the same handle. Its PCM is wrapped back
// into a WAV image, the old record is deleted, the handle is re-added, and the image becomes a
// single whole-converted source. The loop point is then set on source 0.
int SetSoundLoopPositionUnlocked(int32_t loopStart, int32_t handle) {
    const int32_t length = GetSoundSampleLength(handle);
    // A negative start would play the file's header as sound.
    if (length < 0 || loopStart < 0 || loopStart >= length) return -1;
    SoundData* s = GetSoundData(handle);
    if (!s->streamFlag) {
        uint8_t format[kWaveFormatExSize];
        codec::WriteWaveFormat(s->format, format);
        void* image = nullptr;
        int32_t imageSize = 0;
        if (BuildWaveFileImage(&image, &imageSize, format, kWaveFormatExSize, s->pcm, s->pcmSize) != 0) {
            return LogWrite(SJ("ストリームサウンドハンドルの作成に失敗しました\n"));
        }
        // The old record must be gone first, because AddSoundData refuses a handle whose slot is
        // still in use.
        StopSoundHandleUnlocked(handle);
        DeleteSoundHandle(handle);
        StreamData stream{*GetMemoryStreamFunctions(), OpenMemoryStream(image, size_t(imageSize))};
        int32_t owned = 0;
        const bool ok = stream.handle != 0 && AddSoundData(handle) == handle &&
                        AddSreamSound(&stream, 0, handle, kStreamSourceWhole, &owned, -1) == 0;
        // The stream and image are released here whether or not the stream sound was made.
        if (stream.handle) CloseMemoryStream(stream.handle);
        SV_FREE(image);
        if (!ok) {
            // The sound is lost either way; the handle must not name an empty record.
            DeleteSoundHandle(handle);
            return LogWrite(SJ("ストリームサウンドハンドルの作成に失敗しました\n"));
        }
        // s is fetched again because the record it pointed to was deleted and a new one added.
        s = GetSoundData(handle);
    }
    if (s->sourceCount >= 2) {
        return LogWrite(SJ("二つ以上の音声ファイルから作成されたサウンドハンドルにループポイントを指定する事"
                           "は出来ません\n"));
    }
    s->sources[0].loopStart = loopStart;
    // The loop start is stored in bytes as well. For example, blockAlign 4 (16-bit stereo) and
    // loopStart 44100 give 176400. A loopCount of 255 loops endlessly.
    s->sources[0].convert.SoundLoopLookAhead = s->format.blockAlign * loopStart;
    s->sources[0].loopCount = 255;
    return 0;
}
