// The workers behind the public sound functions: loading, playing, stopping, volume, frequency
// and loop points; and the stream sounds that loop points turn a sound into.
#pragma once

#include <cstdint>

#include "library/core/fileaccess.h"
#include "library/sound/sounddata.h"

// The reason said for a sound file that opened but could not be converted.
inline constexpr char kNotASound[] = "it is damaged or cut short, or not a sound that can be read";

// Play types.
constexpr int32_t kPlayTypeWait = 0;   // plays and waits until the sound has ended
constexpr int32_t kPlayTypeNormal = 1; // starts and returns
constexpr int32_t kPlayTypeLoop = 3;   // starts looping and returns

int32_t LoadSoundFileUnlocked(const char* path, int32_t bufferCount, int32_t linkedHandle);
int PlaySoundHandleUnlocked(int32_t handle, int32_t playType, int32_t fromTop);
int StopSoundHandleUnlocked(int32_t handle);
int SetSoundHandleVolumeUnlocked(int32_t volume, int32_t handle);
int SetSoundHandleFrequencyUnlocked(int32_t frequency, int32_t handle);
int SetSoundLoopPositionUnlocked(int32_t loopStart, int32_t handle);

// A whole file image converted to PCM in buffers: a handle or -1.
int32_t LoadSoundAsPcm(const void* image, int32_t size, int32_t bufferCount, int32_t linkedHandle);
// 1 playing, 0 not, -1 for a bad handle.
int CheckSoundHandlePlaying(int32_t handle);
// The public volume 0..255 in hundredths of a decibel.
int32_t SoundVolumeToHundredthsDb(int32_t volume);

// Source kinds of stream sounds.
constexpr int32_t kStreamSourceWhole = 0;  // converted whole to PCM at once
constexpr int32_t kStreamSourceMemory = 2; // read whole, converted while playing
constexpr int32_t kStreamSourceCaller = 3; // the caller's stream, converted while playing

// Adds one source (at most three, all of one format) to a stream sound. 0 or -1 (logged).
int AddSreamSound(const StreamData* stream, int32_t loopCount, int32_t handle, int32_t kind,
                  int32_t* ownedOut, int32_t linkedHandle);
int AddStreamSoundFromWaveFile(const char* path, int32_t loopCount, int32_t handle, int32_t kind,
                               int32_t linkedHandle);
int AddStreamSoundFromWaveImage(const void* image, int32_t size, int32_t loopCount, int32_t handle,
                                int32_t kind, int32_t linkedHandle);
int PrepareStreamSound(int32_t handle);
int PlayStreamSound(int32_t handle, int32_t playType, int32_t fromTop);
int StopStreamSound(int32_t handle);
int CheckStreamSoundPlaying(int32_t handle);
int RefillStreamSound(int32_t handle);
// Refills every stream sound; the message pump calls it on every pass.
int ProcessStreamSounds();
SoundBuffer* GetStreamPlayBuffer(int32_t handle, int32_t takeOver);
int UpdateStreamPlayPosition(int32_t handle, int32_t cursor);

// Fills the sound entries of the library's start-up seam (start-up, shutdown, the pump's jobs).
void RegisterSoundLibrarySeam();
