// The pattern dispatcher's table: which pattern ids run which function, in the order the ids are
// tested. Kept visible so that the table can be checked against the game's list of ids.
#pragma once

#include <cstdint>

struct ShotPatternRow {
    int32_t first, last;      // the ids first..last
    const char* function;     // the function they run
    int32_t bossFunction;     // a stage's pattern function: its first id (run through the stage
                              // content); 0 for play's own functions
    void (*run)(int block, int id);
};

extern const ShotPatternRow kShotPatternRows[];
extern const int kShotPatternRowCount;

// Test seam: how the dispatcher reaches a stage's pattern function (the stage content's
// RunBossPattern unless a test listens in).
extern bool (*g_runBossPattern)(int function, int block, int k);
