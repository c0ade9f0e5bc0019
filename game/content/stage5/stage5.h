// Stage 5 inside its folder: the script, the two mid-bosses' and the stage boss's phases and their
// shot patterns, named by their numbers.
#pragma once

#include "game/content/stage_script.h"

void Stage5Script();
// The stage as the generic step runs it; its waves, with their two gated ranges, run after it.
extern const StageDef kStage5Def;
extern const Wave* const kStage5Waves;
extern const int kStage5WaveCount;

void BossPhase50001(int slot);
void BossPhase50002(int slot);
void BossPhase50003(int slot);
void BossPhase50004(int slot);
void BossPhase50005(int slot);
void BossPhase50006(int slot);
void BossPhase50007(int slot);
void BossPhase50008(int slot);
void BossPhase50009(int slot);
void BossPhase50010(int slot);
void BossPhase50011(int slot);
void BossPhase50012(int slot);

// Block e, and the value the dispatcher passes (the sway's phase k of the fans).
void ShotPattern50100(int e, int unused);
void ShotPattern50200(int e, int unused);
void ShotPattern50300(int e, int unused);
void ShotPattern50310(int e, int unused);
void ShotPattern50410(int e, int unused);
void ShotPattern50500(int e, int unused);
void ShotPattern50600(int e, int unused);
void ShotPattern50610(int e, int unused);
void ShotPattern50700(int e, int unused);
void ShotPattern50810(int e, int unused);
void ShotPattern51000(int e, int k);
void ShotPattern51010(int e, int k);
void ShotPattern51100(int e, int unused);
void ShotPattern51200(int e, int unused);
void ShotPattern51220(int e, int k);
