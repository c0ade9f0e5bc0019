// A run recorded through the game and played back from its saved slot: a minute of play with keys
// changing every few frames, pauses, bombs, deaths, enemies firing, gives the same play state on
// every recorded frame; a played-back run ends where its lives ran out.
#include <cstdio>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/game/harness/harness.h"

namespace {

using namespace rdv;

// The field of a test stage, run before every playing frame from the play state alone, so that the
// recording and its playback see it act alike: enemies drifting down and firing falling bullets.
class TestField : public gh::Driver {
  public:
    void BeforePass(gh::Game& game) override {
        if (game.Scene() != 101 || Play().PauseState >= 2 || Play().GameOverState != 0) return;
        const int32_t sf = Play().StageFrame;
        if (sf % 45 == 0) {
            const int x = 160 + (sf * 37) % 320;
            const int drop = (sf / 45) % 6 == 0 ? 100 : (sf / 45) % 3;
            CreateEnemy((sf / 45) % 2 ? 0 : 2, -1, 67, drop, x, -10);
        }
        for (int i = 1; i < kEnemySlots; ++i) {
            const EnemyRecord& e = Enemy(i);
            if (!e.alive || e.y < 2000 || (sf + i) % 14 != 0) continue;
            ShotBlock& b = Block(i);
            for (BulletRecord& u : b.bullets) {
                if (u.reserved) continue;
                u = BulletRecord{};
                u.kind = 10 + (sf / 14) % 8;
                u.x = e.x;
                u.y = e.y;
                u.reserved = 1;
                u.grazable = 1;
                u.glow = 1;
                u.angle = 157 + ((sf + i) % 5 - 2) * 20;
                break;
            }
            b.emitter.inUse = 1;
            b.emitter.ShotPatternId = -1; // moved here, not by a pattern
        }
        // The bullets' own motion: down and a little aside by their angle.
        for (ShotBlock& b : g_shotBlocks) {
            if (!b.emitter.inUse) continue;
            for (BulletRecord& u : b.bullets)
                if (u.reserved && u.kind < 190) {
                    u.x += (u.angle - 157) * 2;
                    u.y += 330;
                }
        }
    }
};

// Keys that change every few frames, from a fixed sequence.
class KeyScript : public gh::Driver {
  public:
    bool quiet = false;
    void BeforePass(gh::Game& game) override {
        if (game.Scene() != 101) return;
        if (left_-- <= 0) {
            left_ = 2 + Next() % 7;
            keys_.clear();
            const uint32_t r = Next();
            if (r & 1) keys_.push_back(kKeyLeft);
            if (r & 2) keys_.push_back(kKeyRight);
            if (r & 4) keys_.push_back(kKeyUp);
            if (r & 8) keys_.push_back(kKeyDown);
            if ((r >> 4) % 4 != 0) keys_.push_back(kKeyZ);
            if ((r >> 6) % 5 == 0) keys_.push_back((r >> 9) & 1 ? kKeyLeftShift : kKeyRightShift);
            if ((r >> 10) % 23 == 0) keys_.push_back(kKeyX);
            if ((r >> 15) % 17 == 0) keys_.push_back(kKeyV);
            if ((r >> 20) % 13 == 0) keys_.push_back(kKeyC);
            if ((r >> 25) % 19 == 0) keys_.push_back((r >> 30) & 1 ? kKeyLeftCtrl : kKeyRightCtrl);
        }
        // The menu gets no play keys, nor the frames around it (a held Z would choose "resume").
        if (Play().PauseState >= 2 || quiet) return;
        for (int k : keys_) game.DriverKeys().insert(k);
    }

