// Wave tables of the stage 4 and 5 scripts: every spawn as a row (frame, kind, slot, behaviour type,
// item-drop code, x and y in pixels), built at compile time from the stage's rows and sorted by frame
// with the rows' own order kept within a frame (free-slot search depends on it).
#pragma once

#include <cstdint>

#include "game/play/play.h"

namespace content {

struct Spawn {
    int32_t frame, kind, slot, type, item, x, y;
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

    constexpr void Add(int32_t frame, int32_t kind, int32_t slot, int32_t type, int32_t item, int32_t x, int32_t y) {
        rows[count++] = {frame, kind, slot, type, item, x, y};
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

// Runs every spawn of `frame`, in order.
inline void RunSpawns(const SpawnTable& table, int32_t frame) {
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
        CreateEnemy(s.kind, s.slot, s.type, s.item, s.x, s.y);
    }
}

} // namespace content
