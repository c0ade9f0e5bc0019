// The stages' content records, and lookups over all of them for the two dispatchers.
#include "game/content/content.h"

const StageContent* GetStageContent(int stage) {
    static const StageContent* const kStages[] = {&kStage1Content, &kStage2Content, &kStage3Content, &kStage4Content,
                                                  &kStage5Content, &kStage6Content, &kStage7Content};
    if (stage < 1 || stage > 7) return nullptr;
    return kStages[stage - 1];
}

const BossPhaseEntry* FindBossPhase(int type) {
    for (int s = 1; s <= 7; ++s) {
        const StageContent* c = GetStageContent(s);
        for (int i = 0; i < c->phaseCount; ++i)
            if (c->phases[i].type == type) return &c->phases[i];
    }
    return nullptr;
}

bool RunBossPattern(int function, int block, int k) {
    for (int s = 1; s <= 7; ++s) {
        const StageContent* c = GetStageContent(s);
        for (int i = 0; i < c->patternCount; ++i)
            if (c->patterns[i].function == function) {
                c->patterns[i].run(block, k);
                return true;
            }
    }
    return false;
}
