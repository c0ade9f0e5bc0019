// Stage 4 inside its folder: the script, the boss phases of both characters (the mid-boss of two
// parts is shared) and the boss shot patterns, named by their numbers.
#pragma once

#include <cstdint>

#include "game/content/stage_script.h"

// --- The script ---
void Stage4Script();
// The stage as the generic step runs it (its mid-boss block of two parts runs before it).
extern const StageDef kStage4Def;

// --- Boss phases, first character (the mid-boss phases 40001 and 40002 serve both) ---
void BossPhase40001Slot1(int slot);
void BossPhase40001Slot2(int slot);
void BossPhase40002Slot1(int slot);
void BossPhase40002Slot2(int slot);
void BossPhase40003(int slot);
void BossPhase40004(int slot);
void BossPhase40005(int slot);
void BossPhase40006(int slot);
void BossPhase40007Slot0(int slot);
void BossPhase40007Parts(int slot);
void BossPhase40008(int slot);
void BossPhase40009(int slot);
void BossPhase40010Slot0(int slot);
void BossPhase40010Parts(int slot);
void BossPhase40011(int slot);
void BossPhase40012(int slot);

// --- Boss phases, second character ---
void BossPhase80003(int slot);
void BossPhase80004(int slot);
void BossPhase80005(int slot);
void BossPhase80006(int slot);
void BossPhase80007Slot0(int slot);
void BossPhase80007Parts(int slot);
void BossPhase80008(int slot);
void BossPhase80009(int slot);
void BossPhase80010(int slot);
void BossPhase80011(int slot);
void BossPhase80012(int slot);

// --- Boss shot patterns, first character (block b, and the value the dispatcher passes) ---
void ShotPattern40200(int b, int n);
void ShotPattern40210(int b, int unused);
void ShotPattern40310(int b, int n);
void ShotPattern40400(int b, int unused);
void ShotPattern40500(int b, int unused);
void ShotPattern40600(int b, int unused);
void ShotPattern40710(int b, int partSlot);
void ShotPattern40800(int b, int s);
void ShotPattern40900(int b, int k);
void ShotPattern41000(int b, int unused);
void ShotPattern41100(int b, int unused);
void ShotPattern41200(int b, int unused);
void ShotPattern41210(int b, int k);

// --- Boss shot patterns, second character ---
void ShotPattern80300(int b, int speedFactor);
void ShotPattern80400(int b, int unused);
// Sword wheel: turn s (+1 or -1) and wheel w.
void ShotPattern80500(int b, int turn, int wheel);
void ShotPattern80600(int b, int unused);
// Swords from the part in slot m, speed step u.
void ShotPattern80700(int b, int originSlot, int speedStep);
void ShotPattern80770(int b, int unused);
void ShotPattern80800(int b, int unused);
void ShotPattern80810(int b, int unused);
void ShotPattern80900(int b, int speedStep);
// Ring of blades: variant 1 or 2, turn step h.
void ShotPattern81000(int b, int variant, int turnStep);
void ShotPattern81100(int b, int unused);
void ShotPattern81110(int b, int unused);
void ShotPattern81201(int b, int originSlot);
void ShotPattern81210(int b, int speedFactor);
