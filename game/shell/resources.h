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
    int pauseBackdrop, pauseBackdropWhole;  // the pause and game-over menus' backdrop, field and whole screen
    int pauseWords[6];                      // the menu words poseSelect1..6
    int warningGraphWhole;                  // the last-life warning over the whole screen
    int gameOverNotes[3];                   // why the run stopped: no lives, no money, neither
    int explosionSmall, explosionRing, explosionLarge;
    int soundCancel, soundLevelKey, soundWeaponKey;
    int soundPlayerDeath, soundBurst, soundGraze, soundItem;
    int soundPowerUp, soundLifeUp, soundGetMoney, soundBombUp;
    // The run's character and difficulty pictures, loaded by StartGameSession (not by the tables);
    // the shots, the right panel and the shop's backdrop go into the slots of the shots and the shop.
    int weaponIcon[5];
    int playerGraph[6];                     // the ship: 0 still, 1 right, 2 left, 3..5 the same focused
    int playerPortrait[9];                  // eight for character 0, nine for character 1
    int SubUnitGraph;
    int difficultyGraph;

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
    int EnemyDeathSound;                   // an enemy killed, or dying by its own hand
    int BossDeathSound;                    // a boss part killed, a boss's end

    // --- Stages and story ---
    int MessageWindowGraph;                // the dialogue's message window
    int breathSound, breathChargeSound;    // the stage 5 boss's fan bursts and their announcement

    // --- Screens, panel, music, ending ---
    int font14, font20, font24;            // size 14 type 0, size 20 type 0, size 24 with an edge
    uint32_t colourRed, colourBlue, colourYellow;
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
