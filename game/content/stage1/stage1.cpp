// Stage 1: the record that ties its script, boss phases and boss patterns together.
#include "game/content/stage1/stage1.h"

#include "game/content/content.h"

namespace {

const BossPhaseEntry kPhases[] = {
    AnySlot(10001, BossPhase10001), AnySlot(10002, BossPhase10002),
    AnySlot(10003, BossPhase10003), AnySlot(10004, BossPhase10004),
    AnySlot(10005, BossPhase10005), AnySlot(10006, BossPhase10006),
    AnySlot(10007, BossPhase10007),
};

const BossPatternEntry kPatterns[] = {
    {10100, ShotPattern10100}, {10200, ShotPattern10200}, {10300, ShotPattern10300}, {10400, ShotPattern10400},
    {10500, ShotPattern10500}, {10600, ShotPattern10600}, {10700, ShotPattern10700},
};

} // namespace

const StageContent kStage1Content = {Stage1Script, kPhases, 7, kPatterns, 7};
