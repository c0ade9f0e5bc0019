// Stage 6's script, boss phases and boss shot patterns, as its content record lists them, and the
// words its phases keep outside the phase globals.
#pragma once

#include <cstdint>

#include "game/content/stage_script.h"
#include "game/play/state.h"

void Stage6Script();
extern const StageDef kStage6Def;

// The mid-boss's second phase moves the point its summons appear at; it keeps it in slot 99's
// position, which no enemy holds while the mid-boss fights (summons take slots 3 to 27).
inline int32_t& SummonAnchorX() { return Enemy(99).x; }
inline int32_t& SummonAnchorY() { return Enemy(99).y; }

// The mid-boss phases: body in slot 0.
void BossPhase60001(int slot);
void BossPhase60002(int slot);
void BossPhase60003(int slot);
// The stage boss: body in slot 0, parts in slots 1 and 2.
void BossPhase60004(int slot);
void BossPhase60005(int slot);
void BossPhase60006(int slot);
void BossPhase60007Slot0(int slot);
void BossPhase60007Slot1(int slot);
void BossPhase60008Slot0(int slot);
void BossPhase60008Slot1(int slot);
void BossPhase60009Slot0(int slot);
void BossPhase60009Slot2(int slot);
void BossPhase60010Slot0(int slot);
void BossPhase60010Slot2(int slot);
void BossPhase60011Slots01(int slot);
void BossPhase60011Slot2(int slot);
void BossPhase60012Slots01(int slot);
void BossPhase60012Slot2(int slot);
void BossPhase60013Slot0(int slot);
void BossPhase60013Slot1(int slot);
void BossPhase60013Slot2(int slot);

void ShotPattern60100(int b, int k);
void ShotPattern60200(int b, int k);
void ShotPattern60300(int b, int k);
void ShotPattern60400(int b, int k);
void ShotPattern60500(int b, int k);
void ShotPattern60600(int b, int k);
void ShotPattern60700(int b, int k);
void ShotPattern60710(int b, int k);
void ShotPattern60800(int b, int k); // k: the slot that fires, 0 (id 60800) or 1 (id 60801)
void ShotPattern60900(int b, int k);
void ShotPattern60910(int b, int k);
void ShotPattern61000(int b, int k);
void ShotPattern61100(int b, int k);
void ShotPattern61110(int b, int k);
void ShotPattern61200(int b, int k);
void ShotPattern61210(int b, int k);
void ShotPattern61300(int b, int k);
void ShotPattern61310(int b, int k);
