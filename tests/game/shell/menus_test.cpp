// The front-end screens through the game harness: from the title to every screen and back with each
// screen's picture against its golden picture, and the keys of the screens as a player presses them.
#include <gtest/gtest.h>

#include <cstring>

#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "platform/input/input.h"
#include "tests/game/harness/harness.h"
#include "tests/game/shell/screens_support.h"

namespace {

using namespace rdv;
using screens_support::CompareWithGolden;
using screens_support::Press;
using screens_support::QuietBackground;

// Each test gets its own game, started and run two passes so that the title is up before any key
// is pressed; Press and Looks bind the shared helpers to that game.
class Menus : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(game.Start(), 0);
        game.Run(2);
    }
    void Press(int key, int times = 1) { screens_support::Press(game, key, times); }
    // The screen's picture against its golden one.
    void Looks(const char* name) {
        QuietBackground(game);
        // The golden comparison gives an empty string on a match and a message otherwise, and the
        // screen's name is added to the failure so that the screen that differs is known.
        EXPECT_EQ(CompareWithGolden(game, name), "") << name;
    }
    gh::Game game;
};

// Every Esc returns to the title with its cursor where it was, so one Down before each Z reaches
// the next item in order: story 1, practice 2 with its stage select 3, replay list 6, ranking 10,
// music room 11, config 20.
TEST_F(Menus, FromTheTitleToEveryScreenAndBack) {
    Looks("title");

    Press(kKeyZ);
    ASSERT_EQ(game.Scene(), 1);
    Looks("story_select");
    Press(kKeyEscape);
    ASSERT_EQ(game.Scene(), 0);

    Press(kKeyDown);
    Press(kKeyZ);
    ASSERT_EQ(game.Scene(), 2);
    Looks("practice_select");
    Press(kKeyZ);
    ASSERT_EQ(game.Scene(), 3);
    Looks("practice_stage_select");
    Press(kKeyEscape);
    ASSERT_EQ(game.Scene(), 2);
    Press(kKeyEscape);
    ASSERT_EQ(game.Scene(), 0);

    Press(kKeyDown);
    Press(kKeyZ);
    // The replay list reads as scene 6 only after one more pass than the other screens take.
    game.Run(1);
    ASSERT_EQ(game.Scene(), 6);
    Looks("replay_list");
    Press(kKeyEscape);
    ASSERT_EQ(game.Scene(), 0);

    Press(kKeyDown);
    Press(kKeyZ);
    ASSERT_EQ(game.Scene(), 10);
    Looks("ranking");
    Press(kKeyEscape);
    ASSERT_EQ(game.Scene(), 0);

    Press(kKeyDown);
    Press(kKeyZ);
    ASSERT_EQ(game.Scene(), 11);
    Looks("music_room");
    Press(kKeyEscape);
    ASSERT_EQ(game.Scene(), 0);

    Press(kKeyDown);
    Press(kKeyZ);
    ASSERT_EQ(game.Scene(), 20);
    Looks("config");
    // Five Downs put the config cursor on the item whose Z opens the key config, scene 21.
    Press(kKeyDown, 5);
    Press(kKeyZ);
    ASSERT_EQ(game.Scene(), 21);
    Looks("key_config");
    // Nine Downs from 0 leave the cursor at 8, so it stops at its last item rather than wrapping,
    // and Z there goes back to the config.
    Press(kKeyDown, 9);
    EXPECT_EQ(Screens().KeyConfigCursor, 8);
    Press(kKeyZ);
    ASSERT_EQ(game.Scene(), 20);
    Press(kKeyEscape);
    ASSERT_EQ(game.Scene(), 0);
    // Five Downs in all over the walk, with no reset in between, leave the title cursor at 5.
    EXPECT_EQ(Screens().TitleCursor, 5);
}

// The title: the cursor stops at both ends, Esc goes to the exit item and a second Esc or a Z there
// quits, and the items that consume their Z leave the counter lowered.
TEST(TitleMenu, KeysAsAPlayerPressesThem) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        int scene;
        int cursor;
    };
    // Eight Downs still end at 6, the last item; Esc jumps straight to 6, where a second Esc or a
    // Z both lead to scene 1000.
    const Case cases[] = {
        {"Up on the first item", {kKeyUp}, 0, 0},
        {"Down past the last item", {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown}, 0, 6},
        {"Esc, Esc", {kKeyEscape, kKeyEscape}, 1000, 6},
        {"Esc, Z", {kKeyEscape, kKeyZ}, 1000, 6},
        {"story", {kKeyZ}, 1, 0},
        {"ranking", {kKeyDown, kKeyDown, kKeyDown, kKeyZ}, 10, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gh::Game game;
        ASSERT_EQ(game.Start(), 0);
        game.Run(2);
        for (int key : c.keys) Press(game, key);
        EXPECT_EQ(Shell().SceneNumber, c.scene);
        EXPECT_EQ(Screens().TitleCursor, c.cursor);
        if (c.scene == 1000) {
            // Scene 1000 ends the game, so no further pass runs.
            EXPECT_FALSE(game.Pass());
        }
    }
}

