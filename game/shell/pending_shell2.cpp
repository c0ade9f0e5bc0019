// Screens, music, resources, status panel, run end and ending: pending.
// Empty until their module lands; each is replaced by its real definition and removed here.
#include "game/shell/shell.h"

void FinishGame() {}
void PlayRequestedBgm() {}
void ApplySoundEffectVolume() {}
void StartStage() {}
void LoadCommonResources() {}
void LoadStage1Resources() {}
void LoadStage2Resources() {}
void LoadStage3Resources() {}
void LoadStage4Resources() {}
void LoadStage5Resources() {}
void LoadStage6Resources() {}
void LoadStage7Resources() {}
void DrawStatusPanel() {}
void DrawMenuBackground() {}
void TitleMenuScene() {}
void DifficultySelectScene() {}
void PracticeStageSelectScene() {}
void ReplayMenuScene() {}
void RankingViewScene() {}
void MusicRoomScene() {}
void GameConfigScene() {}
void KeyConfigScene() {}
void ScoreNameEntryScene() {}
void ResetEventPictures() {}
void EndingSceneFrame() {}
