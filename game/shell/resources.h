// The graph, sound and font handles that the shell loads and play reads: the common set, loaded once
// by LoadCommonResources, and the stage slots that each stage loader refills.
#pragma once

#include <cstdint>

constexpr int kEnemyImageTypes = 32;

struct GameResources {
    // Enemy bullets by BulletKind (0..191); -1 where a kind has no image.
    int BulletGraphTable[192];
    // Four frames per EnemyImageType: frame f of type t at t * 4 + f. Filled by the stage loaders.
    int EnemyGraphTable[kEnemyImageTypes * 4];
    int ItemGraphTable[16];
    // 0 shot, 1 star, 2 laser, 3 sword, 4 bomb, 5 gogo.
    int EnemyShotSoundTable[6];
    // Digit sets, digit d at index d.
    int digitsWhite[10], digitsBlue[10], digitsYellow[10], digitsRed[10], digitsGreen[10];
    int bonusNumList[40];
    int wordList[96];
    // Music tracks by number (0 none).
    int bgm[19];

    // --- Play frame, run start, collisions, items, stage step, movement ---
    // (add handles here; each loaded handle also gets a row in the load tables of resources.cpp)

    // --- Player shots, background, overlays, shop ---

    // --- Shot blocks and behaviours ---

    // --- Stages and story ---
    int MessageWindowGraph;                // the dialogue's message window
    // Stand-ins, until the fields of their owners (run start, stage loaders, fonts) arrive.
    int BossPortraitTable[11], PlayerPortraitTable[11];
    int DialogueFont;
    uint32_t TextColour;
    int warningSound, BossDeathSound;

    // --- Screens, panel, music, ending ---
};

extern GameResources g_res;
inline GameResources& Res() { return g_res; }

// A row of a load table: where the handle goes and the file it comes from. Handles that stand alone
// (not in a set loaded by code) each get a row in the tables of resources.cpp.
struct ResourceRow {
    int* handle;
    const char* path;
};
extern const ResourceRow kCommonImageRows[];
extern const int kCommonImageRowCount;
extern const ResourceRow kCommonSoundRows[];
extern const int kCommonSoundRowCount;
