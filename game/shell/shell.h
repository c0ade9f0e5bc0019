// The shell's operations that play, the stage content and the program's entry call.
#pragma once

#include <cstdint>

// --- The program and its scene loop ---
// The game's entry: starts the library, runs the scene loop until scene 1000 or the window closes,
// ends the library. -1 when the library could not start, else 0.
int WinMain(void* instance, void* previousInstance, char* commandLine, int showCommand);
// The same in steps, for the test harness: start-up (0, or -1 when the library could not start), one
// pass of the loop (0, or -1 when the loop ends), and the end.
int StartGame();
int RunScenePass();
void EndGame();

void EndFrame();
void UpdateMenuKeyRepeat();
void UpdatePlayKeyRepeat();

// --- Score file and replay files ---
void ResetScoreRecord();
void LoadScoreFile();
void SaveScoreFile();
void ScanReplayFiles();
void FinishGame();
void SaveReplayFile();
// The run just ended may be saved as a replay: it used no continue and its recording was made.
bool RunReplayCanBeSaved();

// --- Music and sound volume ---
void PlayRequestedBgm();
void ApplySoundEffectVolume();

// --- Stages and resources ---
void StartStage();
void LoadCommonResources();
void LoadStage1Resources();
void LoadStage2Resources();
void LoadStage3Resources();
void LoadStage4Resources();
void LoadStage5Resources();
void LoadStage6Resources();
void LoadStage7Resources();

// --- Screens ---
void DrawStatusPanel();
void DrawMenuBackground();
void TitleMenuScene();
void DifficultySelectScene();
void PracticeStageSelectScene();
void ReplayMenuScene();
void RankingViewScene();
void MusicRoomScene();
void GameConfigScene();
void KeyConfigScene();
void ScoreNameEntryScene();
void ResetEventPictures();
void EndingSceneFrame();

// The replay side of a run's end (date, name and end values in the header, the trailer frame, the
// file closed); FinishGame calls it before the ranking decision.
void FinishReplayRecording();
