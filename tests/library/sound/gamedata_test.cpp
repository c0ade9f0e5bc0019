// The game's own sound files, made by the placeholder data generator: every music track loads
// and loops at its loop point without a gap, every sound effect loads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "library/sound/api.h"
#include "library/sound/playback.h"
#include "library/sound/sounddata.h"
#include "sound_fixtures.h"
#include "tools/datagen/generate.h"

namespace {

using namespace soundtest;

bool IsSound(const datagen::Entry& e) {
    return e.path.rfind("Data/bgm/", 0) == 0 || e.path.rfind("Data/sound/", 0) == 0;
}

// The sound part of Data/, made once into the test's folder. Tests may run at the same time in
// separate processes: each makes its own copy and the first to rename it into place wins.
std::string GameData() {
    const std::filesystem::path dir = std::filesystem::current_path() / "gamedata";
    std::error_code ec;
    if (!std::filesystem::exists(dir / "Data/bgm/M018.mp3", ec)) {
        const std::filesystem::path tmp = dir.string() + "-" + std::to_string(getpid());
        datagen::Options options;
        options.outDir = tmp.string();
        options.filter = IsSound;
        options.pack = false;
        std::string error;
        if (!datagen::Generate(options, &error)) {
            ADD_FAILURE() << error;
            return "";
        }
        std::filesystem::rename(tmp, dir, ec);
        if (ec) std::filesystem::remove_all(tmp, ec);
    }
    return dir.string() + "/";
}

// Loop points of tracks 0..18 in samples; -1: none (the track loops whole).
const int32_t kLoopPoints[19] = {-1, 44100, 529200, 0,     0,  0,      498330, -1, 97461, 425124,
                                 0,  90404, 0,      88200, -1, 639450, 238140, -1, -1};
const char* const kTracks[19] = {"M001", "M002",  "M003",  "M004", "M005", "M006", "M007",
                                 "M008", "M009a", "M009b", "M010", "M011", "M012", "M013",
                                 "M014", "M015",  "M016",  "M017", "M018"};

using GameSounds = SoundSystem;

TEST_F(GameSounds, EveryTrackLoopsAtItsLoopPointWithoutAGap) {
    SelectFileFunctions(nullptr);
    const std::string root = GameData();
    ASSERT_FALSE(root.empty());
    for (int t = 0; t < 19; ++t) {
        SCOPED_TRACE(kTracks[t]);
        const std::string path = root + "Data/bgm/" + kTracks[t] + ".mp3";
        const int h = LoadSoundFile(path.c_str(), 3, -1);
        ASSERT_NE(h, -1);
        SoundData* s = GetSoundData(h);
        EXPECT_EQ(s->format.samplesPerSec, 44100u);
        ASSERT_EQ(s->format.channels, 2);
        const std::vector<uint8_t> pcm(static_cast<uint8_t*>(s->pcm),
                                       static_cast<uint8_t*>(s->pcm) + s->pcmSize);
        const int32_t loop = kLoopPoints[t] < 0 ? 0 : kLoopPoints[t];
        if (kLoopPoints[t] >= 0) {
            ASSERT_EQ(SetSoundLoopPosition(kLoopPoints[t], h), 0);
            ASSERT_EQ(SetSoundLoopPosition(kLoopPoints[t], h), 0) << "set again at every request";
        }
        ASSERT_EQ(SetSoundHandleVolume(255, h), 0);
        AudioTakeCapture();
        ASSERT_EQ(PlaySoundHandle(h, 3, 1), 0);
        // Through the end and one second past it, in steps of about a frame of the game.
        const size_t frames = pcm.size() / 4 + 44100;
        for (size_t done = 0; done < frames; done += 735) {
            ProcessStreamSounds();
            Mix(735);
        }
        std::vector<int16_t> got = AudioTakeCapture();
        const size_t n = pcm.size(), start = size_t(loop) * 4;
        for (size_t i = 0; i < got.size() * 2; i += 4) {
            const size_t at = i < n ? i : start + (i - n) % (n - start);
            ASSERT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(got.data()) + i, &pcm[at], 4), 0)
                << "frame " << i / 4 << " of " << n / 4;
        }
        StopSoundHandle(h);
        DeleteSoundHandle(h);
    }
}

TEST_F(GameSounds, EverySoundEffectLoads) {
    SelectFileFunctions(nullptr);
    const std::string root = GameData();
    ASSERT_FALSE(root.empty());
    int effects = 0;
    for (const datagen::Entry& e : datagen::Manifest()) {
        if (e.path.rfind("Data/sound/", 0) != 0) continue;
        SCOPED_TRACE(e.path);
        const int h = LoadSoundFile((root + e.path).c_str(), 3, -1);
        ASSERT_NE(h, -1);
        EXPECT_EQ(GetSoundData(h)->bufferCount, 3);
        EXPECT_EQ(PlaySoundHandle(h, 1, 1), 0);
        ++effects;
    }
    EXPECT_EQ(effects, 29);
    Mix(4410);
}

} // namespace
