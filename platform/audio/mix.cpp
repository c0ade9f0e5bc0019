// The mixing loop: every playing buffer, resampled by linear interpolation and scaled by its
// volume, summed into 32-bit accumulators and clamped to 16-bit stereo.
#include <algorithm>
#include <cstring>

#include "platform/audio/mixer_state.h"

namespace {

constexpr uint64_t kOne = uint64_t{1} << 32;

template <int Bits, int Channels> struct Sample {
    // Left and right of frame i, as signed 16-bit values.
    static inline void Get(const uint8_t* data, uint32_t i, int32_t& l, int32_t& r) {
        if constexpr (Bits == 16) {
            int16_t v[2];
            std::memcpy(v, data + size_t(i) * 2 * Channels, 2 * Channels);
            l = v[0];
            r = Channels == 2 ? v[1] : v[0];
        } else {
            const uint8_t* p = data + size_t(i) * Channels;
            l = (int32_t(p[0]) - 128) << 8;
            r = Channels == 2 ? (int32_t(p[1]) - 128) << 8 : l;
        }
    }
};

// Mixes output frames [0, n) from frame positions that keep idx + 1 inside the buffer, so the
// inner loop needs no bounds test.
template <int Bits, int Channels>
inline uint64_t MixSpan(const uint8_t* data, uint64_t pos, uint64_t step, int32_t gain, int32_t* accum,
                        uint32_t n) {
    using S = Sample<Bits, Channels>;
    if (step == kOne && (pos & 0xFFFFFFFFu) == 0) {
        uint32_t idx = uint32_t(pos >> 32);
        for (uint32_t i = 0; i < n; ++i) {
            int32_t l, r;
            S::Get(data, idx + i, l, r);
            accum[2 * i] += (l * gain) >> 16;
            accum[2 * i + 1] += (r * gain) >> 16;
        }
        return pos + uint64_t(n) * step;
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t idx = uint32_t(pos >> 32);
        int32_t f = int32_t((pos >> 17) & 0x7FFF);
        int32_t l0, r0, l1, r1;
        S::Get(data, idx, l0, r0);
        S::Get(data, idx + 1, l1, r1);
        int32_t l = l0 + (((l1 - l0) * f) >> 15);
        int32_t r = r0 + (((r1 - r0) * f) >> 15);
        accum[2 * i] += (l * gain) >> 16;
        accum[2 * i + 1] += (r * gain) >> 16;
        pos += step;
    }
    return pos;
}

template <int Bits, int Channels> void MixTyped(AudioBuffer& b, int32_t* accum, uint32_t frames) {
    using S = Sample<Bits, Channels>;
    const uint8_t* data = b.memory_->bytes.data();
    const uint32_t total = b.frames_;
    const uint64_t step = AudioStepOf(b);
    const int32_t gain = int32_t(b.gain_);
    const uint64_t last = uint64_t(total - 1) << 32; // positions below it have a next frame
    uint64_t pos = b.position_;
    uint32_t done = 0;
    while (done < frames) {
        if (pos < last) {
            // Frames that stay below the last one.
            uint64_t room = (last - pos + step - 1) / step;
            uint32_t n = uint32_t(std::min<uint64_t>(room, frames - done));
            pos = MixSpan<Bits, Channels>(data, pos, step, gain, accum + 2 * done, n);
            done += n;
            continue;
        }
        uint32_t idx = uint32_t(pos >> 32);
        if (idx >= total) {
            if (!b.looping_) {
                // Played to the end: stops by itself and rewinds.
                b.playing_ = false;
                pos = 0;
                break;
            }
            pos -= uint64_t(total) << 32;
            continue;
        }
        // The last frame: interpolate toward frame 0 when looping, hold it otherwise.
        int32_t l0, r0, l1, r1;
        S::Get(data, idx, l0, r0);
        if (b.looping_) {
            S::Get(data, 0, l1, r1);
        } else {
            l1 = l0;
            r1 = r0;
        }
        int32_t f = int32_t((pos >> 17) & 0x7FFF);
        int32_t l = l0 + (((l1 - l0) * f) >> 15);
        int32_t r = r0 + (((r1 - r0) * f) >> 15);
        accum[2 * done] += (l * gain) >> 16;
        accum[2 * done + 1] += (r * gain) >> 16;
        pos += step;
        ++done;
    }
    b.position_ = pos;
}

} // namespace

uint64_t AudioStepOf(const AudioBuffer& buffer) {
    uint64_t hz = buffer.frequency_ ? buffer.frequency_ : buffer.format_.samplesPerSec;
    // Rounded up, so the cursor never falls a frame behind the true time over long plays.
    return ((hz << 32) + kAudioOutputRate - 1) / kAudioOutputRate;
}

void AudioMixBuffer(AudioBuffer& b, int32_t* accum, uint32_t frames) {
    if (!b.playing_ || b.frames_ == 0) return;
    const bool wide = b.format_.bitsPerSample == 16;
    const bool stereo = b.format_.channels == 2;
    if (wide && stereo) {
        MixTyped<16, 2>(b, accum, frames);
    } else if (wide) {
        MixTyped<16, 1>(b, accum, frames);
    } else if (stereo) {
        MixTyped<8, 2>(b, accum, frames);
    } else {
        MixTyped<8, 1>(b, accum, frames);
    }
}

void AudioMixFrames(int16_t* out, uint32_t frames) {
    AudioMixerState& m = AudioMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (m.accum.size() < size_t(frames) * 2) m.accum.resize(size_t(frames) * 2);
    int32_t* accum = m.accum.data();
    std::fill(accum, accum + size_t(frames) * 2, 0);
    for (AudioBuffer* b : m.buffers)
        AudioMixBuffer(*b, accum, frames);
    for (auto& g : m.generators)
        g.first(accum, frames, g.second);
    for (size_t i = 0; i < size_t(frames) * 2; ++i) {
        out[i] = int16_t(std::clamp<int32_t>(accum[i], -32768, 32767));
    }
    if (m.capture) m.captured.insert(m.captured.end(), out, out + size_t(frames) * 2);
}
