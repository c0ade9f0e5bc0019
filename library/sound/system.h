// Sound system start-up and shutdown, the music (MIDI) handle table over the MIDI layer, the WAV
// capture file's closing and the full-path builder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/sound/convert.h"

// 0, or -1 (logged) when the device cannot start or the system is already up.
int InitializeDirectSound();
// 0, or -1 when the system is not up.
int TerminateDirectSound();
// Logs one device line; returns 1 (go on).
int EnumSoundDriversCallback(const char* description, const char* module);

// `SoundCreateType`: how LoadSoundFile keeps a sound (0: converted whole to PCM).
extern int32_t SoundCreateType;
// `MusicPlayMode`: 0 = MCI (the MIDI layer), 1 = DirectMusic (never selected).
extern int32_t MusicPlayMode;

// The primary format chosen at start-up (for tests and the log).
WaveFormatEx GetSoundPrimaryFormat();

struct MusicData {
    uint32_t check;
    int32_t playing;
    int32_t playing2;
    void* midiData;
    int32_t midiSize;
    void* segment; // DirectMusic's, never made
};

// The music table. Nothing in the library loads MIDI; AddMusicData gives an empty record (tests).
int32_t AddMusicData(int32_t handle);
int CheckMusicPlaying(int32_t handle);
void RefreshMusicPlayFlags();
void HandleMciMusicNotify();
int StopMusicHandle(int32_t handle);
int DeleteMusicHandle(int32_t handle);
void DeleteAllMusicHandles();
int StopMusic();
int32_t GetMusicHandleCount();

// The MCI device state of the music being played (set by a MIDI loader; none exists here).
struct MciMusicState {
    int32_t deviceId; // 0: none
    int32_t loop;
    int32_t playing;
    char tempFile[260];
    int32_t tempFileExists;
};
MciMusicState& GetMciMusicState();

// WAV capture: the 46-byte header for a number of sample frames (44100 Hz, stereo, 16 bits).
void BuildWaveCaptureHeader(uint32_t frames, uint8_t header[46]);
// Starts writing a capture to a file (nothing in the library records one; for tests).
int StartWaveCapture(const char* path);
int AddWaveCaptureFrames(const int16_t* frames, uint32_t count);
// Writes the header, closes the file: 0, or -1 when no capture is active.
int FinishWaveCapture();

// The absolute form of a path: relative to base (null: the current directory), "." dropped, ".."
// removing one component (never past the root), "\" and "/" both separators (Shift-JIS aware),
// joined with "/". -1 for an empty component or when the result does not fit in outputSize bytes.
int BuildFullPath(const char* relative, char* output, size_t outputSize, const char* base);
