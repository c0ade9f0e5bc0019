// Stage 7's script, boss phases and boss shot patterns, as its content record lists them, and the
// words the final phase keeps in fields of enemy records that are free while it runs.
#pragma once

#include <cstdint>

#include "game/content/stage_script.h"
#include "game/play/state.h"

void Stage7Script();
extern const StageDef kStage7Def;

// The final phase's level, 0 to 5: the hit points field of slot 11, which is not alive then.
inline int32_t& FinalPhaseLevel() { return Enemy(11).hp; }
// The turning counter of the final laser lines (patterns 71420 and 71421): slot 2's x field.
inline int32_t& LaserTurnCounter() { return Enemy(2).x; }

void BossPhase70001(int slot);
void BossPhase70002(int slot);
void BossPhase70003(int slot);
void BossPhase70004(int slot);
void BossPhase70005(int slot);
void BossPhase70006(int slot);
void BossPhase70007(int slot);
void BossPhase70008(int slot);
void BossPhase70009(int slot);
void BossPhase70010(int slot);
void BossPhase70011(int slot);
void BossPhase70012(int slot);
void BossPhase70013(int slot);
void BossPhase70014(int slot);

void ShotPattern70100(int b, int k);
void ShotPattern70110(int b, int k);
void ShotPattern70200(int b, int k);
void ShotPattern70300(int b, int k);
void ShotPattern70400(int b, int k);
void ShotPattern70500(int b, int k);
void ShotPattern70600(int b, int k);
void ShotPattern70610(int b, int i);  // i: 0 (id 70610) or 1 (70611)
void ShotPattern70700(int b, int k);
void ShotPattern70800(int b, int s);  // s: +1 (70800) or -1 (70801)
void ShotPattern70810(int b, int s);  // s: +1 (70810) or -1 (70811)
void ShotPattern70900(int b, int e);  // e: 0 (70900) or 1 (70902)
void ShotPattern71000(int b, int k);
void ShotPattern71100(int b, int k);
void ShotPattern71200(int b, int k);
void ShotPattern71210(int b, int k);  // k: PatternValues(escort slot i, s), s 1 (71210 + i) or 0 (71220 + i)
void ShotPattern71300(int b, int s);  // s: +1 (71300) or -1 (71301)
void ShotPattern71400(int b, int w);  // w: 1, 2, 3 (71400 .. 71402)
void ShotPattern71410(int b, int s);  // s: +1 (71410) or -1 (71411)
void ShotPattern71420(int b, int s);  // s: +1 (71420) or -1 (71421)
void ShotPattern71430(int b, int k);
void ShotPattern71440(int b, int k);  // k: PatternValues(m, p): (5, 2) for 71440, (Difficulty, 10) for 71441
