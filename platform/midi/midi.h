// MIDI music in the manner of an MCI sequencer device: a Standard MIDI File played through
// FluidSynth with the General MIDI soundfont, mixed into the audio device's output.
#pragma once

#include <cstdint>

namespace midi {

// The soundfont the synthesizer loads (Debian's timgm6mb-soundfont).
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Opens a device for the file: an id above 0, or -1 when the audio device is not open, the
// soundfont or the file cannot be loaded.
int Open(const char* path);
// Plays from the start; the end is reported once through TakeFinished. 0 or -1.
int PlayFromStart(int device);
// Stops and closes the device. 0, or -1 for an unknown id.
int Close(int device);
// 1 while the device plays, 0 when not, -1 for an unknown id.
int IsPlaying(int device);
// The next device whose play ended by itself since the last call: 1 and its id, or 0.
int TakeFinished(int* device);

} // namespace midi
