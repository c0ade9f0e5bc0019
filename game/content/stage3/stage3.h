// Stage 3's script, boss phases and boss shot patterns, as its content record lists them.
#pragma once

#include "game/content/stage_script.h"

void Stage3Script();
extern const StageDef kStage3Def;

void BossPhase30001(int slot);
void BossPhase30002(int slot);
void BossPhase30003(int slot);
void BossPhase30004(int slot);
void BossPhase30005(int slot);
void BossPhase30006(int slot);
void BossPhase30007(int slot);
void BossPhase30008(int slot);
void BossPhase30009(int slot);
void BossPhase30010(int slot);

void ShotPattern30200(int b, int k);
void ShotPattern30300(int b, int side);
void ShotPattern30600(int b, int k);
void ShotPattern30700(int b, int k);
void ShotPattern30800(int b, int side);
void ShotPattern30900(int b, int k);
void ShotPattern31000(int b, int edge);
