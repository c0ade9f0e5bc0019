// The common model of boss phases and boss shot patterns: the helpers that let a phase or a pattern
// read like its description (per-difficulty values, "every N frames at remainder r", the block stream).
//
// A phase (run for slot 0 by the behaviour dispatcher), in the shared order of its steps:
//
//   void BossPhase10002(int) {
//       const int32_t t = Enemy(0).age;
//       if (Every(t, 240, 180)) ChooseBossDrift();
//       else if (Mod(t, 240) > 180) Enemy(0).x += Play().BossDriftX * 180;
//       WrapStreamAt(96, 0);                                   // equal to 96 -> 0
//       if (Every(t, 240, 10) || (Every(t, 240, 40) && DifficultyAtLeast(2)) || Every(t, 240, 70))
//           StartStreamShot(54, 10200);                        // start(54, 10200), stream + 1
//       EndPhaseWhenOver();                                    // HP <= 0 or timer exactly 0
//   }
//
// A pattern (run for its block by the pattern dispatcher, counter f = 0 on the frame it starts):
//
//   void ShotPatternNNNNN(int b, int) {
//       const int32_t n = ByDifficulty(1, 2, 4, 8), f = BlockFrame(b);
//       for (int i = 0; i < 15 * n; ++i)
//           if (f == 4 * i / n) { FireEnemyBullet(0, b, i); Bullet(b, i).angle = ...; }
//       for (BulletRecord& r : Block(b).bullets)
//           if (Moving(r)) StepAlong(r, speed(r.counter));
//   }
#pragma once

#include <cstdint>

#include "game/play/gamemath.h"
#include "game/play/state.h"

// --- Phases ---

// The value for the run's Difficulty (1 Easy .. 4 Nightmare).
int32_t ByDifficulty(int32_t easy, int32_t normal, int32_t hard, int32_t nightmare);
inline bool DifficultyAtLeast(int32_t d) { return Play().Difficulty >= d; }

// "t mod n = r", with C's remainder.
inline bool Every(int32_t t, int32_t n, int32_t r) { return Mod(t, n) == r; }

// StartBossShot(stream, origin, kind, id), then the stream counter + 1 (a busy block loses the shot,
// not its place in the stream). For phases that keep a counter of their own or fire from a part.
void StartShotOn(int32_t& stream, int origin, int32_t kind, int32_t id);
// start(kind, id): StartBossShot on block BossShotStream from slot 0, then the stream moves on, whether
// or not the block was free.
void StartStreamShot(int32_t kind, int32_t id);
// start at b+N: the same on block BossShotStream + offset; the stream still moves on by one.
void StartStreamShotAt(int32_t offset, int32_t kind, int32_t id);
// The stream's wrap at the start of a phase call: from `from` upward it becomes `to`.
void WrapStreamFrom(int32_t from, int32_t to);
// The same for one value only ("equal to 96 -> 0").
void WrapStreamAt(int32_t value, int32_t to);

// The common end test: slot 0's HP at most 0, or BossPhaseTimer exactly 0 (the overlays count on below
// 0, and the phase must end once).
bool PhaseOver();
// EndBossPhase(1, 0, 0) when PhaseOver().
void EndPhaseWhenOver();

// --- Patterns ---

inline int32_t BlockFrame(int b) { return Block(b).emitter.frame; }

// A bullet that the pattern moves: reserved and not cancelled (kind 190 flies to the player by itself).
inline bool Moving(const BulletRecord& r) { return r.reserved == 1 && r.kind != 190; }

// One step along the bullet's own angle: x += trunc(cos(angle / 100) * speed), y += trunc(sin(...) *
// speed), in single precision.
void StepAlong(BulletRecord& r, int32_t speed);

// trunc(100 * atan2(toY - fromY, toX - fromX)): the angle in 1/100 rad from one point to another.
int32_t AngleTo(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
// The aim of a block: from the block's origin to its aim point, or `keep` when the two are level.
int32_t BlockAim(int b, int32_t keep);

// The angle of a half-degree value, as the shot functions turn it: trunc(a * 314 / 360).
inline int32_t HalfDegrees(int32_t a) { return Div(WrapMul(a, 314), 360); }

// Patterns that the menu screens run (not part of any stage).
void ShotPattern100000(int b, int k);
