// The stages' content records, and lookups over all of them for the two dispatchers.
#include "game/content/content.h"

#include <iterator>

#include "game/content/boss_model.h"

namespace {

// Patterns that belong to no stage.
const BossPatternEntry kMenuPatterns[] = {
    {100000, ShotPattern100000},
};

// The stage whose numbers a phase type or pattern function carries: the ten-thousands digit, 8 for the
// second character's stage 4 boss.
int StageOfNumber(int number) {
    const int s = number / 10000;
    return s == 8 ? 4 : s;
}

const BossPhaseEntry* FindPhaseIn(const StageContent* c, int type) {
    if (!c) return nullptr;
    for (int i = 0; i < c->phaseCount; ++i)
        if (c->phases[i].type == type) return &c->phases[i];
    return nullptr;
}

PatternHandler FindPatternIn(const BossPatternEntry* entries, int count, int function) {
    for (int i = 0; i < count; ++i)
        if (entries[i].function == function) return entries[i].run;
    return nullptr;
}

PatternHandler FindPattern(int function) {
    if (const StageContent* c = GetStageContent(StageOfNumber(function)))
        if (PatternHandler run = FindPatternIn(c->patterns, c->patternCount, function)) return run;
    for (int s = 1; s <= 7; ++s) {
        const StageContent* c = GetStageContent(s);
        if (PatternHandler run = FindPatternIn(c->patterns, c->patternCount, function)) return run;
    }
    return FindPatternIn(kMenuPatterns, static_cast<int>(std::size(kMenuPatterns)), function);
}

} // namespace

const StageContent* GetStageContent(int stage) {
    static const StageContent* const kStages[] = {&kStage1Content, &kStage2Content, &kStage3Content, &kStage4Content,
                                                  &kStage5Content, &kStage6Content, &kStage7Content};
    if (stage < 1 || stage > 7) return nullptr;
    return kStages[stage - 1];
}

const BossPhaseEntry* FindBossPhase(int type) {
    // The stage the number names first: the dispatcher asks for every live enemy every frame.
    if (type < 10000) return nullptr; // ordinary behaviours and entrances
    if (const BossPhaseEntry* e = FindPhaseIn(GetStageContent(StageOfNumber(type)), type)) return e;
    for (int s = 1; s <= 7; ++s)
        if (const BossPhaseEntry* e = FindPhaseIn(GetStageContent(s), type)) return e;
    return nullptr;
}

bool RunBossPattern(int function, int block, int k) {
    PatternHandler run = FindPattern(function);
    if (!run) return false;
    run(block, k);
    return true;
}
