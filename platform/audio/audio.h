// Sound buffers in the manner of DirectSound secondary buffers, mixed by our own mixer into one
// SDL2 audio device (16-bit stereo 44100 Hz), with a manual clock and output capture for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// PCM wave format as the buffers take it (the 16 bytes of WAVEFORMATEX before its extra size).
struct AudioFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 176400;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;
};

// Capability flags, with the values DirectSound gives them.
enum : uint32_t {
    kAudioCapsPrimaryMono = 0x1,
    kAudioCapsPrimaryStereo = 0x2,
    kAudioCapsPrimary8Bit = 0x4,
    kAudioCapsPrimary16Bit = 0x8,
    kAudioCapsSecondaryMono = 0x100,
    kAudioCapsSecondaryStereo = 0x200,
    kAudioCapsSecondary8Bit = 0x400,
    kAudioCapsSecondary16Bit = 0x800,
};

struct AudioCaps {
    uint32_t flags = 0;
    uint32_t minSecondaryRate = 0;
    uint32_t maxSecondaryRate = 0;
    uint32_t totalHwMemBytes = 0;
    uint32_t freeHwMemBytes = 0;
};

struct AudioDeviceInfo {
    std::string module;      // the audio back end
    std::string description; // the device's name
};

// Creation flags (DSBCAPS_*); the mixer treats every buffer alike, the flags are only recorded.
enum : uint32_t {
    kAudioBufferPrimary = 0x1,
    kAudioBufferStatic = 0x2,
    kAudioBufferCtrlFrequency = 0x20,
    kAudioBufferCtrlPan = 0x40,
    kAudioBufferCtrlVolume = 0x80,
    kAudioBufferGlobalFocus = 0x8000,
    kAudioBufferGetCurrentPosition2 = 0x10000,
};

// Status bits (DSBSTATUS_*).
enum : uint32_t { kAudioStatusPlaying = 0x1, kAudioStatusLooping = 0x4 };

constexpr int32_t kAudioVolumeMin = -10000; // hundredths of a decibel: silent
constexpr int32_t kAudioVolumeMax = 0;      // full level
constexpr uint32_t kAudioFrequencyOriginal = 0;
constexpr uint32_t kAudioFrequencyMin = 100;
constexpr uint32_t kAudioFrequencyMax = 100000;
constexpr uint32_t kAudioOutputRate = 44100;

struct AudioSampleMemory; // sample bytes shared by a buffer and its duplicates

// One secondary buffer: its own cursor, play state, volume and frequency over sample memory that
// duplicates share. Every method is safe against the mixing thread. Results are 0 or -1.
class AudioBuffer {
  public:
    int Play(bool loop);
    int Stop(); // keeps the cursor
    int GetStatus(uint32_t* status);
    // Two regions: [offset, min(offset + bytes, size)) and the wrapped rest from 0 (null, 0 when
    // none). Writes reach the mixer at Unlock, which takes the pointers that Lock gave.
    int Lock(uint32_t offset, uint32_t bytes, void** ptr1, uint32_t* bytes1, void** ptr2, uint32_t* bytes2);
    int Unlock(void* ptr1, uint32_t bytes1, void* ptr2, uint32_t bytes2);
    int GetCurrentPosition(uint32_t* play, uint32_t* write);
    int SetCurrentPosition(uint32_t byteOffset);
    int SetVolume(int32_t hundredthsDb); // -10000..0, amplitude 10^(v/2000)
    int GetVolume(int32_t* hundredthsDb);
    int SetFrequency(uint32_t hz); // 0 = the data's own rate, else 100..100000
    int GetFrequency(uint32_t* hz);
    uint32_t Size() const { return size_; }
    const AudioFormat& Format() const { return format_; }

    // Mixer state; touched only under the mixer lock.
    std::shared_ptr<AudioSampleMemory> memory_;
    AudioFormat format_{};
    uint32_t size_ = 0;   // bytes
    uint32_t frames_ = 0; // whole blocks in the buffer
    uint32_t flags_ = 0;
    uint64_t position_ = 0; // 32.32 fixed point, in frames
    bool playing_ = false;
    bool looping_ = false;
    int32_t volume_ = 0;
    uint32_t frequency_ = 0;
    uint32_t gain_ = 65536;        // Q16 amplitude from the volume
    std::vector<uint8_t> staging_; // the locked regions until Unlock
    bool locked_ = false;
    uint32_t lockOffset_ = 0;
};

// Opening the device. With the manual clock on, no SDL device is opened: the position of every
// buffer advances only through AudioMixFrames.
int AudioOpenDevice();
void AudioCloseDevice();
bool AudioDeviceIsOpen();
int AudioGetCaps(AudioCaps* caps);
int AudioSetPrimaryFormat(const AudioFormat& format);
std::vector<AudioDeviceInfo> AudioEnumerateDevices();

// Buffers. Creation refuses what the mixer cannot play: not PCM, channels other than 1 or 2,
// bits other than 8 or 16, a block align other than channels x bits / 8, a rate outside
// 100..100000, or fewer bytes than one block. Results are null on failure.
AudioBuffer* AudioCreateBuffer(const AudioFormat& format, uint32_t bytes, uint32_t flags);
AudioBuffer* AudioDuplicateBuffer(AudioBuffer* source);
void AudioReleaseBuffer(AudioBuffer* buffer);
bool AudioFormatPlayable(const AudioFormat& format);

// Volume in hundredths of a decibel to a Q16 amplitude (65536 = full).
uint32_t AudioVolumeToGain(int32_t hundredthsDb);

// The mixer core: mixes every playing buffer into frames of interleaved 16-bit stereo and
// advances their cursors. The SDL callback calls it; with the manual clock tests call it.
void AudioMixFrames(int16_t* out, uint32_t frames);

// A generator mixed after the buffers (MIDI music). It adds into 32-bit stereo accumulators and
// runs on the mixing thread under the mixer lock.
using AudioGenerator = void (*)(int32_t* accum, uint32_t frames, void* user);
int AudioAddGenerator(AudioGenerator fn, void* user);
void AudioRemoveGenerator(AudioGenerator fn, void* user);

// Test hooks.
void AudioSetManualClock(bool on);       // before AudioOpenDevice
void AudioSetCapture(bool on);           // keeps every mixed frame
std::vector<int16_t> AudioTakeCapture(); // and empties it
enum : uint32_t {
    kAudioFaultOpen = 0x1,
    kAudioFaultCreate = 0x2,
    kAudioFaultDuplicate = 0x4,
    kAudioFaultSetFormat = 0x8,
    kAudioFaultLock = 0x10,
    kAudioFaultUnlock = 0x20,
};
void AudioSetFaults(uint32_t faults);          // each set bit makes that operation fail
void AudioFailDuplicatesAfter(int count);      // duplicates fail after count more; -1 = never
void AudioOverrideCaps(const AudioCaps* caps); // null restores the device's own
uint32_t AudioLiveBufferCount();
void AudioUseSimd(bool on); // off: the plain loops only (they must give the same output)
