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

    // --- Scene loop and end of frame (LoadCommonResources and InitColors fill them) ---
    int font18;                       // size 18, thickness 9, type 0: the figure's "."
    uint32_t colourWhite, colourBlack; // colour codes
    uint32_t ScreenFlashColor;        // (65, 65, 105)

    // --- Play frame, run start, collisions, items, stage step, movement ---
    // (add handles here; each loaded handle also gets a row in the load tables of resources.cpp)

    // --- Player shots, background, overlays, shop ---
    // The character's shot images, loaded by the run start in the order of its file list: character
    // 0 "1.png", "2.png", "laser.png", "3.png"; character 1 "laser3.png", "2.png", "laser2.png",
    // "4.png", "3.png", "5.png" (stage 7 swaps in "laser3-2.png" and "laser2-2.png"). Indices below.
    int PlayerShotGraph[6];
    int bulletHitGraph, laserSubGraph;
    int noticeGraph[4];                    // 1up, levelup, bombup, weaponup
    int topBarGraph, bottomBarGraph;
    // The right panel, loaded by the run start for the character: [0] with more than one life in a
    // story run ("backsub1-2"/"backsub1-4"), [1] otherwise ("backsub1-1"/"backsub1-3").
    int RightPanelGraph[2];
    int ShopBackdropGraph;                 // "backextend.png" / "backextend2.png", by the run start
    int fieldWarningGraph;
    int bossLabelGraph, bossStarGraph, gaugeGraph, bossMarkerGraph, bonusLabelGraph;
    int rateBannerGraph[3];                // by boss kind 1, 2, 4
    int lastPhaseGraph;
    int bulletBonusGraph, breakBonusGraph;
    int clearBonusGraph, finalBonusGraph;
    int standardGraph;                     // "Data/img/process/Standard.jpg"
    int shotSound, bombSound, BossLifeSound, timeCountSound, warningSound, moveSound, decideSound;

    // --- Shot blocks and behaviours ---

    // --- Stages and story ---
    int BossDeathSound;  // a boss's final step
    int breathSound, breathChargeSound;    // the stage 5 boss's fan bursts and their announcement

    // --- Screens, panel, music, ending ---
};

// Slots of PlayerShotGraph by use.
enum PlayerShotGraphIndex {
    kShot0Missile = 0, kShot0Main = 1, kShot0Beam = 2, kShot0Second = 3,
    kShot1BeamVertical = 0, kShot1Main = 1, kShot1BeamHorizontal = 2, kShot1Fourth = 3, kShot1Early = 4,
    kShot1Middle = 5,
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
