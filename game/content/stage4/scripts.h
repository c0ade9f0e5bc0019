// What the stage 4 and 5 scripts share: wave tables, where every spawn is a row (frame, kind, slot,
// behaviour type, item-drop code, x and y in pixels) built at compile time from the stage's rows and
// sorted by frame with the rows' own order kept within a frame (free-slot search depends on it); the
// background scroll, the title fade, the boss plates and the boss-death sound.
#pragma once

#include <cstdint>

#include "game/play/gamemath.h"
#include "game/play/play.h"
#include "game/play/state.h"

namespace content {

struct Spawn {
    int32_t frame, kind, slot, type, item, x, y;
    int32_t minDifficulty; // the spawn happens only from this difficulty on
};

// An arithmetic run of values: start, start + step, ...
struct Seq {
    int32_t start, step;
    constexpr int32_t operator[](int i) const { return start + step * i; }
};
constexpr Seq Fixed(int32_t v) { return {v, 0}; }

template <int Capacity>
struct SpawnList {
    Spawn rows[Capacity]{};
    int count = 0;

    constexpr void Add(int32_t frame, int32_t kind, int32_t slot, int32_t type, int32_t item, int32_t x, int32_t y,
                       int32_t minDifficulty = 1) {
        rows[count++] = {frame, kind, slot, type, item, x, y, minDifficulty};
    }
    // One spawn a frame, `frames` frames `step` apart; the i-th frame takes the i-th value of each list.
    constexpr void Row(int32_t first, int32_t step, int frames, int32_t kind, int32_t type, const int32_t* items,
                       Seq x, Seq y) {
        for (int i = 0; i < frames; ++i) Add(first + step * i, kind, -1, type, items[i], x[i], y[i]);
    }
    // Sorts by frame, keeping the order of addition within a frame.
    constexpr void Sort() {
        for (int i = 1; i < count; ++i) {
            Spawn s = rows[i];
            int j = i;
            while (j > 0 && rows[j - 1].frame > s.frame) {
                rows[j] = rows[j - 1];
                --j;
            }
            rows[j] = s;
        }
    }
};

// A sorted table's view, so that a script need not know its capacity.
struct SpawnTable {
    const Spawn* rows;
    int count;
};

// Runs every spawn of `frame` that the difficulty allows, in order.
inline void RunSpawns(const SpawnTable& table, int32_t frame, int32_t difficulty) {
    int lo = 0, hi = table.count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (table.rows[mid].frame < frame)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (int i = lo; i < table.count && table.rows[i].frame == frame; ++i) {
        const Spawn& s = table.rows[i];
        if (difficulty >= s.minDifficulty) CreateEnemy(s.kind, s.slot, s.type, s.item, s.x, s.y);
    }
}

// The scroll: 1 px a frame until `easeFrom`, then cos((frame - middle) × 3.14 / 480) (rounded to
// float) until `stopAt`, then still.
inline void ScrollStage(int32_t frame, int32_t easeFrom, int32_t stopAt, int32_t middle) {
    PlayState& p = Play();
    if (frame < easeFrom)
        p.StageScroll += 1.0;
    else if (frame < stopAt)
        p.StageScroll += static_cast<float>(Cos((frame - middle) * kGamePi / 480.0));
}

// The stage title fades in by 3 a frame over [riseFrom, riseTo] (up to 250) and out by 5 a frame
// after `fallAfter` (down past 0).
inline void FadeStageTitle(int32_t frame, int32_t riseFrom, int32_t riseTo, int32_t fallAfter) {
    PlayState& p = Play();
    if (frame >= riseFrom && frame <= riseTo) {
        if (p.StageFade < 250) p.StageFade += 3;
    } else if (frame > fallAfter) {
        if (p.StageFade >= 0) p.StageFade -= 5;
    }
}

// The boss plates of the status panel for the coming boss: entries first..end-1.
inline void SetBossPlates(int32_t first, int32_t end) {
    PlayState& p = Play();
    p.BossPlateFirst = first;
    p.BossPlateBase = first;
    p.BossPlateEnd = end;
    p.BossPlateY = 208;
}

void PlayBossDeathSound();

} // namespace content
