// Play's operations that the shell, the stage content and play's own modules call. Each module
// keeps its own helpers in its own header.
#pragma once

#include <cstdint>

// Test seam: while nonzero, a hit on the player costs no life, so that a scripted run can play a
// stage to its end. Never set by the game itself. Everything else of a hit still happens (the screen
// clear, the lost phase bonus and stake, power and weapon stock, bombs reset): only the life and the
// end of the run (the game-over menu, or the end of a playback) are left out of the death step.
extern int g_testKeepPlayerAlive;

// --- The play frame and the run start ---
void PlaySceneFrame();
void ReadReplayFrame();
void CyclePlayerWeapon();
// Starts a run for the caller's difficulty, character and practice stage, recorded or played back.
// False when a playback's slot file is missing or damaged (or the caller's values are out of range):
// no run starts and the scene falls back to the title unless the caller chooses otherwise.
bool StartGameSession();
// The play side of a stage's start (StartStage calls it first): every play value starts the stage
// from zero except the run's own (difficulty, stage, the run's counters, the menus' state); StartStage
// then sets the stage's own start values. A run played back from a stage's snapshot then starts that
// stage exactly as the recorded run did.
void ResetStagePlayState();

// --- Enemies ---
void CreateEnemy(int kind, int slot, int behaviourType, int itemDrop, int xPixels, int yPixels);
int FindFreeEnemySlot();
void ClearEnemies();
void ResetGameObjects();
void RunEnemyBehaviours();

// --- Collisions, bombs, items ---
void ResolveCollisions();
void UpdatePowerLevel();
void DrawItemsAndBullets();
void DropItemFromEnemy(int slot);
void SpawnSpecialItemMode1(int x);
void SpawnSpecialItemMode2(int x);

// --- Stage step, extends, boss phase end ---
void RunStageFrame();
void DrawLargeEnemies();
void CheckScoreExtend();
void CalcPhaseBonus();
// The stage-clear bonus of the run as it stands, with `money` as the money kept.
int32_t StageClearBonus(int32_t money);
void CancelAllEnemyBullets();
void EndBossPhase(uint8_t dropSlot0, uint8_t dropSlot1, uint8_t dropSlot2);
void EndBossPhaseSingle();
void CancelEnemyBullets(int block);

// --- The player ---
void MovePlayer();
void FirePlayerShots();
void UpdatePlayerShots();

// --- Background, overlays, shop ---
void DrawStageBackground();
void RunStageOverlays();

// --- Enemy motion helpers ---
void MoveEnemyToward(int slot, int targetX, int targetY);
void ChooseBossDrift();
void PickAngleInsideBox(int slot, int xMin, int xMax, int yMin, int yMax, int radius);

// --- Shot blocks, bullets and patterns ---
void StartEnemyShot(int slot, int patternId, int bulletKind);
void StartBossShot(int block, int originSlot, int bulletKind, int patternId);
void FireEnemyBullet(int soundIndex, int slot, int bulletIndex);
void RunShotPattern(int block);

// Behaviour handlers take the enemy's slot; pattern functions take the block and an extra value.
using EnemyHandler = void (*)(int slot);
using PatternHandler = void (*)(int block, int k);

// Pattern functions that take two values (71210, 71440, and stage 4's 80500, 80700 and 81000) get
// both in k: the first (it may be negative) in the high half, the second (0..65535) in the low half.
constexpr int PatternValues(int first, int second) { return first * 65536 + second; }
constexpr int PatternFirstValue(int k) { return k >> 16; }
constexpr int PatternSecondValue(int k) { return k & 0xFFFF; }

// The ordinary behaviours and the boss entrances by BehaviourType (null when the type has none).
EnemyHandler FindOrdinaryBehaviour(int type);

// --- The shared shot functions (angles and spreads in half-degrees, speeds in 1/100 px a frame) ---
void FireAimedSpread(int block, int n, int spread, int speed);
void FireAimedSpreadDropCentre(int block, int n, int spread, int speed);
void FireAimedSpreadHalfOffset(int block, int n, int spread, int speed);
void FireSpreadAtAngle(int block, int n, int angle, int startSpeed, int acceleration, int maxSpeed, int spread,
                       int originSlot);
void FireAimedRing(int block, int offset, int n, int startSpeed, int acceleration, int originX, int originY,
                   int sound);
void FireStreamFromSlot(int block, int angle, int n, int interval, int speed, int soundFlag, int soundIndex,
                        int originSlot);
