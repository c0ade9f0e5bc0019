// Conversion of sound sources (plain PCM WAV, compressed WAV, Ogg Vorbis, MP3) to PCM, the
// in-memory WAV file image and the whole-file readers.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>

#include "library/core/fileaccess.h"
#include "platform/codec/codec.h"

// WAVEFORMATEX: the 18 bytes every sound format is kept in.
using WaveFormatEx = codec::WaveFormat;
constexpr uint32_t kWaveFormatExSize = 18;

// Converter kinds.
constexpr int32_t kSoundConvertPcm = 0;
constexpr int32_t kSoundConvertAcm = 1;
constexpr int32_t kSoundConvertOgg = 2;

struct SoundConvert {
    int32_t valid;
    int32_t endFlag; // the source has no more data
    int32_t kind;
    StreamData source;
    int32_t formatChunkPosition;
    int32_t formatChunkSize;
    int32_t dataStart; // bytes in the source
    int32_t dataSize;
    WaveFormatEx outputFormat; // the PCM produced (tag 1)

    // kind 1: a decoder of compressed data held whole in memory, and its look-ahead twin.
    uint8_t* sourceFormat; // library block
    codec::Stream* acmStream;
    codec::Stream* lookAheadStream;
    uint8_t* inputBuffer; // the whole compressed data
    int32_t inputSize;
    int32_t inputPosition;
    int32_t totalSamples; // -1 for a compressed WAV source
    int32_t lookAheadInputPosition;
    int32_t lookAheadOutputPosition;
    uint8_t* lookAheadBuffer;

    // kind 2
    int32_t oggOpened;
    OggVorbis_File oggFile;
    int32_t oggBytesPerSample;

    uint8_t* workBuffer;
    int32_t workSize;
    int32_t fill;               // valid bytes in the work buffer
    int32_t readOffset;         // next byte of the work buffer to hand out
    int32_t outputPosition;     // PCM byte position of the next byte handed out
    int32_t SoundLoopLookAhead; // bytes; the look-ahead decoder converts toward it (0 = none)
};

// Probes the source as plain WAV, compressed WAV, Ogg Vorbis and MP3, in that order. 0 or -1; a
// failed probe leaves nothing allocated. The stream must stay open until TerminateSoundConvert.
int SetupSoundConvert(SoundConvert* convert, const StreamData* stream);
// Bytes delivered; fewer than asked only at the end of the source, 0 once the end flag is set,
// -1 for an invalid record.
int32_t ReadSoundConvert(SoundConvert* convert, void* destination, int32_t bytes);
// Moves to a sample; moves of under 16 bytes are ignored unless the source had ended. 0, or -1
// for an invalid record.
int SeekSoundConvert(SoundConvert* convert, int32_t sample);
int GetSoundConvertFormat(const SoundConvert* convert, WaveFormatEx* format);
// Bytes of PCM that a whole conversion needs room for.
int32_t GetSoundConvertDestSize(SoundConvert* convert);
// The whole sound as one library block (the caller frees it); -1 when it cannot be converted or
// gives not even one sample.
int ConvertSoundToMemory(SoundConvert* convert, WaveFormatEx* format, void** pcm, int32_t* size);
int TerminateSoundConvert(SoundConvert* convert);

// A RIFF WAVE file in one library block: the format (formatSize bytes) and the data.
int BuildWaveFileImage(void** image, int32_t* imageSize, const void* format, int32_t formatSize,
                       const void* data, int32_t dataSize);

// Whole-file readers into one library block.
int LoadFileToMemory(const char* path, void** data, int32_t* size);
int ReadStreamToMemory(const StreamData* stream, void** data, int32_t* size);

// One MPEG audio frame header.
struct MpegFrameHeader {
    int32_t layer;   // 0 = layer I, 1 = II, 2 = III
    int32_t version; // 1 = MPEG-1, 2 = MPEG-2
    int32_t bitRateIndex;
    int32_t sampleRateIndex;
    int32_t padding;
    int32_t channels;
    int32_t sampleRate;
    int32_t bitRate; // kbit/s
    int32_t frameBytes;
    int32_t samplesPerFrame;
};
// 0; -2 when the bytes are not a frame sync; -1 for reserved or free-format fields.
int ParseMpegFrameHeader(const uint8_t header[4], MpegFrameHeader* out);

// The PCM formats the buffers can play: tag 1, 1 or 2 channels, 8 or 16 bits, block align =
// channels x bits / 8, 100..100000 Hz.
bool IsPlayablePcmFormat(const WaveFormatEx& format);
// A PCM format with its block align and byte rate filled in.
WaveFormatEx MakePcmFormat(uint16_t channels, uint16_t bits, uint32_t rate);
