// The sound handle table, buffer creation and deletion, and the buffer layer over platform/audio.
#include "library/sound/sounddata.h"

#include <algorithm>
#include <cstring>

#include "library/core/handle.h"
#include "library/core/init.h"
#include "library/core/log.h"
#include "library/core/memory.h"
#include "platform/audio/audio.h"
#include "platform/sys/codepage.h"

namespace {

// A function-local static, so the table is built on first use.
HandleTable<SoundData>& Table() {
    static HandleTable<SoundData> table(kHandleKindSound, kHandleLimitSound, HandleSlotChoice::UsedEnd);
    return table;
}

// GetSoundData checks this flag, so every lookup through it fails while the system is down.
// DeleteSoundHandle and buffer creation use the table directly.
bool g_soundUp = false;
// Sentinel nodes of the stream-sound list. InitStreamSoundList links them, and stream buffers are
// inserted after the head.
LinkListNode g_streamHead, g_streamTail;

// What a stream sound owns besides its record: the sources and the buffer.
void ReleaseStreamSound(SoundData* s) {
    // Unlinks the node, then for each source ends the converter and closes the stream only when
    // the library opened it. The fields are cleared and sourceCount is reset, so a second release
    // frees nothing again.
    RemoveLinkListNode(&s->streamNode);
    for (int i = 0; i < s->sourceCount && i < kStreamSourceMax; ++i) {
        SoundSourceRecord& src = s->sources[i];
        TerminateSoundConvert(&src.convert);
        if (s->sourceStreamOwned[i] && src.stream.handle) src.stream.functions.close(src.stream.handle);
        SV_FREE(src.image);
        src.image = nullptr;
        src.stream.handle = 0;
    }
    s->sourceCount = 0;
    // A stream sound has only buffers[0].
    ReleaseSoundBuffer(&s->buffers[0]);
}

} // namespace

AudioFormat ToAudioFormat(const WaveFormatEx& f) {
    AudioFormat a;
    a.formatTag = f.formatTag;
    a.channels = f.channels;
    a.samplesPerSec = f.samplesPerSec;
    a.avgBytesPerSec = f.avgBytesPerSec;
    a.blockAlign = f.blockAlign;
    a.bitsPerSample = f.bitsPerSample;
    return a;
}

bool SoundSystemIsUp() {
    return g_soundUp;
}
void SetSoundSystemUp(bool up) {
    g_soundUp = up;
}

LinkListNode* StreamSoundListHead() {
    return &g_streamHead;
}
LinkListNode* StreamSoundListTail() {
    return &g_streamTail;
}
void InitStreamSoundList() {
    InitLinkList(&g_streamHead, &g_streamTail);
}

int32_t AddSoundData(int32_t handle) {
    HandleTable<SoundData>& t = Table();
    // A handle whose slot is still in use is not taken again: that would overwrite a live sound.
    if (handle != -1 && handle >= 0 && HandleKindOf(handle) == kHandleKindSound &&
        HandleSlotOf(handle) < kHandleLimitSound && t.At(HandleSlotOf(handle)) != nullptr) {
        return -1;
    }
    return t.Add(handle, {SJ("サウンドの数が許容量を越えました\n"),
                          SJ("メモリ領域の確保に失敗しました in AddSoundData")});
}

SoundData* GetSoundData(int32_t handle) {
    if (!g_soundUp) return nullptr;
    return Table().Get(handle);
}

int32_t GetSoundSampleLength(int32_t handle) {
    SoundData* s = GetSoundData(handle);
    if (!s) return -1;
    if (s->streamFlag) return s->totalSamples;
    // Non-stream lengths come from the PCM size: for example, 176400 bytes at blockAlign 4 give
    // 44100 samples. A zero blockAlign gives 0 instead of dividing.
    return s->format.blockAlign ? s->pcmSize / s->format.blockAlign : 0;
}

namespace {

// Stops the sound and frees what the record owns.
void ReleaseSoundData(int32_t, SoundData* s) {
    // Non-stream sounds stop and release all ten slots; both calls refuse slots that are not
    // valid.
    if (s->streamFlag) {
        StopSoundBuffer(&s->buffers[0]);
        ReleaseStreamSound(s);
    } else {
        for (int i = 0; i < kSoundBufferMax; ++i) {
            StopSoundBuffer(&s->buffers[i]);
            ReleaseSoundBuffer(&s->buffers[i]);
        }
        SV_FREE(s->pcm);
        s->pcm = nullptr;
    }
}

} // namespace

int DeleteSoundHandle(int32_t handle) {
    // Goes to the table directly rather than through GetSoundData, so deletion also works while
    // the sound system is down.
    SoundData* s = Table().Get(handle);
    if (!s) return -1;
    ReleaseSoundData(handle, s);
    return Table().Delete(handle);
}

void DeleteAllSoundHandles() {
    Table().DeleteAll(ReleaseSoundData);
}

int32_t GetSoundHandleCount() {
    return Table().Count();
}
int32_t GetSoundHandleUsedEnd() {
    return Table().UsedEnd();
}

