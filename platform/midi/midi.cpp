// The MIDI devices: one FluidSynth synthesizer and player per device, rendered on the mixing
// thread as a generator of platform/audio.
#include "platform/midi/midi.h"

#include <fluidsynth.h>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace midi {

namespace {

struct Device {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    std::string path;
    bool playing = false; // touched under the mixer lock (in the generator) or with it held
};

struct State {
    std::mutex lock; // the device table; the generator runs under the mixer lock and takes it too
    std::map<int, Device*> devices;
    std::deque<int> finished;
    int nextId = 1;
    std::vector<float> left, right;
};

State& S() {
    static State s;
    return s;
}

void Generate(int32_t* accum, uint32_t frames, void* user) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.devices.find(int(reinterpret_cast<intptr_t>(user)));
    if (it == s.devices.end() || !it->second->playing) return;
    Device* d = it->second;
    s.left.assign(frames, 0.0f);
    s.right.assign(frames, 0.0f);
    fluid_synth_write_float(d->synth, int(frames), s.left.data(), 0, 1, s.right.data(), 0, 1);
    for (uint32_t i = 0; i < frames; ++i) {
        accum[2 * i] += int32_t(std::clamp(s.left[i], -1.0f, 1.0f) * 32767.0f);
        accum[2 * i + 1] += int32_t(std::clamp(s.right[i], -1.0f, 1.0f) * 32767.0f);
    }
    // The player may keep counting ticks past the last event: the song is over once every track
    // has ended and the last voice has died away.
    const bool pastEnd = fluid_player_get_current_tick(d->player) >= fluid_player_get_total_ticks(d->player);
    if (fluid_player_get_status(d->player) == FLUID_PLAYER_DONE ||
        (pastEnd && fluid_synth_get_active_voice_count(d->synth) == 0)) {
        fluid_player_stop(d->player);
        d->playing = false;
        s.finished.push_back(it->first);
    }
}

void Destroy(Device* d) {
    if (d->player) delete_fluid_player(d->player);
    if (d->synth) delete_fluid_synth(d->synth);
    if (d->settings) delete_fluid_settings(d->settings);
    delete d;
}

// A player at the start of the file, or false.
bool NewPlayer(Device* d) {
    if (d->player) delete_fluid_player(d->player);
    d->player = new_fluid_player(d->synth);
    return d->player && fluid_player_add(d->player, d->path.c_str()) == FLUID_OK;
}

} // namespace

int Open(const char* path) {
    if (!path || !AudioDeviceIsOpen() || !fluid_is_midifile(path)) return -1;
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    auto* d = new Device();
    d->path = path;
    d->settings = new_fluid_settings();
    if (d->settings) fluid_settings_setnum(d->settings, "synth.sample-rate", double(kAudioOutputRate));
    d->synth = d->settings ? new_fluid_synth(d->settings) : nullptr;
    if (!d->synth || fluid_synth_sfload(d->synth, kDefaultSoundFont, 1) == FLUID_FAILED || !NewPlayer(d)) {
        Destroy(d);
        return -1;
    }
    State& s = S();
    int id;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        id = s.nextId++;
        s.devices[id] = d;
    }
    AudioAddGenerator(Generate, reinterpret_cast<void*>(intptr_t(id)));
    return id;
}

int PlayFromStart(int device) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.devices.find(device);
    if (it == s.devices.end()) return -1;
    Device* d = it->second;
    fluid_synth_system_reset(d->synth);
    if (!NewPlayer(d) || fluid_player_play(d->player) != FLUID_OK) return -1;
    d->playing = true;
    return 0;
}

int Close(int device) {
    State& s = S();
    Device* d;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.devices.find(device);
        if (it == s.devices.end()) return -1;
        d = it->second;
        s.devices.erase(it);
        s.finished.erase(std::remove(s.finished.begin(), s.finished.end(), device), s.finished.end());
    }
    // After this the mixer no longer calls the generator for the device.
    AudioRemoveGenerator(Generate, reinterpret_cast<void*>(intptr_t(device)));
    fluid_player_stop(d->player);
    Destroy(d);
    return 0;
}

int IsPlaying(int device) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.devices.find(device);
    if (it == s.devices.end()) return -1;
    return it->second->playing ? 1 : 0;
}

int TakeFinished(int* device) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.finished.empty()) return 0;
    if (device) *device = s.finished.front();
    s.finished.pop_front();
    return 1;
}

} // namespace midi
