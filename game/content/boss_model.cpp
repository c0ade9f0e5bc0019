// The common helpers of boss phases and boss shot patterns.
#include "game/content/boss_model.h"

#include <cassert>

#include "game/play/play.h"

// Any Difficulty other than 1, 2 or 3, including 0 or values above 4, gets the nightmare value.
int32_t ByDifficulty(int32_t easy, int32_t normal, int32_t hard, int32_t nightmare) {
    switch (Play().Difficulty) {
    case 1: return easy;
    case 2: return normal;
    case 3: return hard;
    default: return nightmare;
    }
}

// The block is chosen before the counter moves, so a stream of 5 fires on block 5 and leaves the
// caller's counter at 6; the assert is compiled out in release builds.
void StartShotOn(int32_t& stream, int origin, int32_t kind, int32_t id) {
    assert(stream >= 0 && stream < kShotBlocks && "a phase's stream wraps before it leaves the table");
    StartBossShot(stream, origin, kind, id);
    stream += 1;
}

void StartStreamShot(int32_t kind, int32_t id) { StartShotOn(Play().BossShotStream, 0, kind, id); }

// The offset moves only the block: a stream of 10 with offset 3 starts block 13, and the stream
// becomes 11.
void StartStreamShotAt(int32_t offset, int32_t kind, int32_t id) {
    const int32_t block = Play().BossShotStream + offset;
    assert(block >= 0 && block < kShotBlocks);
    StartBossShot(block, 0, kind, id);
    Play().BossShotStream += 1;
}

// With (96, 0), any value of 96 or more, such as 97, resets to 0, while WrapStreamAt(96, 0) would
// leave 97 alone.
void WrapStreamFrom(int32_t from, int32_t to) {
    if (Play().BossShotStream >= from) Play().BossShotStream = to;
}

void WrapStreamAt(int32_t value, int32_t to) {
    if (Play().BossShotStream == value) Play().BossShotStream = to;
}

bool PhaseOver() { return Enemy(0).hp <= 0 || Play().BossPhaseTimer == 0; }

void EndPhaseWhenOver() {
    if (PhaseOver()) EndBossPhase(1, 0, 0);
}

void StepAlong(BulletRecord& r, int32_t speed) {
    const float a = static_cast<float>(r.angle) / 100.0f;
    const float v = static_cast<float>(speed);
    r.x += Trunc(Cosf(a) * v);
    r.y += Trunc(Sinf(a) * v);
}

// A target straight below the origin gives trunc(100 * 1.5708) = 157.
int32_t AngleTo(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    return Trunc(100.0 * Atan2(static_cast<double>(toY - fromY), static_cast<double>(toX - fromX)));
}

// Only equal y counts as level, so an aim point straight to the side of the origin still returns
// `keep`.
int32_t BlockAim(int b, int32_t keep) {
    const ShotEmitter& e = Block(b).emitter;
    if (e.aimY == e.originY) return keep;
    return AngleTo(e.originX, e.originY, e.aimX, e.aimY);
}
