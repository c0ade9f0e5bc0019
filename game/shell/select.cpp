// The character and difficulty select of a story or practice run (scenes 1 and 2) and the practice
// stage select (scene 3), which start the run.
#include <algorithm>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

namespace {

// The top-left position of one difficulty item picture.
struct Place {
    int x, y;
};
// Indexed by DifficultyCursor, which is the chosen difficulty minus one.
constexpr Place kDifficultyItems[4] = {{127, 158}, {104, 198}, {120, 238}, {89, 278}};

// The stages a table has reached, 1..7 whatever the file says.
int StagesReached(int table) { return std::clamp(ScoreFile().stageReached[table], 1, 7); }

} // namespace

// Scenes 1 (story) and 2 (practice) share this screen. All four items are drawn faint at alpha
// 130, then the cursor's item is drawn again opaque on top.
void DifficultySelectScene() {
    ShellState& sh = Shell();
    ScreenState& scr = Screens();
    const GameResources& res = Res();
    const bool story = sh.SceneNumber == 1;

    CloseOpenReplayFile();
    sh.RequestedBgm = 0;
    DrawMenuPicture();
    DrawMenuBackground();
    DrawGraphAt(320, 0, res.characterPortraits[Player().PlayerCharacter == 1 ? 1 : 0], 1);

    SetDrawBlend(rdv::kBlendAlpha, 130);
    if (story)
        DrawGraphAt(39, 7, res.storyModeGraph, 1);
    else
        DrawGraphAt(22, 7, res.practiceModeGraph, 1);
    for (int k = 0; k < 4; ++k) DrawGraphAt(kDifficultyItems[k].x, kDifficultyItems[k].y, res.difficultyItems[k], 1);
    SetDrawBlend(rdv::kBlendNone, 0);

    UpdateMenuKeyRepeat();
    MoveCursorUpDown(scr.DifficultyCursor);
    // Left or Right toggles the character, and any value other than 1 becomes 1.
    if (MenuKeyActs(kRepeatLeft) || MenuKeyActs(kRepeatRight)) {
        Player().PlayerCharacter = Player().PlayerCharacter == 1 ? 0 : 1;
        PlayMoveSound();
    }
    // The clamp must come before the table lookup below, because Up at row 0 leaves the cursor at
    // -1.
    scr.DifficultyCursor = std::clamp(scr.DifficultyCursor, 0, 3);
    const Place& at = kDifficultyItems[scr.DifficultyCursor];
    DrawGraphAt(at.x, at.y, res.difficultyItems[scr.DifficultyCursor], 1);

    if (MenuKeyActs(kRepeatEsc)) {
        PlayCancelSound();
        sh.SceneNumber = 0;
    }
    // This test follows Esc, so if both act in the same frame the scene set here wins.
    if (MenuKeyActs(kRepeatZ)) {
        PlayDecideSound();
        Play().Difficulty = scr.DifficultyCursor + 1;
        if (story) {
            sh.SceneNumber = 101;
            // A practiceStage of 0 marks a story run, which is the only kind FinishGame puts into
            // the ranking.
            Play().practiceStage = 0;
            sh.ReplayPlayback = 0;
            StartGameSession();
        } else {
            sh.SceneNumber = 3;
        }
    }
}

void PracticeStageSelectScene() {
    ShellState& sh = Shell();
    ScreenState& scr = Screens();
    const GameResources& res = Res();
    // The stages reached are read from the table of the difficulty and character just chosen.
    const int reached = StagesReached(RankingTableIndex(Play().Difficulty, Player().PlayerCharacter));
    // The cursor may point past what another character or difficulty has reached.
    scr.PracticeCursor = std::clamp(scr.PracticeCursor, 0, reached - 1);

    CloseOpenReplayFile();
    sh.RequestedBgm = 0;
    DrawMenuPicture();
    DrawGraphAt(320, 0, res.stageViews[scr.PracticeCursor], 1);
    DrawMenuBackground();

    SetDrawBlend(rdv::kBlendAlpha, 130);
    DrawGraphAt(22, 7, res.practiceModeGraph, 1);
    // One item per stage reached; with 3 reached, they are drawn at y 93, 147 and 201.
    for (int k = 0; k < reached; ++k) DrawGraphAt(114, 93 + 54 * k, res.stageItems[k], 1);
    SetDrawBlend(rdv::kBlendNone, 0);

    UpdateMenuKeyRepeat();
    MoveCursorUpDown(scr.PracticeCursor);
    scr.PracticeCursor = std::clamp(scr.PracticeCursor, 0, reached - 1);
    DrawGraphAt(114, 93 + 54 * scr.PracticeCursor, res.stageItems[scr.PracticeCursor], 1);

    if (MenuKeyActs(kRepeatEsc)) {
        PlayCancelSound();
        // Going back to scene 2 keeps Play().Difficulty as it was chosen.
        sh.SceneNumber = 2;
    }
    if (MenuKeyActs(kRepeatZ)) {
        PlayDecideSound();
        // The stage is 1..reached and never 0, so the run ends without a ranking entry.
        Play().practiceStage = scr.PracticeCursor + 1;
        sh.SceneNumber = 101;
        sh.ReplayPlayback = 0;
        StartGameSession();
    }
}
