// Story replays played from stage 2 through the replay list: a slot whose snapshot holds a counter no
// run can reach is refused like a damaged slot (the cancel sound, the list stays); one whose counters
// stand at the limits of a real run plays thousands of frames with every counter sound.
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "game/play/objects.h"
#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "library/sound/playback.h"
#include "platform/audio/audio.h"
#include "tests/game/harness/harness.h"
#include "tests/game/shell/screens_support.h"

namespace {

using namespace rdv;
using Bytes = std::vector<uint8_t>;

// The snapshot of stage 1 (what a playback from stage 2 starts with) as a plain run leaves it.
struct Snapshot {
    int32_t score = 900000, lives = 5, extends = 0, bombs = 2, fragments = 0, graze = 120;
    int32_t money = 30, moneyEarned = 60, powerPoints = 90, powerCap = 100;
};

constexpr int kFrames = 4000;

// A story slot of Normal that reached stage 3. Its stream from stage 2 on holds the shot and the
// ship sweeping left and right, so that the run kills, grazes and picks items up.
Bytes Slot(const Snapshot& s) {
    Bytes h(kReplayHeaderSize, 0);
    SetHeaderWord(h.data(), kHeaderVersion, kReplayVersion);
    SetHeaderWord(h.data(), kHeaderDifficulty, 2);
    for (int i = 0; i < 10; ++i) SetHeaderWord(h.data(), kHeaderName + 4 * i, 64 + i);
    SetHeaderWord(h.data(), HeaderByStage(kHeaderScore, 0), 2);
    SetHeaderWord(h.data(), HeaderByStage(kHeaderScore, 2), 2500000);
    SetHeaderWord(h.data(), HeaderByStage(kHeaderLives, 0), 2500000);
    for (int k = 0; k <= 2; ++k) SetHeaderWord(h.data(), HeaderByStage(kHeaderLevel, k), 3);
    const auto put = [&](int base, int32_t v) { SetHeaderWord(h.data(), HeaderByStage(base, 1), v); };
    put(kHeaderScore, s.score);
    put(kHeaderLives, s.lives);
    put(kHeaderExtends, s.extends);
    put(kHeaderBombs, s.bombs);
    put(kHeaderBombFragments, s.fragments);
    put(kHeaderGrazeCount, s.graze);
    put(kHeaderMoney, s.money);
    put(kHeaderMoneyEarned, s.moneyEarned);
    put(kHeaderPowerPoints, s.powerPoints);
    put(kHeaderPowerCap, s.powerCap);
    for (int w = 0; w < 5; ++w) {
        SetHeaderWord(h.data(), HeaderRow(kHeaderUpgrades, 1, w), 8);
        SetHeaderWord(h.data(), HeaderRow(kHeaderWeaponStocks, 1, w), 3);
    }
    // Stage 1 left after 1000 frames; the frame that left the shop, then stage 2.
    const int stage1Bytes = 2000;
    put(kHeaderStageStreamLength, stage1Bytes);
    Bytes stream(size_t(stage1Bytes) + 2, 0);
    for (int f = 0; f < kFrames; ++f) {
        const bool right = (f / 90) % 2 == 0;
        stream.push_back(right ? 0x08 : 0x04); // byte A: Right or Left
        stream.push_back(0x01);                // byte B: Z
    }
    SetHeaderWord(h.data(), kHeaderStreamLength, int32_t(stream.size()));
    h.insert(h.end(), stream.begin(), stream.end());
    return h;
}

class ReplaySnapshot : public ::testing::Test {
  protected:
    void SetUp() override {
        // Nothing is mixed: a sound that was started stays playing, whatever the machine's speed.
        AudioSetManualClock(true);
        game.WriteFile("replay01.dat", Slot(Snapshot{}));
        ASSERT_EQ(game.Start(), 0);
        game.Run(2);
        // The title's third item, the list (scene 5 scans the slots and gives way to it).
        Press(kKeyDown, 2);
        Press(kKeyZ);
        game.Run(1);
        ASSERT_EQ(game.Scene(), 6);
        ASSERT_NE(Shell().ReplayListScore[0], -1);
    }
    void TearDown() override {
        game.End();
        AudioSetManualClock(false);
    }
    void Press(int key, int times = 1) { screens_support::Press(game, key, times); }
    // Slot 1 from stage 2, as a player chooses it; whether the cancel sound was played.
    bool ChooseStage2(const Bytes& slot) {
        game.WriteFile("replay01.dat", slot);
        Press(kKeyZ);
        EXPECT_EQ(Screens().ReplayMenuMode, 1);
        Press(kKeyDown);
        EXPECT_EQ(Screens().ReplayStageCursor, 1);
        StopSoundHandle(Res().soundCancel);
        Press(kKeyZ);
        return CheckSoundHandlePlaying(Res().soundCancel) == 1;
    }
    gh::Game game{{.keepPlayerAlive = true, .draw = false}};
};

TEST_F(ReplaySnapshot, CountersNoRunReachesAreRefusedAtTheList) {
    struct Case {
        const char* what;
        Snapshot snapshot;
    };
    const auto with = [](auto change) {
        Snapshot s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"score at the top", with([](Snapshot& s) { s.score = INT32_MAX; })},
        {"graze count at the top", with([](Snapshot& s) { s.graze = INT32_MAX; })},
        {"money earned at the top", with([](Snapshot& s) { s.moneyEarned = INT32_MAX; })},
        {"money at the top", with([](Snapshot& s) { s.money = INT32_MAX; })},
        {"lives at the top", with([](Snapshot& s) { s.lives = INT32_MAX; })},
        {"lives at the top with an extend due", with([](Snapshot& s) {
             s.lives = INT32_MAX;
             s.score = 1000000;
         })},
        {"bombs at the top", with([](Snapshot& s) { s.bombs = INT32_MAX; })},
        {"a negative score", with([](Snapshot& s) { s.score = -1; })},
        {"one stage's score too many", with([](Snapshot& s) { s.score = 300000001; })},
        {"one stage's grazes too many", with([](Snapshot& s) { s.graze = 30001; })},
        {"one stage's money too much", with([](Snapshot& s) { s.moneyEarned = 5011; })},
        {"lives above the panel's 15", with([](Snapshot& s) { s.lives = 16; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ChooseStage2(Slot(c.snapshot))) << "the cancel sound";
        EXPECT_EQ(game.Scene(), 6) << "the list stays";
        EXPECT_EQ(Screens().ReplayMenuMode, 0);
        EXPECT_EQ(Shell().ReplayPlayback, 0);
        EXPECT_EQ(Shell().ReplayFile, nullptr);
    }
    // The plain slot still plays.
    EXPECT_FALSE(ChooseStage2(Slot(Snapshot{})));
    EXPECT_EQ(game.Scene(), 101);
}

// Every counter at the largest value a snapshot of stage 1 may hold, an extend due at the start:
// the run plays on, the counters grow from there and none leaves its range.
TEST_F(ReplaySnapshot, CountersAtTheirLimitsPlayThousandsOfFrames) {
    Snapshot s;
    s.score = 300000000;
    s.graze = 30000;
    s.moneyEarned = 5010;
    s.money = 5010;
    s.lives = 15;
    s.extends = 0; // nine extends due
    s.bombs = 6;
    s.fragments = 89;
    s.powerCap = 180;
    s.powerPoints = 180;
    ASSERT_FALSE(ChooseStage2(Slot(s)));
    ASSERT_EQ(game.Scene(), 101);
    ASSERT_EQ(Shell().ReplayPlayback, 1);
    EXPECT_EQ(Play().stage, 2);
    game.Run(1);
    EXPECT_EQ(Player().extends, 9);
    EXPECT_EQ(Player().lives, 15) << "the panel cuts the extends' lives to 15";

    int32_t score = Player().score, graze = Play().GrazeCount;
    int frames = 0;
    for (; frames < kFrames && game.Scene() == 101; ++frames) {
        ASSERT_TRUE(game.Pass());
        ASSERT_GE(Player().score, score) << "frame " << frames;
        ASSERT_GE(Play().GrazeCount, graze) << "frame " << frames;
        score = Player().score;
        graze = Play().GrazeCount;
        ASSERT_GE(Play().MoneyEarned, 0);
        ASSERT_GE(Player().money, 0);
        ASSERT_LE(Player().lives, 15);
        ASSERT_LE(Player().bombs, 6);
    }
    EXPECT_EQ(frames, kFrames);
    EXPECT_GT(Player().score, 300000000) << "the run scored";
    EXPECT_GT(Play().GrazeCount, 30000) << "the run grazed";
}

} // namespace
