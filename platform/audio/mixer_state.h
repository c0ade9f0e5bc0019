// State shared by the buffer operations, the device and the mixing loop (inside platform/audio).
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "platform/audio/audio.h"

struct AudioSampleMemory {
    std::vector<uint8_t> bytes;
};

struct AudioMixerState {
    std::mutex lock; // the mixer lock: every buffer operation and the mixing callback
    std::vector<AudioBuffer*> buffers;
    std::vector<std::pair<AudioGenerator, void*>> generators;
    std::vector<int32_t> accum;
    bool capture = false;
    std::vector<int16_t> captured;
};

AudioMixerState& AudioMixer();

// Mixes one buffer into the accumulators and advances its cursor; runs under the mixer lock.
void AudioMixBuffer(AudioBuffer& buffer, int32_t* accum, uint32_t frames);

// Samples per output frame from the buffer's frequency, 32.32 fixed point.
uint64_t AudioStepOf(const AudioBuffer& buffer);
