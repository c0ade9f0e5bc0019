// The sound's public functions: the library lock around each worker.
#include "library/sound/api.h"

#include "library/core/lock.h"
#include "library/sound/playback.h"

int LoadSoundFile(const char* path, int bufferCount, int linkedHandle) {
    return CallLocked(LoadSoundFileUnlocked, path, bufferCount, linkedHandle);
}
int PlaySoundHandle(int handle, int playType, int fromTop) {
    return CallLocked(PlaySoundHandleUnlocked, handle, playType, fromTop);
}
int StopSoundHandle(int handle) {
    return CallLocked(StopSoundHandleUnlocked, handle);
}
int SetSoundHandleVolume(int volume, int handle) {
    return CallLocked(SetSoundHandleVolumeUnlocked, volume, handle);
}
int SetSoundHandleFrequency(int frequency, int handle) {
    return CallLocked(SetSoundHandleFrequencyUnlocked, frequency, handle);
}
int SetSoundLoopPosition(int loopStart, int handle) {
    return CallLocked(SetSoundLoopPositionUnlocked, loopStart, handle);
}

namespace {

// Whoever calls the sound's public functions starts the library with sound in it.
const bool g_seamRegistered = (RegisterSoundLibrarySeam(), true);

} // namespace
