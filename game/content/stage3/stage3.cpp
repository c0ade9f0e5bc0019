// Stage 3: the record that ties its script, boss phases and boss patterns together.
#include "game/content/stage3/stage3.h"

#include "game/content/content.h"

namespace {

const BossPhaseEntry kPhases[] = {
    AnySlot(30001, BossPhase30001), AnySlot(30002, BossPhase30002), AnySlot(30003, BossPhase30003),
    AnySlot(30004, BossPhase30004), AnySlot(30005, BossPhase30005), AnySlot(30006, BossPhase30006),
    AnySlot(30007, BossPhase30007), AnySlot(30008, BossPhase30008), AnySlot(30009, BossPhase30009),
    AnySlot(30010, BossPhase30010),
};

// The stage's other ids run the shared aimed ring (the pattern dispatcher passes its values).
const BossPatternEntry kPatterns[] = {
    {30200, ShotPattern30200}, {30300, ShotPattern30300}, {30600, ShotPattern30600}, {30700, ShotPattern30700},
    {30800, ShotPattern30800}, {30900, ShotPattern30900}, {31000, ShotPattern31000},
};

} // namespace

const StageContent kStage3Content = {Stage3Script, kPhases, 10, kPatterns, 7};
