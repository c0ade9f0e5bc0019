// Stage 6: the record that ties its script, boss phases and boss patterns together.
#include <iterator>

#include "game/content/content.h"
#include "game/content/stage6/stage6.h"

namespace {

// The first six phases use AnySlot. From 60007 on, each column names that slot's own function or
// nullptr: 60007 and 60008 use slots 0 and 1, 60009 and 60010 use slots 0 and 2, and 60011 and
// 60012 share one function for slots 0 and 1 plus a separate one for slot 2. 60013 fills three
// slots, and no entry uses the fourth.
const BossPhaseEntry kPhases[] = {
    AnySlot(60001, BossPhase60001),
    AnySlot(60002, BossPhase60002),
    AnySlot(60003, BossPhase60003),
    AnySlot(60004, BossPhase60004),
    AnySlot(60005, BossPhase60005),
    AnySlot(60006, BossPhase60006),
    {60007, BossPhase60007Slot0, BossPhase60007Slot1, nullptr, nullptr},
    {60008, BossPhase60008Slot0, BossPhase60008Slot1, nullptr, nullptr},
    {60009, BossPhase60009Slot0, nullptr, BossPhase60009Slot2, nullptr},
    {60010, BossPhase60010Slot0, nullptr, BossPhase60010Slot2, nullptr},
    {60011, BossPhase60011Slots01, BossPhase60011Slots01, BossPhase60011Slot2, nullptr},
    {60012, BossPhase60012Slots01, BossPhase60012Slots01, BossPhase60012Slot2, nullptr},
    {60013, BossPhase60013Slot0, BossPhase60013Slot1, BossPhase60013Slot2, nullptr},
};

// 61010 and 61320 are streams of the shared FireStreamFromSlot; the pattern dispatcher runs them.
const BossPatternEntry kPatterns[] = {
    {60100, ShotPattern60100}, {60200, ShotPattern60200}, {60300, ShotPattern60300}, {60400, ShotPattern60400},
    {60500, ShotPattern60500}, {60600, ShotPattern60600}, {60700, ShotPattern60700}, {60710, ShotPattern60710},
    {60800, ShotPattern60800}, {60900, ShotPattern60900}, {60910, ShotPattern60910}, {61000, ShotPattern61000},
    {61100, ShotPattern61100}, {61110, ShotPattern61110}, {61200, ShotPattern61200}, {61210, ShotPattern61210},
    {61300, ShotPattern61300}, {61310, ShotPattern61310},
};

} // namespace

// This follows the same field order as stage 5's record: the script, the phases and their count,
// then the patterns and their count.
const StageContent kStage6Content = {Stage6Script, kPhases, static_cast<int>(std::size(kPhases)), kPatterns,
                                     static_cast<int>(std::size(kPatterns))};
