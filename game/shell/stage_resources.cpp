// The seven stage loaders: each replaces the previous stage's pictures slot by slot (left panel,
// title, backgrounds, boss background, boss portraits, boss plates, enemy frames), sets the stage's
// fixed numbers and records the stage as reached.
#include <algorithm>
#include <cstdio>

#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

namespace {

// The frames of one enemy image type; a null frame keeps what the slot held.
struct EnemyFrames {
    int type;
    const char* frames[4];
};

struct StageFiles {
    int stageFrameStart, bossArrivalFrame, bossPhaseTotal, portraitX, portraitY;
    int backgroundCount;          // "stageN-01.jpg" onward
    const char* portraitName;     // "Boss1": portraits "Boss1-1.png" onward
    int portraitCount;
    int weaponCount;              // "weaponN01.png" onward
    const EnemyFrames* enemies;
    int enemyCount;
};

// The boss type 20 has three frames of one picture.
#define BOSS_FRAMES(name) {name, name, name, nullptr}

constexpr EnemyFrames kStage1Enemies[] = {
    {0, {"fly1-1", "fly1-2"}}, {1, {"fly2-1", "fly2-2"}}, {2, {"fly3-1", "fly3-2"}},
    {11, {"spider1-1", "spider1-2"}}, {12, {"boss1"}}, {20, BOSS_FRAMES("1boss")},
};
constexpr EnemyFrames kStage2Enemies[] = {
    {0, {"fly1-1", "fly1-2"}}, {1, {"fly2-1", "fly2-2"}}, {2, {"fly3-1", "fly3-2"}},
    {3, {"spider2-1", "spider2-2"}}, {11, {"spider1-1", "spider1-2"}}, {12, {"boss2", "boss2"}},
    {20, BOSS_FRAMES("2boss")}, {21, {"flower1", "flower1"}}, {22, {"flower2", "flower2"}},
};
constexpr EnemyFrames kStage3Enemies[] = {
    {0, {"bird1-1", "bird1-2"}}, {1, {"bird2-1", "bird2-2"}}, {2, {"bird3-1", "bird3-2"}},
    {3, {"Lbird1-1", "Lbird1-2"}}, {4, {"Rock"}}, {12, {"boss3"}}, {20, BOSS_FRAMES("3boss")},
    {21, {"circle"}}, {22, {"magic1", "magic2", "magic3", "magic4"}},
};
// Stage 4's type 20 depends on the character and is loaded apart.
constexpr EnemyFrames kStage4Enemies[] = {
    {0, {"bird1-1", "bird1-2"}}, {1, {"bird2-1", "bird2-2"}}, {2, {"bird3-1", "bird3-2"}},
    {3, {"Lbird1-1", "Lbird1-2"}}, {4, {"Rock"}}, {12, {"boss4"}}, {13, {"boss4-2"}},
    {21, {"circle"}}, {22, {"magic1", "magic2", "magic3", "magic4"}},
};
constexpr EnemyFrames kStage5Enemies[] = {
    {0, {"demon1-1", "demon1-2"}}, {1, {"demon2-1", "demon2-2"}}, {2, {"demon3-1", "demon3-2"}},
    {3, {"Ldemon1-1", "Ldemon1-2"}}, {4, {"Rock"}}, {12, {"boss5"}}, {13, {"boss5-2"}},
    {20, BOSS_FRAMES("5boss")}, {21, {"circle"}}, {22, {"magic1", "magic2", "magic3", "magic4"}},
};
constexpr EnemyFrames kStage6Enemies[] = {
    {0, {"demon1-1", "demon1-2"}}, {1, {"demon2-1", "demon2-2"}}, {2, {"demon3-1", "demon3-2"}},
    {3, {"Ldemon1-1", "Ldemon1-2"}}, {4, {"6boss2"}}, {5, {"6boss3"}}, {12, {"boss6"}},
    {20, BOSS_FRAMES("6boss")}, {21, {"circle"}},
};
constexpr EnemyFrames kStage7Enemies[] = {
    {0, {"doll1-2", "doll1-2"}}, {1, {"doll1-1", "doll1-1"}}, {2, {"doll1-3", "doll1-3"}},
    {3, {"doll1-3", "doll1-4"}}, {4, {"Rock"}}, {12, {"boss7"}}, {20, BOSS_FRAMES("7boss")},
    {21, {"circle"}}, {22, {"circle3"}},
};
#undef BOSS_FRAMES

template <int N>
constexpr int Count(const EnemyFrames (&)[N]) {
    return N;
}

constexpr StageFiles kStages[7] = {
    {-230, 4820, 11, 40, 103, 1, "Boss1", 5, 7, kStage1Enemies, Count(kStage1Enemies)},
    {-210, 5400, 13, 40, 80, 1, "Boss2", 5, 8, kStage2Enemies, Count(kStage2Enemies)},
    {5, 22220, 15, 40, 50, 2, "Boss3", 4, 10, kStage3Enemies, Count(kStage3Enemies)},
    {-420, 6950, 19, 40, 90, 1, "Boss4", 7, 12, kStage4Enemies, Count(kStage4Enemies)},
    {-40, 9750, 17, 20, 70, 3, "Boss5", 5, 12, kStage5Enemies, Count(kStage5Enemies)},
    {-200, 12600, 21, 40, 85, 3, "Boss6", 5, 13, kStage6Enemies, Count(kStage6Enemies)},
    {46, 3740, 23, 40, 118, 2, "Boss7", 10, 14, kStage7Enemies, Count(kStage7Enemies)},
};

// Replaces the graph a slot holds with a newly loaded file (-1 when it does not load).
void ReplaceSlot(int& slot, const char* path) {
    DeleteGraphHandle(slot, 0);
    slot = LoadGraphFromFile(path, 0);
}

void ReplaceSlotf(int& slot, const char* format, const char* name, int a = 0, int b = 0) {
    char path[128];
    if (name)
        std::snprintf(path, sizeof path, format, name, a, b);
    else
        std::snprintf(path, sizeof path, format, a, b);
    ReplaceSlot(slot, path);
}

void LoadEnemyFrames(const EnemyFrames& row) {
    for (int f = 0; f < 4; ++f) {
        if (!row.frames[f]) continue;
        ReplaceSlotf(Res().EnemyGraphTable[row.type * 4 + f], "Data/img/enemy/%s.png", row.frames[f]);
    }
}

// The stage's ranking table records stage n as reached when it had reached n - 1 (never during a
// replay's playback). Only the record in memory changes.
void RecordStageReached(int n) {
    if (n < 2 || Shell().ReplayPlayback != 0) return;
    int& reached = ScoreFile().stageReached[RankingTableIndex(Play().Difficulty, Player().PlayerCharacter)];
    if (std::clamp(reached, 1, 7) == n - 1) reached = n;
}

void LoadStage(int n) {
    const StageFiles& stage = kStages[n - 1];
    PlayState& play = Play();
    GameResources& res = Res();
    const bool second = Player().PlayerCharacter == 1;

    RecordStageReached(n);
    if (n == 1) Shell().RequestedBgm = 1;
    play.StageFade = 0;
    play.BossArrivalFrame = stage.bossArrivalFrame;
    play.BossPhaseCountMax = stage.bossPhaseTotal;
    play.StageFrame = stage.stageFrameStart;

    ReplaceSlotf(res.StageLeftPanelGraph, "Data/img/back/backLeft%d.png", nullptr, n);
    ReplaceSlotf(res.StageTitleGraph, "Data/img/back/stageTitle%d.png", nullptr, n);
    // Stage 4 is fought against another boss by the second character.
    const bool otherBoss = n == 4 && second;
    for (int j = 1; j <= stage.weaponCount; ++j) {
        const int group = otherBoss && j >= 3 ? 8 : n;
        ReplaceSlotf(res.StageWeaponGraphTable[j - 1], "Data/img/weapon/weapon%d%02d.png", nullptr, group, j);
    }
    for (int k = 1; k <= stage.backgroundCount; ++k)
        ReplaceSlotf(res.StageBackgroundGraphs[k - 1], "Data/img/back/stage%d-%02d.jpg", nullptr, n, k);
    if (otherBoss)
        ReplaceSlot(res.BossBackgroundGraph, "Data/img/back/backBoss4-2.png");
    else
        ReplaceSlotf(res.BossBackgroundGraph, "Data/img/back/backBoss%d.png", nullptr, n);
    for (int i = 0; i < stage.enemyCount; ++i) LoadEnemyFrames(stage.enemies[i]);
    if (n == 4) {
        const char* boss = second ? "4boss2" : "4boss";
        LoadEnemyFrames({20, {boss, boss, boss, nullptr}});
    }
    const char* portraits = otherBoss ? "Boss8" : stage.portraitName;
    for (int i = 1; i <= stage.portraitCount; ++i)
        ReplaceSlotf(res.BossPortraitTable[i], "Data/img/char/%s-%d.png", portraits, i);

    play.BossPortraitX = stage.portraitX;
    play.BossPortraitY = stage.portraitY;
    if (n >= 2) DrawGraphAt(390, 430, res.loadingGraph, 1);
}

} // namespace

void LoadStage1Resources() { LoadStage(1); }
void LoadStage2Resources() { LoadStage(2); }
void LoadStage3Resources() { LoadStage(3); }
void LoadStage4Resources() { LoadStage(4); }
void LoadStage5Resources() { LoadStage(5); }
void LoadStage6Resources() { LoadStage(6); }

void LoadStage7Resources() {
    LoadStage(7);
    // The last stage allows no continue.
    Play().noContinue = 1;
    // The second character's two beams are longer here, to reach across the whole screen.
    if (Player().PlayerCharacter == 1) {
        ReplaceSlot(Res().PlayerShotGraph[kShot1BeamVertical], "Data/img/shot/player/laser3-2.png");
        ReplaceSlot(Res().PlayerShotGraph[kShot1BeamHorizontal], "Data/img/shot/player/laser2-2.png");
    }
}
