// Public functions of the library's sound (each takes the library lock).
#pragma once

#include <cstdint>

// Loads a WAV, MP3 or Ogg Vorbis file into a new sound handle with bufferCount buffers (1..10;
// more are taken as 10) so that it can sound several times at once. The handle, or -1.
int LoadSoundFile(const char* path, int bufferCount, int linkedHandle);
// playType 0: play and wait until it ends; 1: start and return; 3: start looping. fromTop 1
// restarts a buffer that is still sounding, 0 leaves it. 0 / -1.
int PlaySoundHandle(int handle, int playType, int fromTop);
int StopSoundHandle(int handle);
// volume 0..255 (amplitude grows as the square root of volume / 255). 0 / -1.
int SetSoundHandleVolume(int volume, int handle);
// frequency in Hz, or -1 for the sound's own rate. 0 / -1.
int SetSoundHandleFrequency(int frequency, int handle);
// Loops the sound from loopStart (in samples) to its end for ever; the handle stays the same.
// 0 / -1.
int SetSoundLoopPosition(int loopStart, int handle);
