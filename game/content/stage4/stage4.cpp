// Stage 4: the record that ties its script, boss phases and boss patterns together.
#include <iterator>

#include "game/content/content.h"
#include "game/content/stage4/stage4.h"

namespace {

// Functions that serve several ids with two values get them packed in k by the dispatcher.
void Run80500(int b, int k) { ShotPattern80500(b, PatternFirstValue(k), PatternSecondValue(k)); }
// Same unpacking for the sword pattern, whose two values are the origin part's slot and the speed
// step.
void Run80700(int b, int k) { ShotPattern80700(b, PatternFirstValue(k), PatternSecondValue(k)); }
// Same unpacking for the ring of blades, whose two values are the variant and the turn step.
void Run81000(int b, int k) { ShotPattern81000(b, PatternFirstValue(k), PatternSecondValue(k)); }

// Boss phases by id; an explicit row gives four handlers after the id. In 40001 and 40002 only the
// middle two are set; in 40007, 40010 and 80007 the first handler differs from the three Parts
// ones.
constexpr BossPhaseEntry kPhases[] = {
    {40001, nullptr, BossPhase40001Slot1, BossPhase40001Slot2, nullptr},
    {40002, nullptr, BossPhase40002Slot1, BossPhase40002Slot2, nullptr},
    AnySlot(40003, BossPhase40003),
    AnySlot(40004, BossPhase40004),
    AnySlot(40005, BossPhase40005),
    AnySlot(40006, BossPhase40006),
    {40007, BossPhase40007Slot0, BossPhase40007Parts, BossPhase40007Parts, BossPhase40007Parts},
    AnySlot(40008, BossPhase40008),
    AnySlot(40009, BossPhase40009),
    {40010, BossPhase40010Slot0, BossPhase40010Parts, BossPhase40010Parts, BossPhase40010Parts},
    AnySlot(40011, BossPhase40011),
    AnySlot(40012, BossPhase40012),
    AnySlot(80003, BossPhase80003),
    AnySlot(80004, BossPhase80004),
    AnySlot(80005, BossPhase80005),
    AnySlot(80006, BossPhase80006),
    {80007, BossPhase80007Slot0, BossPhase80007Parts, BossPhase80007Parts, BossPhase80007Parts},
    AnySlot(80008, BossPhase80008),
    AnySlot(80009, BossPhase80009),
    AnySlot(80010, BossPhase80010),
    AnySlot(80011, BossPhase80011),
    AnySlot(80012, BossPhase80012),
};

// Shot patterns by id, each called with the block and a value; ids run in ascending order. 80500,
// 80700 and 81000 go through the wrappers above, so their value is split in two first.
constexpr BossPatternEntry kPatterns[] = {
    {40200, ShotPattern40200}, {40210, ShotPattern40210}, {40310, ShotPattern40310}, {40400, ShotPattern40400},
    {40500, ShotPattern40500}, {40600, ShotPattern40600}, {40710, ShotPattern40710}, {40800, ShotPattern40800},
    {40900, ShotPattern40900}, {41000, ShotPattern41000}, {41100, ShotPattern41100}, {41200, ShotPattern41200},
    {41210, ShotPattern41210}, {80300, ShotPattern80300}, {80400, ShotPattern80400}, {80500, Run80500},
    {80600, ShotPattern80600}, {80700, Run80700},         {80770, ShotPattern80770}, {80800, ShotPattern80800},
    {80810, ShotPattern80810}, {80900, ShotPattern80900}, {81000, Run81000},         {81100, ShotPattern81100},
    {81110, ShotPattern81110}, {81201, ShotPattern81201}, {81210, ShotPattern81210},
};

} // namespace

// The counts come from std::size, so they follow the arrays when rows are added or removed.
const StageContent kStage4Content = {Stage4Script, kPhases, static_cast<int>(std::size(kPhases)), kPatterns,
                                     static_cast<int>(std::size(kPatterns))};