  private:
    uint32_t Next() {
        state_ = state_ * 1103515245u + 12345u;
        return state_ >> 1;
    }
    uint32_t state_ = 20241212;
    int left_ = 0;
    std::vector<int> keys_;
};

// The test's own starting lives, stocks and money, on both sides of a recording: enough for a
// minute of stage 1 with the test field's extra fire and the mid-boss's stakes, or one life.
void StartTestRun(int lives) {
    Player().lives = lives;
    for (int32_t& stock : Player().weaponStock) stock = lives;
    if (lives > 1) Player().money = 200;
}

struct Recording {
    std::vector<uint64_t> hashes; // after each recorded frame
    std::vector<uint8_t> slotFile;
    int deaths = 0, kills = 0, grazes = 0, bombs = 0, pauses = 0;
    int gameOverPass = -1;
};

bool Recorded(int32_t& length) {
    const int32_t now = ReplayHeaderGet(kHeaderStreamLength);
    const bool grew = now != length;
    length = now;
    return grew;
}

// A recorded story run starts as the difficulty select starts it.
void StartRecording(int difficulty, int character) {
    Play().Difficulty = difficulty;
    Player().PlayerCharacter = character;
    Play().practiceStage = 0;
    Shell().ReplayPlayback = 0;
    Shell().SceneNumber = 101;
    EXPECT_TRUE(StartGameSession());
}

// The run's end as the shell saves it: the header (with the last stage reached), then the stream
// written so far.
std::vector<uint8_t> SaveSlot(const gh::Game& game, int lastStage) {
    std::fclose(Shell().ReplayFile);
    Shell().ReplayFile = nullptr;
    ReplayHeaderSet(kHeaderScore, lastStage - 1);
    std::vector<uint8_t> slot(Shell().ReplayHeaderBuffer, Shell().ReplayHeaderBuffer + kReplayHeaderSize);
    std::vector<uint8_t> stream = game.ReadFile("replay00.dat");
    EXPECT_EQ(static_cast<int32_t>(stream.size()), ReplayHeaderGet(kHeaderStreamLength));
    slot.insert(slot.end(), stream.begin(), stream.end());
    return slot;
}

Recording Record(gh::Game& game, int frames, int lives) {
    Recording rec;
    TestField field;
    KeyScript keys;
    game.Add(&field);
    game.Add(&keys);
    StartRecording(2, 0);
    StartTestRun(lives);
    int32_t length = 0;
    int lastLives = Player().lives, lastBombs = Player().bombs;
    for (int pass = 0; (int)rec.hashes.size() < frames && pass < frames * 2; ++pass) {
        // Pauses: Esc pressed for three passes at a few places, then again to resume.
        const int at = pass % 900;
        keys.quiet = at >= 290 && at < 350;
        if (at == 300 || at == 340) game.Hold(kKeyEscape);
        if (at == 303 || at == 343) game.Release(kKeyEscape);
        if (at == 320) game.Hold(kKeyDown);
        if (at == 322) game.Release(kKeyDown);
        if (!game.Pass()) break;
        if (Play().PauseState >= 2 && at == 310) ++rec.pauses;
        if (Play().GameOverState == 2) {
            rec.gameOverPass = pass;
            break;
        }
        if (Recorded(length)) rec.hashes.push_back(game.Hash());
        rec.deaths += Player().lives < lastLives;
        rec.bombs += Player().bombs < lastBombs && Player().bombTimer == 59;
        lastLives = Player().lives;
        lastBombs = Player().bombs;
    }
    rec.kills = Player().score;
    rec.grazes = Play().GrazeCount;
    EXPECT_EQ(ReplayHeaderGet(kHeaderStreamLength), static_cast<int32_t>(rec.hashes.size() * 2));
    rec.slotFile = SaveSlot(game, 1);
    return rec;
}

// Plays slot 1 back; the hash after each played frame, up to `frames` or the end of the run.
// A playback of slot 1 from a stage, as the replay list starts it.
void StartPlayback(gh::Game& game, const std::vector<uint8_t>& slotFile, int startStage) {
    game.WriteFile("replay01.dat", slotFile);
    Shell().ReplayPlayback = 1;
    Shell().ReplayListRow = 0;
    Shell().ReplayListPage = 0;
    Shell().PlaybackStartStage = startStage;
    Shell().SceneNumber = 101;
    EXPECT_TRUE(StartGameSession());
}

std::vector<uint64_t> PlayBack(gh::Game& game, const std::vector<uint8_t>& slotFile, int frames, int lives,
                               int* endScenePass = nullptr) {
    StartPlayback(game, slotFile, 1);
    StartTestRun(lives);
    TestField field;
    game.Add(&field);
    std::vector<uint64_t> hashes;
    for (int pass = 0; pass < frames; ++pass) {
        if (!game.Pass()) break;
        if (game.Scene() != 101) {
            if (endScenePass) *endScenePass = pass;
            break;
        }
        hashes.push_back(game.Hash());
    }
    return hashes;
}

TEST(ReplayTest, AMinuteOfPlayPlaysBackFrameForFrame) {
    constexpr int kFrames = 3600;
    Recording rec;
    {
        gh::Game game({.draw = false});
        ASSERT_EQ(game.Start(), 0);
        rec = Record(game, kFrames, 40);
    }
    ASSERT_EQ(rec.gameOverPass, -1);
    ASSERT_EQ((int)rec.hashes.size(), kFrames);
    // The minute saw the things a replay must carry.
    EXPECT_GE(rec.pauses, 2);
    EXPECT_GE(rec.deaths, 1);
    EXPECT_GE(rec.bombs, 1);
    EXPECT_GT(rec.grazes, 0);

    gh::Game game({.draw = false});
    ASSERT_EQ(game.Start(), 0);
    std::vector<uint64_t> played = PlayBack(game, rec.slotFile, kFrames, 40);
    ASSERT_EQ(played.size(), rec.hashes.size());
    for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], rec.hashes[i]) << "frame " << i;
}

