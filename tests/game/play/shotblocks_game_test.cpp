// Enemy fire in the running game: an enemy of one behaviour type placed into a practice run fires on
// its ages through the real frame (behaviours, stage step, collisions), its bullets fly and leave, and
// its block goes idle once the last one is gone.
#include <gtest/gtest.h>

#include <memory>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/state.h"
#include "tests/game/harness/harness.h"

namespace {

constexpr int kSlot = 97;

struct Start {
    int32_t age;
    int pattern;
    bool operator==(const Start&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Start& s) { return os << "{age " << s.age << ": " << s.pattern << "}"; }

class EnemyFireInGame : public ::testing::Test {
  protected:
    // A practice run of stage 1 on the difficulty, started as the practice select starts one.
    void StartRun(int difficulty) {
        gh::Options options;
        options.path = gh::RenderPath::Software;
        options.keepPlayerAlive = true;
        game = std::make_unique<gh::Game>(options);
        ASSERT_EQ(game->Start(), 0);
        game->Run(2);
        Play().Difficulty = difficulty;
        Player().PlayerCharacter = 0;
        Play().practiceStage = 1;
        Shell().ReplayPlayback = 0;
        ASSERT_TRUE(StartGameSession());
        Shell().SceneNumber = 101;
        game->Run(1);
    }
    // The enemy as a stage would place it: alive, not hittable (so the ship's shots leave it be).
    static void Spawn(int type, int32_t x, int32_t y) {
        EnemyRecord& en = Enemy(kSlot);
        en = {};
        en.x = x;
        en.y = y;
        en.hitSize = 1550;
        en.BehaviourType = type;
        en.itemDrop = -1;
        en.EnemyImageType = 1;
        en.drawKind = 1;
        en.alive = 1;
    }
    // Passes until the enemy is gone and its block idle (at most `passes`), noting each start: a block
    // counter of 1 after a pass means the block was started in that pass, at the age the enemy had.
    std::vector<Start> Follow(int passes) {
        std::vector<Start> starts;
        for (int i = 0; i < passes; ++i) {
            game->Pass();
            const ShotEmitter& em = Block(kSlot).emitter;
            if (em.inUse && em.frame == 1) starts.push_back({Enemy(kSlot).age - 1, em.ShotPatternId});
            if (!Enemy(kSlot).alive && !em.inUse) break;
        }
        return starts;
    }
    std::unique_ptr<gh::Game> game;
};

TEST_F(EnemyFireInGame, ATypeOneEnemyFiresEverySixtyFramesOnNightmareAndLeaves) {
    StartRun(4);
    Spawn(1, 2000, 3000);
    const std::vector<Start> starts = Follow(3000);
    EXPECT_EQ(starts, (std::vector<Start>{{0, 1}, {60, 1}, {120, 1}, {180, 1}, {240, 1}, {300, 1}}));
    EXPECT_EQ(Enemy(kSlot).alive, 0); // flown off the top at age 319, and the block idle after it
    EXPECT_EQ(Block(kSlot).emitter.inUse, 0);
    EXPECT_EQ(Shell().SceneNumber, 101);
}

TEST_F(EnemyFireInGame, ARightHalfGunnerUsesItsOwnBeatOnHard) {
    StartRun(3);
    Spawn(47, 32000, 0);
    const std::vector<Start> starts = Follow(200);
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts[0], (Start{36, 93}));
    EXPECT_EQ(starts[1], (Start{48, 93}));
    EXPECT_EQ(starts[2], (Start{60, 93}));
}

} // namespace
