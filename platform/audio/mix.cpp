// The mixing loop: every playing buffer, resampled by linear interpolation and scaled by its
// volume, summed into 32-bit accumulators and clamped to 16-bit stereo.
#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Interpolation and volume in one step: the two neighbouring frames weighted by 14-bit weights
// that already carry the Q16 gain (at full volume and no fraction the sample comes out exact).
struct Weights {
    int32_t w0, w1;
};
inline Weights WeightsAt(uint64_t pos, int32_t gain) {
    const int32_t f = int32_t((pos >> 18) & 0x3FFF);
    return {((16384 - f) * gain) >> 16, (f * gain) >> 16};
}
inline int32_t Blend(int32_t s0, int32_t s1, Weights w) {
    return (s0 * w.w0 + s1 * w.w1) >> 14;
}

// The same sums eight samples (four frames) at a time, for 16-bit stereo on processors with AVX2.
#if defined(__x86_64__)
__attribute__((target("avx2"))) uint64_t MixStereo16Avx2(const uint8_t* data, uint64_t pos, uint64_t step,
                                                         int32_t gain, int32_t* accum, uint32_t n,
                                                         uint32_t* done) {
    uint32_t i = 0;
    if (step == kOne && (pos & 0xFFFFFFFFu) == 0) {
        const int16_t* src = reinterpret_cast<const int16_t*>(data) + (pos >> 32) * 2;
        const __m256i g = _mm256_set1_epi32(gain);
        for (; i + 4 <= n; i += 4) {
            __m128i s;
            std::memcpy(&s, src + 2 * i, 16);
            __m256i v = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_cvtepi16_epi32(s), g), 16);
            __m256i* a = reinterpret_cast<__m256i*>(accum + 2 * i);
            _mm256_storeu_si256(a, _mm256_add_epi32(_mm256_loadu_si256(a), v));
        }
        *done = i;
        return pos + uint64_t(i) * step;
    }
    const __m256i g = _mm256_set1_epi64x(gain);
    const __m256i full = _mm256_set1_epi64x(16384);
    const __m256i mask = _mm256_set1_epi64x(0x3FFF);
    const __m256i step4 = _mm256_set1_epi64x(int64_t(step * 4));
    __m256i vpos = _mm256_set_epi64x(int64_t(pos + 3 * step), int64_t(pos + 2 * step), int64_t(pos + step),
                                     int64_t(pos));
    for (; i + 4 <= n; i += 4) {
        // Each frame and the next as one 64-bit load: L0 R0 L1 R1, reordered to L0 L1 R0 R1.
        int64_t f0, f1, f2, f3;
        std::memcpy(&f0, data + (pos >> 32) * 4, 8);
        std::memcpy(&f1, data + ((pos + step) >> 32) * 4, 8);
        std::memcpy(&f2, data + ((pos + 2 * step) >> 32) * 4, 8);
        std::memcpy(&f3, data + ((pos + 3 * step) >> 32) * 4, 8);
        __m256i v = _mm256_set_epi64x(f3, f2, f1, f0);
        v = _mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
        v = _mm256_shufflehi_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i f = _mm256_and_si256(_mm256_srli_epi64(vpos, 18), mask);
        const __m256i w1 = _mm256_srli_epi64(_mm256_mul_epu32(f, g), 16);
        const __m256i w0 = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_sub_epi64(full, f), g), 16);
        __m256i w = _mm256_or_si256(w0, _mm256_slli_epi64(w1, 16));
        w = _mm256_or_si256(w, _mm256_slli_epi64(w, 32));
        const __m256i out = _mm256_srai_epi32(_mm256_madd_epi16(v, w), 14);
        __m256i* a = reinterpret_cast<__m256i*>(accum + 2 * i);
        _mm256_storeu_si256(a, _mm256_add_epi32(_mm256_loadu_si256(a), out));
        vpos = _mm256_add_epi64(vpos, step4);
        pos += 4 * step;
    }
    *done = i;
    return pos;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif
bool g_simdAllowed = true;

// Mixes output frames [0, n) from frame positions that keep idx + 1 inside the buffer, so the
// inner loop needs no bounds test.
template <int Bits, int Channels>
inline uint64_t MixSpan(const uint8_t* data, uint64_t pos, uint64_t step, int32_t gain, int32_t* accum,
                        uint32_t n) {
    using S = Sample<Bits, Channels>;
#if defined(__x86_64__)
    if constexpr (Bits == 16 && Channels == 2) {
        if (kHasAvx2 && g_simdAllowed) {
            uint32_t done = 0;
            pos = MixStereo16Avx2(data, pos, step, gain, accum, n, &done);
            accum += 2 * done;
            n -= done;
        }
    }
#endif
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
        const Weights w = WeightsAt(pos, gain);
        int32_t l0, r0, l1, r1;
        S::Get(data, idx, l0, r0);
        S::Get(data, idx + 1, l1, r1);
        accum[2 * i] += Blend(l0, l1, w);
        accum[2 * i + 1] += Blend(r0, r1, w);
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
        const Weights w = WeightsAt(pos, gain);
        accum[2 * done] += Blend(l0, l1, w);
        accum[2 * done + 1] += Blend(r0, r1, w);
        pos += step;
        ++done;
    }
    b.position_ = pos;
}

} // namespace

void AudioUseSimd(bool on) {
    std::lock_guard<std::mutex> guard(AudioMixer().lock);
    g_simdAllowed = on;
}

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