int CreateSoundHandleBuffers(const WaveFormatEx* format, int32_t bytes, int32_t streamFlag, int32_t count,
                             int32_t handle) {
    SoundData* s = Table().Get(handle);
    if (!s || !format) return -1;
    if (streamFlag) {
        // The ring holds six seconds of the format: for example, 176400 bytes/s give 1058400
        // bytes. A size of 0 or below, or one above 0x7FFFFFFF, is fatal just like a failed
        // creation.
        const int64_t ring = int64_t(format->avgBytesPerSec) * 6;
        if (ring <= 0 || ring > 0x7FFFFFFF ||
            CreateSoundBuffer(&s->buffers[0], format, uint32_t(ring), kStreamSoundBufferFlags) != 0) {
            FatalErrorExit(SJ("ストリーム風サウンドバッファの作成に失敗しました"));
        }
        s->bufferCount = 1;
        s->bufferBytes = int32_t(ring);
        s->streamFlag = 1;
        // The handle is both the key and the data of the list node.
        InsertLinkListNode(&g_streamHead, &s->streamNode, uint32_t(handle), uintptr_t(handle));
        return 0;
    }
    // 0 leaves the sound without buffers, which PlaySoundHandleUnlocked then refuses.
    count = std::clamp(count, 0, kSoundBufferMax);
    if (count == 0) {
        s->bufferCount = 0;
        s->streamFlag = 0;
        return 0;
    }
    // The converter refuses empty and unplayable sounds before this point, so a buffer that still
    // cannot be made means the device itself has failed: the library ends.
    if (bytes <= 0 ||
        (CreateSoundBuffer(&s->buffers[0], format, uint32_t(bytes), kSoundBufferFlags) != 0 &&
         CreateSoundBuffer(&s->buffers[0], format, uint32_t(bytes), kSoundBufferFlagsFallback) != 0)) {
        FatalErrorExit(SJ("DirectSoundBuffer の作成に失敗しました"));
    }
    int made = 1;
    // Stops at the first duplicate that fails, so bufferCount may be smaller than asked. For
    // example, 10 asked with buffers[4] failing gives 4.
    while (made < count && DuplicateSoundBuffer(&s->buffers[made], &s->buffers[0]) == 0)
        ++made;
    s->bufferCount = made;
    s->streamFlag = 0;
    return 0;
}

int CreateSoundBuffer(SoundBuffer* b, const WaveFormatEx* format, uint32_t bytes, uint32_t flags) {
    // A slot that is already valid is refused, so a live buffer is never overwritten.
    if (!b || b->valid || !format) return -1;
    AudioBuffer* a = AudioCreateBuffer(ToAudioFormat(*format), bytes, flags);
    if (!a) return -1;
    b->buffer = a;
    b->valid = 1;
    return 0;
}

int DuplicateSoundBuffer(SoundBuffer* b, SoundBuffer* source) {
    if (!b || b->valid || !source || !source->valid) return -1;
    AudioBuffer* a = AudioDuplicateBuffer(source->buffer);
    if (!a) return -1;
    b->buffer = a;
    b->valid = 1;
    return 0;
}

int ReleaseSoundBuffer(SoundBuffer* b) {
    if (!b || !b->valid) return -1;
    AudioReleaseBuffer(b->buffer);
    b->buffer = nullptr;
    // Clearing valid makes a second release, and any other operation on this slot, return -1.
    b->valid = 0;
    return 0;
}

int PlaySoundBuffer(SoundBuffer* b, int32_t loop) {
    if (!b || !b->valid) return -1;
    b->buffer->Play(loop != 0);
    return 0;
}

int StopSoundBuffer(SoundBuffer* b) {
    if (!b || !b->valid) return -1;
    return b->buffer->Stop();
}

int GetSoundBufferStatus(SoundBuffer* b, uint32_t* status) {
    if (!b || !b->valid) return -1;
    return b->buffer->GetStatus(status);
}

int LockSoundBuffer(SoundBuffer* b, uint32_t offset, uint32_t bytes, void** ptr1, uint32_t* bytes1,
                    void** ptr2, uint32_t* bytes2) {
    if (!b || !b->valid) return -1;
    return b->buffer->Lock(offset, bytes, ptr1, bytes1, ptr2, bytes2);
}

int UnlockSoundBuffer(SoundBuffer* b, void* ptr1, uint32_t bytes1, void* ptr2, uint32_t bytes2) {
    if (!b || !b->valid) return -1;
    return b->buffer->Unlock(ptr1, bytes1, ptr2, bytes2);
}

int SetSoundBufferFrequency(SoundBuffer* b, uint32_t hz) {
    if (!b || !b->valid) return -1;
    return b->buffer->SetFrequency(hz);
}

int SetSoundBufferVolume(SoundBuffer* b, int32_t v) {
    if (!b || !b->valid) return -1;
    return b->buffer->SetVolume(v);
}

int SetSoundBufferPosition(SoundBuffer* b, uint32_t byteOffset) {
    if (!b || !b->valid) return -1;
    return b->buffer->SetCurrentPosition(byteOffset);
}

int GetSoundBufferPosition(SoundBuffer* b, uint32_t* play) {
    if (!b || !b->valid) return -1;
    return b->buffer->GetCurrentPosition(play, nullptr);
}

int FillSoundSilence(int32_t handle, void* ptr1, uint32_t bytes1, void* ptr2, uint32_t bytes2,
                     uint32_t bytes) {
    // Goes through GetSoundData, so with the system down nothing is written and -1 is returned.
    SoundData* s = GetSoundData(handle);
    if (!s) return -1;
    // Unsigned 8-bit silence is 128; the regions bound the fill whatever was asked.
    const int value = s->format.bitsPerSample == 8 ? 128 : 0;
    const uint32_t first = ptr1 ? std::min(bytes, bytes1) : 0;
    if (first) std::memset(ptr1, value, first);
    // bytes - first cannot underflow because first is at most bytes. For example, bytes 1000,
    // bytes1 600 and bytes2 800 fill 600 and then 400.
    const uint32_t second = ptr2 ? std::min(bytes - first, bytes2) : 0;
    if (second) std::memset(ptr2, value, second);
    return 0;
}
