// Scene loop, end of frame, score and replay files: pending.
// Empty until their module lands; each is replaced by its real definition and removed here.
#include "game/shell/shell.h"

int WinMain(void*, void*, char*, int) { return 0; }
int StartGame() { return 0; }
int RunScenePass() { return 0; }
void EndGame() {}
void EndFrame() {}
void UpdateMenuKeyRepeat() {}
void UpdatePlayKeyRepeat() {}
void ResetScoreRecord() {}
void LoadScoreFile() {}
void SaveScoreFile() {}
void ScanReplayFiles() {}
void SaveReplayFile() {}
void FinishReplayRecording() {}