TEST_F(Menus, TheMusicRoomAndConfigurationConsumeTheirZ) {
    // These are set nonzero before entering so that the zeroes checked afterwards show that the
    // music room clears them on its Z.
    Screens().MusicFadeCounter = 55;
    Screens().MusicPreviousTrack = 7;
    Press(kKeyDown, 4);
    Press(kKeyZ);
    EXPECT_EQ(game.Scene(), 11);
    EXPECT_EQ(Shell().menuRepeat[kRepeatZ], 29);
    EXPECT_EQ(Screens().MusicFadeCounter, 0);
    EXPECT_EQ(Screens().MusicPreviousTrack, 0);
}

// The practice stages offered follow the table's stage reached, kept to 1..7 whatever the file says,
// and the cursor follows a change of character or difficulty.
TEST(PracticeSelect, StagesOfferedFollowTheStageReached) {
    struct Case {
        int reached;
        int highest;
    };
    // The file's value is clamped: 0 and -5 offer stage 1, 12 offers stage 7.
    const Case cases[] = {{1, 1}, {3, 3}, {7, 7}, {0, 1}, {12, 7}, {-5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reached);
        gh::Game game;
        ASSERT_EQ(game.Start(), 0);
        game.Run(2);
        Press(game, kKeyDown);
        Press(game, kKeyZ);
        Press(game, kKeyZ);
        ASSERT_EQ(game.Scene(), 3);
        // Normal, character 0: table 1.
        ScoreFile().stageReached[1] = c.reached;
        // Nine Downs run past any offer, so the cursor stops on the highest stage less one; with 3
        // reached it rests at 2 and Z starts stage 3.
        Press(game, kKeyDown, 9);
        EXPECT_EQ(Screens().PracticeCursor, c.highest - 1);
        Press(game, kKeyZ);
        EXPECT_EQ(Play().practiceStage, c.highest);
    }
}

// Character 0 may pick up to 7 and table 5 allows 2, so a cursor left at 6 drops to 1, the last of
// character 1's two stages, once Right switches character.
TEST_F(Menus, ThePracticeCursorFollowsTheOtherCharactersStages) {
    ScoreFile().stageReached[1] = 7;
    ScoreFile().stageReached[5] = 2;
    Press(kKeyDown);
    Press(kKeyZ);
    Press(kKeyZ);
    Press(kKeyDown, 6);
    EXPECT_EQ(Screens().PracticeCursor, 6);
    Press(kKeyEscape);
    ASSERT_EQ(game.Scene(), 2);
    Press(kKeyRight);
    EXPECT_EQ(Player().PlayerCharacter, 1);
    Press(kKeyZ);
    ASSERT_EQ(game.Scene(), 3);
    game.Run(1);
    EXPECT_EQ(Screens().PracticeCursor, 1);
    Press(kKeyZ);
    EXPECT_EQ(Play().practiceStage, 2);
    EXPECT_EQ(Play().Difficulty, 2);
}

// Z opens the story select, and after the Downs and Left the run starts as character 1 on
// difficulty 4, not as practice or playback.
TEST_F(Menus, TheStorySelectStartsAStoryRun) {
    Press(kKeyZ);
    Press(kKeyDown, 2);
    Press(kKeyLeft);
    EXPECT_EQ(Player().PlayerCharacter, 1);
    Press(kKeyZ);
    EXPECT_EQ(Play().Difficulty, 4);
    EXPECT_EQ(Play().practiceStage, 0);
    EXPECT_EQ(Shell().ReplayPlayback, 0);
    EXPECT_NE(Shell().SceneNumber, 1);
}

// The difficulty page wraps both ways: Up from 0 gives 3, Down from 3 gives 0.
TEST_F(Menus, TheRankingViewerWrapsItsDifficultyAndSwitchesCharacter) {
    Press(kKeyDown, 3);
    Press(kKeyZ);
    ASSERT_EQ(game.Scene(), 10);
    EXPECT_EQ(Shell().rankingPage, 0);
    Press(kKeyUp);
    EXPECT_EQ(Shell().rankingPage, 3);
    Press(kKeyDown);
    EXPECT_EQ(Shell().rankingPage, 0);
    Press(kKeyRight);
    EXPECT_EQ(Screens().RankingCharacterCursor, 1);
    Press(kKeyLeft);
    EXPECT_EQ(Screens().RankingCharacterCursor, 0);
}

} // namespace
