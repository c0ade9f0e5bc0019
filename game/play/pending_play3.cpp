// Shot blocks, bullets, generic patterns, the pattern dispatcher and the behaviours: pending.
// Empty until their module lands; each is replaced by its real definition and removed here.
#include "game/play/play.h"

void StartEnemyShot(int, int, int) {}
void StartBossShot(int, int, int, int) {}
void FireEnemyBullet(int, int, int) {}
void RunShotPattern(int) {}
EnemyHandler FindOrdinaryBehaviour(int) { return nullptr; }
void FireAimedSpread(int, int, int, int) {}
void FireAimedSpreadDropCentre(int, int, int, int) {}
void FireAimedSpreadHalfOffset(int, int, int, int) {}
void FireSpreadAtAngle(int, int, int, int, int, int, int, int) {}
void FireAimedRing(int, int, int, int, int, int, int, int) {}
void FireStreamFromSlot(int, int, int, int, int, int, int, int) {}
