// MIDI through FluidSynth into the mixer with the manual clock: heard, ended once, closed.
#include "platform/midi/midi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace {

// A Standard MIDI File of one note of about 0.25 s (480 ticks a beat at 120 bpm).
std::vector<uint8_t> OneNote() {
    std::vector<uint8_t> track = {0x00, 0xC0, 0x00,         // piano
                                  0x00, 0x90, 60,   100,    // note on
                                  0x81, 0x70, 0x80, 60,  0, // 240 ticks later, note off
                                  0x00, 0xFF, 0x2F, 0x00};  // end of track
    std::vector<uint8_t> f = {'M', 'T',  'h',  'd', 0,   0,   0,   6, 0, 0, 0,
                              1,   0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())};
    f.insert(f.end(), track.begin(), track.end());
    return f;
}

TEST(Midi, PlaysIsHeardEndsOnceAndCloses) {
    AudioSetManualClock(true);
    ASSERT_EQ(AudioOpenDevice(), 0);
    const std::string path = "one_note.mid";
    std::vector<uint8_t> smf = OneNote();
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(smf.data(), 1, smf.size(), f);
    std::fclose(f);
    EXPECT_EQ(midi::Open("missing.mid"), -1);
    int dev = midi::Open(path.c_str());
    ASSERT_GT(dev, 0);
    EXPECT_EQ(midi::IsPlaying(dev), 0);
    ASSERT_EQ(midi::PlayFromStart(dev), 0);
    EXPECT_EQ(midi::IsPlaying(dev), 1);
    std::vector<int16_t> out(2 * 4410);
    double energy = 0;
    int finished = 0, id = 0;
    for (int i = 0; i < 30 && !finished; ++i) { // up to 3 s
        AudioMixFrames(out.data(), 4410);
        for (int16_t v : out)
            energy += double(v) * v;
        finished = midi::TakeFinished(&id);
    }
    EXPECT_GT(energy, 0.0);
    ASSERT_EQ(finished, 1);
    EXPECT_EQ(id, dev);
    EXPECT_EQ(midi::IsPlaying(dev), 0);
    EXPECT_EQ(midi::TakeFinished(&id), 0);
    EXPECT_EQ(midi::Close(dev), 0);
    EXPECT_EQ(midi::Close(dev), -1);
    EXPECT_EQ(midi::IsPlaying(dev), -1);
    AudioCloseDevice();
    AudioSetManualClock(false);
    std::remove(path.c_str());
}

} // namespace