TEST(ReplayTest, PlaybackEndsWhereTheLivesRanOut) {
    Recording rec;
    {
        gh::Game game({.draw = false});
        ASSERT_EQ(game.Start(), 0);
        rec = Record(game, 20000, 1);
    }
    ASSERT_GE(rec.gameOverPass, 0) << "the last life was lost";
    ASSERT_FALSE(rec.hashes.empty());

    gh::Game game({.draw = false});
    ASSERT_EQ(game.Start(), 0);
    int endPass = -1;
    std::vector<uint64_t> played = PlayBack(game, rec.slotFile, 20000, 1, &endPass);
    // Every recorded frame matches. The frame that opened the game-over menu was not recorded; the
    // playback runs it without keys, and the same death takes it to the title instead.
    EXPECT_EQ(played.size(), rec.hashes.size());
    EXPECT_EQ(endPass, (int)rec.hashes.size()) << "the frame after the stream's end ends the run";
    for (size_t i = 0; i < played.size() && i < rec.hashes.size(); ++i) ASSERT_EQ(played[i], rec.hashes[i]) << i;
    EXPECT_EQ(game.Scene(), 0);
    EXPECT_EQ(Enemy(1).alive, 0);
}

} // namespace

namespace {

// Leaves the between-stage shop by its next-stage row: Down to the row, then Z.
class ShopLeaver : public gh::Driver {
  public:
    void BeforePass(gh::Game& game) override {
        if (game.Scene() != 101 || !Play().BetweenStagesFlag) return;
        std::set<int>& keys = game.DriverKeys();
        keys.clear();
        if (Play().ShopCursor != 5)
            keys.insert(kKeyDown);
        else if (game.Passes() % 2 == 0)
            keys.insert(kKeyZ);
    }
};

TEST(ReplayTest, PlaybackFromALaterStageFollowsTheRecording) {
    Recording rec;
    int32_t snapshotLength = -1;
    {
        gh::Game game({.keepPlayerAlive = true, .draw = false});
        ASSERT_EQ(game.Start(), 0);
        gh::ScriptedPlayer player;
        ShopLeaver shop;
        gh::Watchdog watchdog;
        game.Add(&player);
        game.Add(&shop);
        game.Add(&watchdog);
        StartRecording(1, 1);
        int32_t length = 0;
        int stage2Frames = 0;
        for (int pass = 0; pass < 40000 && stage2Frames < 600; ++pass) {
            ASSERT_TRUE(game.Pass()) << "pass " << pass;
            if (Recorded(length)) rec.hashes.push_back(game.Hash());
            if (Play().stage == 2 && !Play().BetweenStagesFlag) ++stage2Frames;
        }
        ASSERT_EQ(Play().stage, 2) << "stage 1 was cleared";
        snapshotLength = ReplayHeaderGet(HeaderByStage(kHeaderStageStreamLength, 1));
        rec.slotFile = SaveSlot(game, 2);
    }
    ASSERT_GT(snapshotLength, 0);

    gh::Game game({.keepPlayerAlive = true, .draw = false});
    ASSERT_EQ(game.Start(), 0);
    StartPlayback(game, rec.slotFile, 2);
    EXPECT_EQ(Play().stage, 2);
    // The first frame played is the one after the frame in which the shop was left.
    const size_t first = static_cast<size_t>(snapshotLength + 2) / 2;
    ASSERT_LT(first, rec.hashes.size());
    for (size_t i = first; i < rec.hashes.size(); ++i) {
        ASSERT_TRUE(game.Pass());
        ASSERT_EQ(game.Hash(), rec.hashes[i]) << "frame " << i << ", " << i - first << " into stage 2";
    }
}

} // namespace
