// Sound handles: the `SoundData` record and its table, the `SoundBuffer` layer over the mixer's
// buffers, silence, and deletion.
#pragma once

#include <cstdint>

#include "library/core/fileaccess.h"
#include "library/sound/convert.h"

class AudioBuffer;
struct AudioFormat;

constexpr int32_t kSoundBufferMax = 10;
constexpr int32_t kStreamSourceMax = 3;

// Creation flags of the buffers (the DirectSound values).
constexpr uint32_t kSoundBufferFlags = 0x80E2;        // static, frequency, pan, volume, global focus
constexpr uint32_t kSoundBufferFlagsFallback = 0xC2;  // static, pan, volume
constexpr uint32_t kStreamSoundBufferFlags = 0x180E2; // the above and the precise play cursor

struct SoundBuffer {
    int32_t valid;
    AudioBuffer* buffer;
};

// One source of a stream sound.
struct SoundSourceRecord {
    uint8_t loopCount; // 255 = endless; played loopCount + 1 times, repeats from the loop start
    int32_t kind;      // 0, 2 or 3
    void* image;       // memory image the source owns (0 when none)
    int32_t imageSize;
    StreamData stream;
    int32_t loopStart; // samples
    SoundConvert convert;
};

struct SoundData {
    uint32_t check;
    SoundBuffer buffers[kSoundBufferMax];
    WaveFormatEx format;
    int32_t streamFlag;
    int32_t playType;
    uint32_t startTime;
    int32_t linkedHandle;
    int32_t linkCount;
    int32_t bufferOwner;
    int32_t deferredDelete;
    int32_t bufferBytes;
    int32_t writePosition;
    int32_t safePosition;
    SoundSourceRecord sources[kStreamSourceMax];
    int32_t sourceCount;
    int32_t currentSource;
    int32_t loopCounter;
    int32_t sourceReadPosition;
    int32_t totalSamples;
    int32_t playedBytes;
    int32_t previousCursor;
    uint8_t prepared;
    uint8_t ending;
    uint8_t loopWrapped;
    uint8_t finished;
    int32_t endPosition;
    int32_t endWriteStart;
    int32_t loopWrapPosition;
    LinkListNode streamNode;
    uint8_t sourceStreamOwned[kStreamSourceMax]; // the library opened the source's stream itself
    int32_t pcmSize;
    void* pcm;
    int32_t bufferCount;
    int32_t nextBuffer;
};

// 1 while the sound system is up (every sound operation refuses to work otherwise).
bool SoundSystemIsUp();
void SetSoundSystemUp(bool up);

// The handle table. AddSoundData(-1) takes a new slot; with a deleted handle it takes that
// handle's slot and check number again and returns the same value (-1 while the slot is in use).
int32_t AddSoundData(int32_t handle);
// The record of a live handle while the sound system is up, else null (no log).
SoundData* GetSoundData(int32_t handle);
int32_t GetSoundSampleLength(int32_t handle);
int DeleteSoundHandle(int32_t handle);
void DeleteAllSoundHandles();
// Table state for tests.
int32_t GetSoundHandleCount();
int32_t GetSoundHandleUsedEnd();

// The list of stream sounds (head and tail nodes).
LinkListNode* StreamSoundListHead();
LinkListNode* StreamSoundListTail();
void InitStreamSoundList();

// Creates the handle's buffers for the PCM format: non-stream sounds get count buffers holding
// bytes each (the first created, the rest duplicates of it), a stream sound one buffer of six
// seconds. 0, or -1 for a bad handle; a first buffer that cannot be made ends the library (fatal).
int CreateSoundHandleBuffers(const WaveFormatEx* format, int32_t bytes, int32_t streamFlag, int32_t count,
                             int32_t handle);

// The mixer's form of a wave format.
AudioFormat ToAudioFormat(const WaveFormatEx& format);

// The buffer layer; every operation refuses (-1) a buffer that is not valid (creation: one that is).
int CreateSoundBuffer(SoundBuffer* buffer, const WaveFormatEx* format, uint32_t bytes, uint32_t flags);
int DuplicateSoundBuffer(SoundBuffer* buffer, SoundBuffer* source);
int ReleaseSoundBuffer(SoundBuffer* buffer);
int PlaySoundBuffer(SoundBuffer* buffer, int32_t loop);
int StopSoundBuffer(SoundBuffer* buffer);
int GetSoundBufferStatus(SoundBuffer* buffer, uint32_t* status);
int LockSoundBuffer(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** ptr1, uint32_t* bytes1,
                    void** ptr2, uint32_t* bytes2);
int UnlockSoundBuffer(SoundBuffer* buffer, void* ptr1, uint32_t bytes1, void* ptr2, uint32_t bytes2);
int SetSoundBufferFrequency(SoundBuffer* buffer, uint32_t hz);
int SetSoundBufferVolume(SoundBuffer* buffer, int32_t hundredthsDb);
int SetSoundBufferPosition(SoundBuffer* buffer, uint32_t byteOffset);
// The play cursor in bytes (the operation the buffer table leaves out but the stream refill reads).
int GetSoundBufferPosition(SoundBuffer* buffer, uint32_t* play);

// Silence (128 for 8-bit formats, else 0) into the first locked region, then the second, never
// beyond either region's size.
int FillSoundSilence(int32_t handle, void* ptr1, uint32_t bytes1, void* ptr2, uint32_t bytes2,
                     uint32_t bytes);
