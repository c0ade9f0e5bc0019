// A run recorded through the keyboard and a joypad, saved into a slot and played back on every
// render path: the play state must be the same after every frame of the stream.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "platform/input/input.h"
#include "tests/game/harness/harness.h"

namespace {

using namespace rdv;

constexpr int kRecordedPasses = 600;

// Keys a player adds to the scripted player's: the weapon and level keys, right Shift, a pause, and
// the shot from the joypad for a while.
void PlayerExtras(gh::Game& game, std::set<int>& keys) {
    const int pass = game.Passes();
    if (pass == 100 || pass == 101 || pass == 450) keys.insert(kKeyV);
    if (pass == 150 || pass == 520) keys.insert(kKeyC);
    if (pass >= 200 && pass < 260) keys.insert(kKeyRightShift);
    if (pass == 300 || pass == 340) keys.insert(kKeyEscape); // pause, then resume
    if (pass >= 400 && pass < 480) {
        keys.erase(kKeyZ);
        keys.insert(kKeyUp);
    }
    input::SetVirtualPadButton(game.PadHook(), 0, pass >= 420 && pass < 470);
}

struct Recording {
    gh::HashRecorder hashes;
    std::vector<uint8_t> slot;
};

// Records the run without drawing and saves it into slot 15 (row 4, page 1).
void Record(Recording* out) {
    gh::Options options;
    options.keepPlayerAlive = true;
    options.pad = true;
    options.draw = false; // the playbacks draw, on each path
    gh::Game game(options);
    ASSERT_EQ(game.Start(), 0);
    ScoreFile().padButtons[0] = 1; // the shot on button 1
    gh::ScriptedPlayer player;
    player.extra = PlayerExtras;
    game.Add(&player);
    game.Add(&out->hashes);
    gh::StartRecordedRun(2, 0, 0); // a story run of difficulty 2 with the first character
    ASSERT_EQ(Shell().SceneNumber, 101);
    game.Run(kRecordedPasses);
    ASSERT_EQ(game.Scene(), 101);
    FinishReplayRecording();
    Shell().ReplayListRow = 4;
    Shell().ReplayListPage = 1;
    SaveReplayFile();
    out->slot = game.ReadFile("replay15.dat");
}

// Plays the slot back on one path; the hashes of its frames.
void PlayBack(const Recording& recording, gh::RenderPath path, gh::HashRecorder* played) {
    gh::Options options;
    options.path = path;
    options.keepPlayerAlive = true;
    gh::Game game(options);
    game.WriteFile("replay15.dat", recording.slot);
    ASSERT_EQ(game.Start(), 0);
    game.Add(played);
    Shell().ReplayPlayback = 1;
    Shell().ReplayListRow = 4;
    Shell().ReplayListPage = 1;
    Shell().PlaybackStartStage = 1;
    Shell().SceneNumber = 101;
    ASSERT_TRUE(StartGameSession());
    // The viewer fast-forwards with Ctrl and pauses for a while: neither reaches the play.
    game.Hold(kKeyLeftCtrl);
    game.Run(200);
    game.Release(kKeyLeftCtrl);
    game.Tap(kKeyEscape);
    game.Run(30);
    game.Tap(kKeyEscape);
    game.Run(30);
    game.RunUntil([&] { return played->hashes.size() >= recording.hashes.hashes.size(); }, 2 * kRecordedPasses);
}

TEST(ReplayRun, PlaysBackFrameForFrameOnEveryRenderPath) {
    Recording recording;
    Record(&recording);
    ASSERT_GT(recording.slot.size(), size_t(kReplayHeaderSize));
    // The paused frames are not in the stream.
    EXPECT_LT(recording.hashes.hashes.size(), size_t(kRecordedPasses) - 1);
    for (gh::RenderPath path : gh::kAllRenderPaths) {
        SCOPED_TRACE(gh::RenderPathName(path));
        gh::HashRecorder played;
        PlayBack(recording, path, &played);
        int common = 0;
        EXPECT_EQ(gh::FirstDifference(recording.hashes, played, &common), -1);
        EXPECT_EQ(common, int(recording.hashes.hashes.size()));
    }
}

} // namespace
