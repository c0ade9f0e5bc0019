// Score and replay files: pending.
// Empty until their module lands; each is replaced by its real definition and removed here.
#include "game/shell/shell.h"

void ResetScoreRecord() {}
void LoadScoreFile() {}
void SaveScoreFile() {}
void ScanReplayFiles() {}
void SaveReplayFile() {}
void FinishReplayRecording() {}
