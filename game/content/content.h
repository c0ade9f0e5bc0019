// What the stages hold, as play reaches it: each stage's script, its boss phases by BehaviourType and
// its boss shot patterns by pattern function; and the story dialogue of each character.
#pragma once

#include <cstdint>

#include "game/play/play.h"

// A boss phase type and its handler per enemy slot (slot 0 the boss body, 1 and 2 its parts; a null
// handler runs nothing for that slot). `parts` serves every slot above 2.
struct BossPhaseEntry {
    int32_t type;
    EnemyHandler slot0, slot1, slot2, parts;
};

// A phase whose one function runs for whatever slot carries its type.
constexpr BossPhaseEntry AnySlot(int32_t type, EnemyHandler run) { return {type, run, run, run, run}; }

// A boss shot pattern function, named by its first pattern id (ShotPattern40310 has function 40310).
struct BossPatternEntry {
    int32_t function;
    PatternHandler run;
};

// One stage's content. Tables are in increasing order.
struct StageContent {
    void (*script)();                 // one call a frame: the stage's waves and boss block
    const BossPhaseEntry* phases;
    int phaseCount;
    const BossPatternEntry* patterns;
    int patternCount;
};

// Each stage folder defines its record.
extern const StageContent kStage1Content, kStage2Content, kStage3Content, kStage4Content, kStage5Content,
    kStage6Content, kStage7Content;

// The record of stage 1..7 (null outside).
const StageContent* GetStageContent(int stage);

// The boss phase entry of a BehaviourType, searched in every stage (null when no stage has it).
const BossPhaseEntry* FindBossPhase(int type);
// Runs boss pattern function `function` (its first pattern id) for block e with value k. Returns false
// when no stage has that function, in which case nothing runs.
bool RunBossPattern(int function, int block, int k);

// The story dialogue of each character, run by the play frame while DialogueStep is 1..9999.
int StoryDialoguePlayer1();
int StoryDialoguePlayer2();
