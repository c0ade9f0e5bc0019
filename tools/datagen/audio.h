// Placeholder sounds: synthesised sound effects as PCM WAV, MP3 encoding through LAME, and the
// music tracks rendered through FluidSynth from note sequences of our own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/manifest.h"

namespace datagen {

constexpr int kSampleRate = 44100;

// 16-bit PCM WAV of mono samples.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& mono, int rate);
// MP3 of 16-bit samples (1 or 2 interleaved channels) with an Info tag for exact length.
bool EncodeMp3(const std::vector<int16_t>& samples, int channels, int rate, int kbps,
               std::vector<uint8_t>* out, std::string* error);

// The sound effect of a manifest entry (a .wav, or the one .mp3 effect).
bool MakeSoundEffect(const Entry& entry, std::vector<uint8_t>* file, std::string* error);

// Music: track number 0..18 from a file name under Data/bgm/ ("M009a" is track 8), -1 if none.
int TrackOfMusicFile(const std::string& path);
// Loop point of a track in samples at 44100 Hz (0 when the game sets none).
int64_t LoopPointOfTrack(int track);
// Renders and encodes a whole track.
bool MakeMusicTrack(int track, const std::string& soundFont, std::vector<uint8_t>* file, std::string* error);

}  // namespace datagen
