// The game's entry: start-up of the library the game's way, the scene loop one frame a pass, and the
// end. The scene table maps each SceneNumber to its work.
#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace {

constexpr int kSceneQuit = 1000;

// The shared play state is reset once after each run start: the first front-end pass that needs
// it loads the current stage's graphs again and clears the object tables.
void EnsureCommonState() {
    if (Shell().CommonStateReady) return;
    StartStage();
    ResetGameObjects();
    Shell().CommonStateReady = 1;
}

void ScanAndList() {
    ScanReplayFiles();
    Shell().SceneNumber += 1;
}

void StartEnding() {
    ResetEventPictures();
    Shell().SceneNumber = 31;
    Shell().RequestedBgm = Play().wholeScreen ? 18 : 17;
    EndingSceneFrame();
}

void EndRun() {
    FinishGame();
    // The name entry starts with its cursor on the end cell.
    Shell().NameCursorColumn = 15;
    Shell().NameCursorRow = 5;
}

void BackToTitle() { Shell().SceneNumber = 0; }

struct SceneRow {
    int number;
    bool ensureCommonState;
    void (*work)();
};

// Scene 6 runs the replay menu without the common state; scene 114 runs it with it (its save role).
const SceneRow kScenes[] = {
    {0, true, TitleMenuScene},
    {1, false, DifficultySelectScene},
    {2, false, DifficultySelectScene},
    {3, false, PracticeStageSelectScene},
    {5, false, ScanAndList},
    {6, false, ReplayMenuScene},
    {10, false, RankingViewScene},
    {11, false, MusicRoomScene},
    {20, false, GameConfigScene},
    {21, false, KeyConfigScene},
    {30, false, StartEnding},
    {31, false, EndingSceneFrame},
    {101, false, PlaySceneFrame},
    {112, true, EndRun},
    {113, true, ScoreNameEntryScene},
    {114, true, ReplayMenuScene},
    {115, false, BackToTitle},
};

const SceneRow* FindScene(int number) {
    for (const SceneRow& row : kScenes)
        if (row.number == number) return &row;
    return nullptr;
}

} // namespace

int StartGame() {
    SetLogOutput(0);
    LoadScoreFile();
    Shell().CurrentBgm = Shell().RequestedBgm = 1;
    SetScreenMode(640, 480, ScoreFile().colourDepth, 60);
    if (ScoreFile().windowMode == 1) ChangeWindowMode(1);
    SetWindowIcon(101);
    SetWindowTitle("Sorvantel");
    if (InitLibrary() == -1) return -1;
    SetArchiveExtension("dat");
    SetArchiveKeyString("Wild7Ferns");
    LoadCommonResources();
    return 0;
}

int RunScenePass() {
    ShellState& sh = Shell();
    if (sh.SceneNumber == kSceneQuit) return -1;
    // A number outside the table runs nothing; music, messages and the frame end still run.
    if (const SceneRow* scene = FindScene(sh.SceneNumber)) {
        if (scene->ensureCommonState) EnsureCommonState();
        scene->work();
    }
    if (sh.CurrentBgm != sh.RequestedBgm) PlayRequestedBgm();
    if (ProcessMessage() == -1) return -1;
    EndFrame();
    return 0;
}

void EndGame() {
    // A recording cut short by the closed window still reaches the disk.
    CloseReplayFile();
    EndLibrary();
}

int WinMain(void*, void*, char*, int) {
    if (StartGame() == -1) return -1;
    while (RunScenePass() == 0) {
    }
    EndGame();
    return 0;
}
