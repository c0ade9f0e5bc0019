// Play frame, run start, enemies, dispatch, collisions, items, stage step and movement: pending.
// Empty until their module lands; each is replaced by its real definition and removed here.
#include <cstdint>

#include "game/play/play.h"

void ResolveCollisions() {}
void UpdatePowerLevel() {}
void DrawItemsAndBullets() {}
void DropItemFromEnemy(int) {}
void SpawnSpecialItemMode1(int) {}
void SpawnSpecialItemMode2(int) {}
void RunStageFrame() {}
void DrawLargeEnemies() {}
void CheckScoreExtend() {}
void CalcPhaseBonus() {}
void CancelAllEnemyBullets() {}
void EndBossPhase(uint8_t, uint8_t, uint8_t) {}
void EndBossPhaseSingle() {}
void CancelEnemyBullets(int) {}
void MovePlayer() {}
