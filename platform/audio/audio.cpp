// The audio device over SDL2 (or the manual clock) and the buffer operations; each operation
// takes the mixer lock, never anything of the library.
#include "platform/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/mixer_state.h"

namespace {

// Process-wide device state behind the free functions. open and manual say whether a device is up
// and whether it runs on the manual clock. manualRequested, faults, duplicatesLeft and the caps
// override are test settings that survive closing and reopening.
struct DeviceState {
    bool open = false;
    bool manual = false;
    bool sdlStarted = false;
    SDL_AudioDeviceID device = 0;
    bool manualRequested = false;
    uint32_t faults = 0;
    // Duplicates left before AudioDuplicateBuffer fails: -1 never runs out, and a positive count
    // is decremented on each success.
    int duplicatesLeft = -1;
    bool capsOverridden = false;
    AudioCaps capsOverride{};
    AudioFormat primary{};
};

// Function-local static, so the state is built on first use, whatever the order of static
// initialisation.
DeviceState& Device() {
    static DeviceState d;
    return d;
}

bool Fault(uint32_t bit) {
    return (Device().faults & bit) != 0;
}

// Runs on SDL's audio thread, and AudioMixFrames takes the mixer lock inside. len is in bytes and
// each output frame is two 16-bit samples, so 4096 bytes mix 1024 frames.
void Callback(void*, Uint8* stream, int len) {
    AudioMixFrames(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
}

// Frames that one device period moves a buffer on, for the write cursor's lead.
constexpr uint32_t kPeriodFrames = 1024;

} // namespace

AudioMixerState& AudioMixer() {
    static AudioMixerState m;
    return m;
}

// Gain is 65536 * 10^(v/2000) with both ends pinned: -10000 gives 0 and 0 gives 65536. For
// example, -600 gives 65536 * 10^-0.3, about 32846, near half amplitude.
uint32_t AudioVolumeToGain(int32_t v) {
    if (v <= kAudioVolumeMin) return 0;
    if (v >= 0) return 65536;
    return uint32_t(std::lround(65536.0 * std::pow(10.0, double(v) / 2000.0)));
}

// Only PCM whose block align matches the sample size passes: stereo 16-bit needs 4 and mono 8-bit
// needs 1. The mixer's typed loops cover exactly these four shapes.
bool AudioFormatPlayable(const AudioFormat& f) {
    if (f.formatTag != 1) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
    return f.samplesPerSec >= kAudioFrequencyMin && f.samplesPerSec <= kAudioFrequencyMax;
}

int AudioOpenDevice() {
    DeviceState& d = Device();
    // A second open fails while one is open, so there is at most one device until
    // AudioCloseDevice.
    if (d.open || Fault(kAudioFaultOpen)) return -1;
    // The manual clock opens no SDL device, so cursors move only when the caller runs
    // AudioMixFrames.
    if (d.manualRequested) {
        d.manual = true;
        d.open = true;
        return 0;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
    SDL_AudioSpec want{}, have{};
    want.freq = int(kAudioOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // One device period of kPeriodFrames frames, the same figure GetCurrentPosition uses for the
    // write cursor's lead.
    want.samples = kPeriodFrames;
    want.callback = Callback;
    // No changes allowed: SDL converts to the device's own format if it must.
    d.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (d.device == 0) {
        // Undoes the subsystem start above, so a failed open leaves SDL's audio init count as it
        // was.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return -1;
    }
    d.sdlStarted = true;
    d.manual = false;
    d.open = true;
    // Never paused while open: the device keeps running, as the silent buffer means it to.
    SDL_PauseAudioDevice(d.device, 0);
    return 0;
}

void AudioCloseDevice() {
    DeviceState& d = Device();
    if (!d.open) return;
    // A manual device has no SDL handle, so only the flags are reset. manualRequested stays set,
    // and the next open is manual again.
    if (d.sdlStarted) {
        SDL_CloseAudioDevice(d.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.device = 0;
        d.sdlStarted = false;
    }
    d.open = false;
    d.manual = false;
}

bool AudioDeviceIsOpen() {
    return Device().open;
}

// Reports the test override if one is set. Otherwise it reports every mono, stereo, 8-bit and
// 16-bit flag, the mixer's rate range and no hardware memory.
int AudioGetCaps(AudioCaps* caps) {
    DeviceState& d = Device();
    if (!d.open || !caps) return -1;
    if (d.capsOverridden) {
        *caps = d.capsOverride;
        return 0;
    }
    caps->flags = kAudioCapsPrimaryMono | kAudioCapsPrimaryStereo | kAudioCapsPrimary8Bit |
                  kAudioCapsPrimary16Bit | kAudioCapsSecondaryMono | kAudioCapsSecondaryStereo |
                  kAudioCapsSecondary8Bit | kAudioCapsSecondary16Bit;
    caps->minSecondaryRate = kAudioFrequencyMin;
    caps->maxSecondaryRate = kAudioFrequencyMax;
    caps->totalHwMemBytes = 0;
    caps->freeHwMemBytes = 0;
    return 0;
}

int AudioSetPrimaryFormat(const AudioFormat& format) {
    DeviceState& d = Device();
    if (!d.open || Fault(kAudioFaultSetFormat)) return -1;
    // The mixer always produces 16-bit stereo 44100 Hz; the primary format is only recorded.
    if (!AudioFormatPlayable(format)) return -1;
    d.primary = format;
    return 0;
}

std::vector<AudioDeviceInfo> AudioEnumerateDevices() {
    DeviceState& d = Device();
    std::vector<AudioDeviceInfo> list;
    if (!d.open) return list;
    if (d.manual) {
        list.push_back({"manual", "manual clock"});
        return list;
    }
    // The driver name fills each entry's module. SDL_GetNumAudioDevices may give 0 or -1, and then
    // one entry named default is listed, so an open SDL device never yields an empty list.
    const char* driver = SDL_GetCurrentAudioDriver();
    std::string module = driver ? driver : "";
    int n = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < n; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        list.push_back({module, name ? name : ""});
    }
    if (list.empty()) list.push_back({module, "default"});
    return list;
}

AudioBuffer* AudioCreateBuffer(const AudioFormat& format, uint32_t bytes, uint32_t flags) {
    if (!Device().open || Fault(kAudioFaultCreate)) return nullptr;
    // At least one whole block is required. frames_ counts whole blocks only, so 1002 bytes at
    // block align 4 give 250 frames, and the last 2 bytes are never mixed.
    if (!AudioFormatPlayable(format) || bytes < format.blockAlign) return nullptr;
    auto* b = new AudioBuffer();
    b->memory_ = std::make_shared<AudioSampleMemory>();
    // Silence to start with, as DirectSound gives zeroed memory (8-bit zero is 128).
    b->memory_->bytes.assign(bytes, format.bitsPerSample == 8 ? 128 : 0);
    b->format_ = format;
    b->size_ = bytes;
    b->frames_ = bytes / format.blockAlign;
    b->flags_ = flags;
    // The buffer joins the mixer list under the lock, so the mixing thread may read it from here
    // on. It stays silent until Play.
    AudioMixerState& m = AudioMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    m.buffers.push_back(b);
    return b;
}

AudioBuffer* AudioDuplicateBuffer(AudioBuffer* source) {
    DeviceState& d = Device();
    if (!d.open || !source || Fault(kAudioFaultDuplicate)) return nullptr;
    // The count goes down only when limited: with duplicatesLeft at 2, two duplicates succeed and
    // the third returns null.
    if (d.duplicatesLeft == 0) return nullptr;
    if (d.duplicatesLeft > 0) --d.duplicatesLeft;
    auto* b = new AudioBuffer();
    AudioMixerState& m = AudioMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    // The sample memory is shared, so writes through either buffer's Lock reach both. Cursor, play
    // state, volume and frequency start at their defaults rather than being copied.
    b->memory_ = source->memory_;
    b->format_ = source->format_;
    b->size_ = source->size_;
    b->frames_ = source->frames_;
    b->flags_ = source->flags_;
    m.buffers.push_back(b);
    return b;
}

void AudioReleaseBuffer(AudioBuffer* buffer) {
    if (!buffer) return;
    AudioMixerState& m = AudioMixer();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        // Removed under the lock so the mixing thread can no longer reach it, then deleted outside
        // the lock. The shared sample memory lives on while any duplicate holds it.
        m.buffers.erase(std::remove(m.buffers.begin(), m.buffers.end(), buffer), m.buffers.end());
    }
    delete buffer;
}

int AudioBuffer::Play(bool loop) {
    std::lock_guard<std::mutex> guard(AudioMixer().lock);
    playing_ = true;
    looping_ = loop;
    return 0;
}

int AudioBuffer::Stop() {
    std::lock_guard<std::mutex> guard(AudioMixer().lock);
    playing_ = false;
    return 0;
}

int AudioBuffer::GetStatus(uint32_t* status) {
    if (!status) return -1;
    std::lock_guard<std::mutex> guard(AudioMixer().lock);
    *status = playing_ ? (kAudioStatusPlaying | (looping_ ? uint32_t(kAudioStatusLooping) : 0u)) : 0u;
    return 0;
}

int AudioBuffer::Lock(uint32_t offset, uint32_t bytes, void** ptr1, uint32_t* bytes1, void** ptr2,
                      uint32_t* bytes2) {
    if (!ptr1 || !bytes1 || Fault(kAudioFaultLock)) return -1;
    // Only one Lock at a time per buffer, and the span may not exceed the buffer, so it wraps at
    // most once.
    if (locked_ || bytes == 0 || bytes > size_ || offset >= size_) return -1;
    std::lock_guard<std::mutex> guard(AudioMixer().lock);
    // Wrap split example: with a 1000-byte buffer, offset 900 and 300 bytes give 100 bytes from
    // 900 and 200 from 0. Both go into one 300-byte staging vector.
    uint32_t first = std::min(bytes, size_ - offset);
    uint32_t second = bytes - first;
    // A lock that wraps needs somewhere to return the second region.
    if (second && !ptr2) return -1;
    const uint8_t* mem = memory_->bytes.data();
    staging_.resize(bytes);
    // Staging starts with the current contents, so bytes the caller leaves alone are written back
    // unchanged at Unlock.
    std::memcpy(staging_.data(), mem + offset, first);
    if (second) std::memcpy(staging_.data() + first, mem, second);
    *ptr1 = staging_.data();
    *bytes1 = first;
    if (ptr2) *ptr2 = second ? staging_.data() + first : nullptr;
    if (bytes2) *bytes2 = second;
    locked_ = true;
    lockOffset_ = offset;
    return 0;
}

int AudioBuffer::Unlock(void* ptr1, uint32_t bytes1, void* ptr2, uint32_t bytes2) {
    if (!locked_ || Fault(kAudioFaultUnlock)) return -1;
    std::lock_guard<std::mutex> guard(AudioMixer().lock);
    uint8_t* mem = memory_->bytes.data();
    // Recomputes the split as Lock made it, from the staging size and lockOffset_: in the 900/300
    // example, first is 100 and second 200.
    const uint32_t first = std::min<uint32_t>(uint32_t(staging_.size()), size_ - lockOffset_);
    const uint32_t second = uint32_t(staging_.size()) - first;
    // Only pointers that Lock returned are written back, each capped to its region's length. A
    // smaller bytes1 or bytes2 writes back just that many bytes.
    if (ptr1 == staging_.data()) std::memcpy(mem + lockOffset_, ptr1, std::min(bytes1, first));
    if (ptr2 && second && ptr2 == staging_.data() + first) {
        std::memcpy(mem, ptr2, std::min(bytes2, second));
    }
    // The staging vector is emptied and asked to give back its memory, and the buffer can then be
    // locked again.
    staging_.clear();
    staging_.shrink_to_fit();
    locked_ = false;
    return 0;
}

int AudioBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    std::lock_guard<std::mutex> guard(AudioMixer().lock);
    // The integer part of the 32.32 cursor is the frame, and a frame at or past the end is
    // reported as 0.
    uint32_t frame = uint32_t(position_ >> 32);
    if (frame >= frames_) frame = 0;
    if (play) *play = frame * format_.blockAlign;
    if (write) {
        // While playing, the write cursor leads by one device period counted in source frames. At
        // 22050 Hz the step is 2^31, so the lead is 512 frames, and at frame 1800 of 2000 the
        // write cursor wraps to 312. A stopped buffer reports both cursors equal.
        uint64_t lead = (AudioStepOf(*this) * kPeriodFrames) >> 32;
        uint32_t w = frame;
        if (playing_ && frames_) w = uint32_t((frame + lead) % frames_);
        *write = w * format_.blockAlign;
    }
    return 0;
}

int AudioBuffer::SetCurrentPosition(uint32_t byteOffset) {
    if (byteOffset >= size_) return -1;
    std::lock_guard<std::mutex> guard(AudioMixer().lock);
    // The offset is rounded down to a whole frame and the fraction is cleared: byte 1003 at block
    // align 4 lands on frame 250.
    position_ = uint64_t(byteOffset / format_.blockAlign) << 32;
    return 0;
}

int AudioBuffer::SetVolume(int32_t v) {
    if (v < kAudioVolumeMin || v > kAudioVolumeMax) return -1;
    std::lock_guard<std::mutex> guard(AudioMixer().lock);
    volume_ = v;
    // The Q16 gain is computed here, so the mixing loop only multiplies by gain_.
    gain_ = AudioVolumeToGain(v);
    return 0;
}

int AudioBuffer::GetVolume(int32_t* v) {
    if (!v) return -1;
    std::lock_guard<std::mutex> guard(AudioMixer().lock);
    *v = volume_;
    return 0;
}

int AudioBuffer::SetFrequency(uint32_t hz) {
    // 0 is accepted and means the data's own rate, which GetFrequency then reports from
    // format_.samplesPerSec.
    if (hz != kAudioFrequencyOriginal && (hz < kAudioFrequencyMin || hz > kAudioFrequencyMax)) {
        return -1;
    }
    std::lock_guard<std::mutex> guard(AudioMixer().lock);
    frequency_ = hz;
    return 0;
}

int AudioBuffer::GetFrequency(uint32_t* hz) {
    if (!hz) return -1;
    std::lock_guard<std::mutex> guard(AudioMixer().lock);
    *hz = frequency_ ? frequency_ : format_.samplesPerSec;
    return 0;
}

int AudioAddGenerator(AudioGenerator fn, void* user) {
    if (!fn) return -1;
    AudioMixerState& m = AudioMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    // The same pair can be added twice and is then called twice per mix. AudioRemoveGenerator
    // erases every copy of the pair.
    m.generators.emplace_back(fn, user);
    return 0;
}

void AudioRemoveGenerator(AudioGenerator fn, void* user) {
    AudioMixerState& m = AudioMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    auto& g = m.generators;
    g.erase(std::remove(g.begin(), g.end(), std::make_pair(fn, user)), g.end());
}

void AudioSetManualClock(bool on) {
    // Only AudioOpenDevice reads this, so it takes effect at the next open.
    Device().manualRequested = on;
}

void AudioSetCapture(bool on) {
    AudioMixerState& m = AudioMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    m.capture = on;
    // Turning capture off drops the frames already kept.
    if (!on) m.captured.clear();
}

std::vector<int16_t> AudioTakeCapture() {
    AudioMixerState& m = AudioMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    std::vector<int16_t> out;
    // Swapping hands over everything captured and leaves the mixer's vector empty, without copying
    // the samples.
    out.swap(m.captured);
    return out;
}

void AudioSetFaults(uint32_t faults) {
    Device().faults = faults;
}

void AudioFailDuplicatesAfter(int count) {
    Device().duplicatesLeft = count;
}

void AudioOverrideCaps(const AudioCaps* caps) {
    DeviceState& d = Device();
    // A null pointer clears the override. Otherwise the caps are copied, so the caller's struct
    // need not outlive the call.
    d.capsOverridden = caps != nullptr;
    if (caps) d.capsOverride = *caps;
}

uint32_t AudioLiveBufferCount() {
    AudioMixerState& m = AudioMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    return uint32_t(m.buffers.size());
}
