// The status panel through the game harness: the play values it keeps in line every frame (shown
// high score, lives, shot level, the locked level, the plates' scroll, stage 7's title fade) and
// its picture for a full state, levels of 10 included.
#include <gtest/gtest.h>

#include <functional>

#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/game/harness/harness.h"
#include "tests/game/shell/screens_support.h"

namespace {

// Each test gets its own harness game, started and run for two frames before the scene is
// switched, so that the panel drawn later lands on an otherwise empty frame.
class StatusPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before its body runs on a game that failed to start.
        ASSERT_EQ(game.Start(), 0);
        game.Run(2);
        // A scene that draws nothing, so that the frame holds the panel alone.
        Shell().SceneNumber = 4;
        // One more frame lets the scene change take effect before any test draws.
        game.Run(1);
    }
    gh::Game game;
};

TEST_F(StatusPanel, KeepsThePlayValuesItShowsInLine) {
    // One row per rule: set writes the inputs, a single DrawStatusPanel call runs, and get reads
    // back the value the panel corrected; expected is what that one call leaves.
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<int()> get;
        int expected;
    };
    PlayState& play = Play();
    PlayerState& player = Player();
    // The shot-level rows agree with the smaller of powerLevel and the current weapon's
    // upgradeLevel (4 against 7 gives 4, 10 against 8 gives 8), and the locked-level rows give 3
    // from money 3 but stop at 5 with money 40.
    const Case cases[] = {
        {"the high score follows the score", [&] { Shell().ShownHighScore = 100; player.score = 500; },
         [] { return Shell().ShownHighScore; }, 500},
        {"a pool-full marker above the score stays", [&] { Shell().ShownHighScore = 98700; player.score = 500; },
         [] { return Shell().ShownHighScore; }, 98700},
        {"lives above 15 are cut", [&] { player.lives = 20; }, [&] { return player.lives; }, 15},
        {"15 lives stay", [&] { player.lives = 15; }, [&] { return player.lives; }, 15},
        {"shot level below the upgrade", [&] { player.powerLevel = 4; player.weapon = 1; player.upgradeLevel[1] = 7; },
         [&] { return player.shotLevel; }, 4},
        {"shot level at the upgrade", [&] { player.powerLevel = 10; player.weapon = 3; player.upgradeLevel[3] = 8; },
         [&] { return player.shotLevel; }, 8},
        {"the locked level follows little money", [&] { play.levelKeyLocked = 1; player.money = 3; player.level = 5; },
         [&] { return player.level; }, 3},
        {"the locked level is at most 5", [&] { play.levelKeyLocked = 1; player.money = 40; player.level = 1; },
         [&] { return player.level; }, 5},
        {"an unlocked level stays", [&] { play.levelKeyLocked = 0; player.money = 0; player.level = 4; },
         [&] { return player.level; }, 4},
        {"the plates scroll up two a frame",
         [&] { play.BossGaugeShown = 1; play.BossPhaseCount = 5; play.BossPlateY = 244; },
         [&] { return play.BossPlateY; }, 242},
        {"the plates stop at 175", [&] { play.BossGaugeShown = 1; play.BossPhaseCount = 5; play.BossPlateY = 176; },
         [&] { return play.BossPlateY; }, 175},
        {"the plates wait while paused",
         [&] { play.BossGaugeShown = 1; play.BossPhaseCount = 5; play.BossPlateY = 244; play.PauseState = 2; },
         [&] { return play.BossPlateY; }, 244},
        {"the plates wait at the game-over menu",
         [&] { play.BossGaugeShown = 1; play.BossPhaseCount = 5; play.BossPlateY = 244; play.GameOverState = 2; },
         [&] { return play.BossPlateY; }, 244},
        {"no plates at the last phase", [&] { play.BossGaugeShown = 1; play.BossPhaseCount = 1; play.BossPlateY = 244; },
         [&] { return play.BossPlateY; }, 244},
        {"stage 7's title fades between stages", [&] { play.stage = 7; play.StageFade = 100; play.BetweenStagesFlag = 1; },
         [&] { return play.StageFade; }, 98},
        {"not while paused",
         [&] { play.stage = 7; play.StageFade = 100; play.BetweenStagesFlag = 1; play.PauseState = 2; },
         [&] { return play.StageFade; }, 100},
        {"not on another stage", [&] { play.stage = 6; play.StageFade = 100; play.BetweenStagesFlag = 1; },
         [&] { return play.StageFade; }, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting before every row keeps a value from the previous row, such as PauseState = 2,
        // from leaking into the next one.
        ResetPlayState();
        c.set();
        // Only one draw per row, so the scroll rows see a single step: 244 becomes 242, while 176
        // stops at 175 instead of going on to 174.
        DrawStatusPanel();
        EXPECT_EQ(c.get(), c.expected);
    }
}

// A full panel: score 1,234,567 as 012345670, 20 lives cut to 14 icons, power at its cap in red,
// shot and upgrade levels of 10 as two digits, six bombs in red, four-digit money, the boss line.
TEST_F(StatusPanel, LooksAsItShouldForAFullState) {
    ResetPlayState();
    Play().stage = 1;
    // The stage is started before the fields below are set, so nothing StartStage sets can replace
    // them.
    StartStage();
    PlayState& play = Play();
    PlayerState& player = Player();
    Shell().ShownHighScore = 2000000;
    player.score = 1234567;
    player.lives = 20;
    player.powerPoints = 180;
    player.powerCap = 180;
    player.powerLevel = 10;
    player.weapon = 2;
    const int upgrades[5] = {6, 7, 10, 8, 9}, stocks[5] = {2, 3, 9, 1, 0};
    for (int k = 0; k < 5; ++k) {
        player.upgradeLevel[k] = upgrades[k];
        player.weaponStock[k] = stocks[k];
    }
    player.bombs = 6;
    player.level = 3;
    player.money = 1234;
    play.MoneyEarned = 999;
    play.BombFragments = 45;
    play.ItemChain = 3;
    play.BestItemChain = 12;
    play.GrazeCount = 12345;
    play.BossPhaseCount = 7;
    play.PhaseRate = 2;
    play.PhaseBonusIntact = 1;
    play.BossGaugeShown = 1;
    play.BossPlateFirst = 2;
    play.BossPlateBase = 2;
    play.BossPlateEnd = 7;
    play.BossPlateY = 175;
    // The panel is drawn on a blank frame, and the Run(1) after it presents that frame so
    // CompareWithGolden compares the panel alone.
    ClearScreen();
    DrawStatusPanel();
    game.Run(1);
    // The draw itself cut the 20 lives to 15, the same rule as in the first test's rows.
    EXPECT_EQ(player.lives, 15);
    // Weapon 2 has an upgrade level of 10 and powerLevel is 10, so the shot level is 10, the
    // two-digit case the picture shows.
    EXPECT_EQ(player.shotLevel, 10);
    // An empty string means the blocks matched; otherwise gtest prints the text that says what
    // differed.
    EXPECT_EQ(screens_support::CompareWithGolden(game, "status_panel"), "");
}

} // namespace
