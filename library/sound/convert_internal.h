// What the converter's source files share among themselves (not for other subsystems).
#pragma once

#include <vector>

#include "library/sound/convert.h"

// `OggOutputBytesPerSample`: bytes per sample of decoded Ogg Vorbis (2, set at sound start-up).
extern int32_t OggOutputBytesPerSample;

// Byte reads, seeks and the size of a source, always with element size 1; a failed read gives 0.
int64_t SourceRead(const StreamData* s, void* buffer, int64_t bytes);
int SourceSeek(const StreamData* s, int64_t offset, int origin);
int64_t SourceTell(const StreamData* s);
int64_t SourceSize(const StreamData* s);

// The chunks of a RIFF WAVE source: the whole "fmt " chunk and where "data" lies (clamped to the
// source). -1 for anything that is not a well-formed WAV within the source's size.
struct WaveLayout {
    std::vector<uint8_t> format;
    int32_t formatPosition = 0;
    int32_t dataStart = 0;
    int32_t dataSize = 0;
};
int ReadWaveLayout(const StreamData* s, WaveLayout* out);
// The output format from a "fmt " chunk's first 18 bytes (a 16-byte chunk derives the bits).
WaveFormatEx WaveOutputFormat(const std::vector<uint8_t>& chunk);

// Frees the kind's state and the work buffers whether or not the record is valid.
void ReleaseConvertState(SoundConvert* c);

// Kind 1: the decoders over the data chunk (dataStart, dataSize already set), read whole.
int OpenAcmSource(SoundConvert* c, const uint8_t* format, uint32_t formatSize);
int ConvertAcmBlock(SoundConvert* c);
void SeekAcmConvert(SoundConvert* c, int32_t target);
int SetupMp3Convert(SoundConvert* c);

// Kind 2.
int SetupOggConvert(SoundConvert* c);
int DecodeOggBlock(SoundConvert* c);
void SeekOggConvert(SoundConvert* c, int32_t sample);
int64_t OggDestSize(SoundConvert* c);
