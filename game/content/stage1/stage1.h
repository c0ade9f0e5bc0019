// Stage 1's script, boss phases and boss shot patterns, as its content record lists them.
#pragma once

#include "game/content/stage_script.h"

void Stage1Script();
extern const StageDef kStage1Def;

void BossPhase10001(int slot);
void BossPhase10002(int slot);
void BossPhase10003(int slot);
void BossPhase10004(int slot);
void BossPhase10005(int slot);
void BossPhase10006(int slot);
void BossPhase10007(int slot);

void ShotPattern10100(int b, int k);
void ShotPattern10200(int b, int k);
void ShotPattern10300(int b, int k);
void ShotPattern10400(int b, int k);
void ShotPattern10500(int b, int k);
void ShotPattern10600(int b, int k);
void ShotPattern10700(int b, int k);
