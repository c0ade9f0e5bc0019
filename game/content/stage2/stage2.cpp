// Stage 2: the record that ties its script, boss phases and boss patterns together.
#include "game/content/stage2/stage2.h"

#include "game/content/content.h"

namespace {

const BossPhaseEntry kPhases[] = {
    AnySlot(20001, BossPhase20001), AnySlot(20002, BossPhase20002), AnySlot(20003, BossPhase20003),
    AnySlot(20004, BossPhase20004), AnySlot(20005, BossPhase20005), AnySlot(20006, BossPhase20006),
    AnySlot(20007, BossPhase20007), AnySlot(20008, BossPhase20008),
};

// The stage's other ids run the shared shot functions (the pattern dispatcher passes their values).
const BossPatternEntry kPatterns[] = {
    {20200, ShotPattern20200}, {20410, ShotPattern20410}, {20500, ShotPattern20500},
    {20600, ShotPattern20600}, {20700, ShotPattern20700}, {20800, ShotPattern20800},
};

} // namespace

const StageContent kStage2Content = {Stage2Script, kPhases, 8, kPatterns, 6};
