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

    // --- Shot blocks and behaviours ---

    // --- Stages and story ---

    // --- Screens, panel, music, ending ---
    int font14, font20, font24;            // size 14 type 0, size 20 type 0, size 24 with an edge
    uint32_t colourRed, colourBlue, colourYellow;
    int menuPicture;                       // "Standard.jpg", every menu's background
    int menuMoveSound, menuDecideSound, menuCancelSound;
    int echoSound;                         // loaded, never played, kept out of the effect volume
    int loadingGraph, lifeGraph, levelGraphWhite, levelGraphRed;
    int betGraph[4];                       // "bet1.png".."bet4.png"
    int replayLevelIcons[4];               // difficulty icons 1..4 of the replay list
    int cursorGraph;
    int titleLogo[2];
    int titleItems[7];
    int modeGraphs[4];
    int difficultyItems[4];                // easy, normal, hard, nightmare
    int stageItems[7];
    int storyModeGraph, practiceModeGraph, playingScoreGraph, gameConfigGraph, replayModeGraph;
    int keyConfigGraph, musicRoomGraph;
    int musicTitles[20];                   // [0] the locked title, [n] track n's (numbered from 1)
    int musicPictures[19][2];              // two pictures of each track
    int musicFrameGraph;
    int characterIcons[2];
    int configLabels[8];
    int configOptions[4];                  // window, full screen; 32-bit, 16-bit
    int volumeBlockGraph;
    int keyConfigLabels[9];                // the seven actions, the stick, and the icon of a button
    int stageViews[7];
    int characterPortraits[2];
    // The current stage's pictures, replaced slot by slot by each stage loader.
    int StageLeftPanelGraph, StageTitleGraph, BossBackgroundGraph;
    int StageBackgroundGraphs[3];
    int BossPortraitTable[11];             // the boss's portraits 1..10 for the dialogue
    int StageWeaponGraphTable[14];         // the boss plates; image j (from 1) at index j - 1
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
