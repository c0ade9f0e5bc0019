// Small set-ups shared by the stage tests: a fresh run at a stage frame, a boss in slot 0, a block with
// bullets placed by hand.
#pragma once

#include <vector>

#include "game/content/stage_script.h"
#include "game/play/state.h"

namespace content_test {

// A fresh run of `stage` on `difficulty` at StageFrame `frame`, with `count` in BossPhaseCount and a
// live boss body at (320, 100) px.
inline void FreshStage(int stage, int difficulty, int frame, int count = 0) {
    ResetPlayState();
    Play().stage = stage;
    Play().Difficulty = difficulty;
    Play().StageFrame = frame;
    Play().BossPhaseCount = count;
    Play().NextPhaseRate = 1;
    Player().level = 3;
    Player().x = 32000;
    Player().y = 40000;
    Enemy(0).alive = 1;
    Enemy(0).x = 32000;
    Enemy(0).y = 10000;
}

// A block in use at frame `frame`, every bullet taken, of `kind`, at `angle`, at (x, y).
inline void FillBlock(int b, int frame, int kind, int angle, int x = 32000, int y = 24000) {
    ShotBlock& block = Block(b);
    block.emitter.inUse = 1;
    block.emitter.frame = frame;
    for (BulletRecord& r : block.bullets) {
        r = BulletRecord{};
        r.kind = kind;
        r.angle = angle;
        r.x = x;
        r.y = y;
        r.reserved = 1;
    }
}

// The rows of a stage's frame switch at `frame`.
inline std::vector<Wave> RowsAt(const StageDef& s, int frame) {
    std::vector<Wave> out;
    for (int i = 0; i < s.waveCount; ++i)
        if (s.waves[i].frame == frame) out.push_back(s.waves[i]);
    return out;
}

// Every frame that has rows.
inline std::vector<int> FramesWithRows(const StageDef& s) {
    std::vector<int> out;
    for (int i = 0; i < s.waveCount; ++i)
        if (out.empty() || out.back() != s.waves[i].frame) out.push_back(s.waves[i].frame);
    return out;
}

// Spawn rows (not events) that run on `difficulty`.
inline int SpawnCount(const StageDef& s, int difficulty) {
    int n = 0;
    for (int i = 0; i < s.waveCount; ++i) n += !s.waves[i].event && s.waves[i].minDifficulty <= difficulty;
    return n;
}

} // namespace content_test
