// The mixer: one second of output from 64 playing buffers with volume and resampling, beside
// SDL's SDL_MixAudioFormat mixing the same 64 buffers (at their own rate) in the same run.
// The "realtime" counter is seconds of output mixed per second of work.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/audio.h"

namespace {

constexpr int kBuffers = 64;
constexpr uint32_t kFrames = 44100; // one second of output

struct Scene {
    std::vector<AudioBuffer*> buffers;
    std::vector<std::vector<int16_t>> pcm; // each buffer's data, for SDL
    std::vector<int16_t> out;

    explicit Scene(bool resample) {
        AudioSetManualClock(true);
        AudioOpenDevice();
        AudioFormat f; // 16-bit stereo 44100 Hz
        for (int i = 0; i < kBuffers; ++i) {
            // Two seconds of a different saw tooth in each buffer.
            std::vector<int16_t> data(2 * 88200);
            for (size_t k = 0; k < data.size(); ++k)
                data[k] = int16_t((k * (i + 3) * 37) & 0x3FFF) - 0x2000;
            AudioBuffer* b = AudioCreateBuffer(f, uint32_t(data.size() * 2), 0x80E2);
            void *p1, *p2;
            uint32_t n1, n2;
            b->Lock(0, uint32_t(data.size() * 2), &p1, &n1, &p2, &n2);
            std::memcpy(p1, data.data(), n1);
            b->Unlock(p1, n1, p2, n2);
            b->SetVolume(-(i * 37 % 1200));
            // Rates from 22050 to about 66000 Hz: every buffer is resampled.
            if (resample) b->SetFrequency(22050 + uint32_t(i) * 700 + 13);
            b->Play(true);
            buffers.push_back(b);
            pcm.push_back(std::move(data));
        }
        out.resize(size_t(kFrames) * 2);
    }
    ~Scene() {
        for (AudioBuffer* b : buffers)
            AudioReleaseBuffer(b);
        AudioCloseDevice();
        AudioSetManualClock(false);
    }
};

void RealTime(benchmark::State& state) {
    state.counters["realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MixerResampledWithVolume(benchmark::State& state) {
    Scene scene(true);
    for (auto _ : state) {
        AudioMixFrames(scene.out.data(), kFrames);
        benchmark::DoNotOptimize(scene.out.data());
    }
    RealTime(state);
}
BENCHMARK(BM_MixerResampledWithVolume)->Unit(benchmark::kMillisecond);

void BM_MixerAtOwnRateWithVolume(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state) {
        AudioMixFrames(scene.out.data(), kFrames);
        benchmark::DoNotOptimize(scene.out.data());
    }
    RealTime(state);
}
BENCHMARK(BM_MixerAtOwnRateWithVolume)->Unit(benchmark::kMillisecond);

void BM_SdlMixAudioFormat(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state) {
        std::fill(scene.out.begin(), scene.out.end(), int16_t(0));
        for (int i = 0; i < kBuffers; ++i) {
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(scene.out.data()),
                               reinterpret_cast<const Uint8*>(scene.pcm[size_t(i)].data()), AUDIO_S16SYS,
                               kFrames * 4, SDL_MIX_MAXVOLUME - i);
        }
        benchmark::DoNotOptimize(scene.out.data());
    }
    RealTime(state);
}
BENCHMARK(BM_SdlMixAudioFormat)->Unit(benchmark::kMillisecond);

} // namespace
