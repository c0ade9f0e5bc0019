// Stage 5: the record that ties its script, boss phases and boss patterns together.
#include <iterator>

#include "game/content/content.h"
#include "game/content/stage5/stage5.h"

namespace {

// Each phase number maps to the function of the same number through AnySlot. Stage 6's table
// instead lists a function or nullptr for each of four slots.
constexpr BossPhaseEntry kPhases[] = {
    AnySlot(50001, BossPhase50001), AnySlot(50002, BossPhase50002), AnySlot(50003, BossPhase50003),
    AnySlot(50004, BossPhase50004), AnySlot(50005, BossPhase50005), AnySlot(50006, BossPhase50006),
    AnySlot(50007, BossPhase50007), AnySlot(50008, BossPhase50008), AnySlot(50009, BossPhase50009),
    AnySlot(50010, BossPhase50010), AnySlot(50011, BossPhase50011), AnySlot(50012, BossPhase50012),
};

// Each shot-block id that the phases start is paired with the function that runs that block.
constexpr BossPatternEntry kPatterns[] = {
    {50100, ShotPattern50100}, {50200, ShotPattern50200}, {50300, ShotPattern50300}, {50310, ShotPattern50310},
    {50410, ShotPattern50410}, {50500, ShotPattern50500}, {50600, ShotPattern50600}, {50610, ShotPattern50610},
    {50700, ShotPattern50700}, {50810, ShotPattern50810}, {51000, ShotPattern51000}, {51010, ShotPattern51010},
    {51100, ShotPattern51100}, {51200, ShotPattern51200}, {51220, ShotPattern51220},
};

} // namespace

// The counts come from std::size, so they stay in step as entries are added to either table.
const StageContent kStage5Content = {Stage5Script, kPhases, static_cast<int>(std::size(kPhases)), kPatterns,
                                     static_cast<int>(std::size(kPatterns))};
