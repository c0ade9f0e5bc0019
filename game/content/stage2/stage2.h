// Stage 2's script, boss phases and boss shot patterns, as its content record lists them.
#pragma once

#include "game/content/stage_script.h"

void Stage2Script();
extern const StageDef kStage2Def;

void BossPhase20001(int slot);
void BossPhase20002(int slot);
void BossPhase20003(int slot);
void BossPhase20004(int slot);
void BossPhase20005(int slot);
void BossPhase20006(int slot);
void BossPhase20007(int slot);
void BossPhase20008(int slot);

void ShotPattern20200(int b, int k);
void ShotPattern20410(int b, int k);
void ShotPattern20500(int b, int side);
void ShotPattern20600(int b, int offset);
void ShotPattern20700(int b, int offset);
void ShotPattern20800(int b, int k);
