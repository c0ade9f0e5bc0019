// Stage 7: the record that ties its script, boss phases and boss patterns together.
#include <iterator>

#include "game/content/content.h"
#include "game/content/stage7/stage7.h"

namespace {

// Fourteen phase ids, 70001 to 70014, each wrapped by AnySlot with its function. None is split by
// slot the way several of Stage 6's phases are.
const BossPhaseEntry kPhases[] = {
    AnySlot(70001, BossPhase70001), AnySlot(70002, BossPhase70002), AnySlot(70003, BossPhase70003),
    AnySlot(70004, BossPhase70004), AnySlot(70005, BossPhase70005), AnySlot(70006, BossPhase70006),
    AnySlot(70007, BossPhase70007), AnySlot(70008, BossPhase70008), AnySlot(70009, BossPhase70009),
    AnySlot(70010, BossPhase70010), AnySlot(70011, BossPhase70011), AnySlot(70012, BossPhase70012),
    AnySlot(70013, BossPhase70013), AnySlot(70014, BossPhase70014),
};

// 70901 and 71230 are the shared FireAimedRing and FireSpreadAtAngle; the pattern dispatcher runs them.
const BossPatternEntry kPatterns[] = {
    {70100, ShotPattern70100}, {70110, ShotPattern70110}, {70200, ShotPattern70200}, {70300, ShotPattern70300},
    {70400, ShotPattern70400}, {70500, ShotPattern70500}, {70600, ShotPattern70600}, {70610, ShotPattern70610},
    {70700, ShotPattern70700}, {70800, ShotPattern70800}, {70810, ShotPattern70810}, {70900, ShotPattern70900},
    {71000, ShotPattern71000}, {71100, ShotPattern71100}, {71200, ShotPattern71200}, {71210, ShotPattern71210},
    {71300, ShotPattern71300}, {71400, ShotPattern71400}, {71410, ShotPattern71410}, {71420, ShotPattern71420},
    {71430, ShotPattern71430}, {71440, ShotPattern71440},
};

} // namespace

// The aggregate initializer follows StageContent's field order: the script, then each table
// followed by its length. std::size derives the lengths (14 phases, 22 patterns), so a table entry
// added or removed needs no count edited by hand. The cast to int matches the record's count type.
const StageContent kStage7Content = {Stage7Script, kPhases, static_cast<int>(std::size(kPhases)), kPatterns,
                                     static_cast<int>(std::size(kPatterns))};
