// A block of a stage 4 or 5 boss pattern run on its own: started as a phase starts it, then run frame
// by frame the way the collision step runs it (the pattern, a bomb's cancel, the counters, the edge of
// the field), without drawing or hitting.
#pragma once

#include <cstring>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/state.h"

namespace content_test {

// A fresh run on `difficulty`: the boss at (320, 100) px, the player at (320, 400) px.
inline void FreshBoss(int difficulty) {
    ResetPlayState();
    std::memset(&Shell(), 0, sizeof Shell());
    Play().Difficulty = difficulty;
    Play().StageFrame = 7000;
    Player().x = 32000;
    Player().y = 40000;
    Enemy(0).alive = 1;
    Enemy(0).x = 32000;
    Enemy(0).y = 10000;
}

// The collision step's field: a bullet outside it is given back.
inline bool InsideField(const BulletRecord& r) {
    return r.x >= 10000 && r.x <= 54000 && r.y > -4000 && r.y < 52001;
}

// One frame of block b: its pattern, then (while `bomb`) every taken bullet that is not protected
// turns into the cancelled kind 190, then the frame counter and every taken bullet's counter advance
// and a bullet outside the field is given back. StageFrame and slot 0's age advance too.
inline void BlockFrame(int b, bool bomb = false) {
    RunShotPattern(b);
    ShotBlock& block = Block(b);
    if (bomb)
        for (BulletRecord& r : block.bullets)
            if (r.reserved && !r.protectedFlag) r.kind = 190;
    block.emitter.frame += 1;
    for (BulletRecord& r : block.bullets) {
        if (!r.reserved) continue;
        r.counter += 1;
        if (!InsideField(r)) r.reserved = 0;
    }
    Play().StageFrame += 1;
    Enemy(0).age += 1;
}

inline int Taken(int b) {
    int n = 0;
    for (const BulletRecord& r : Block(b).bullets) n += r.reserved;
    return n;
}

} // namespace content_test
