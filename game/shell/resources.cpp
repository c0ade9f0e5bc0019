// The handles of the common resources and the tables of single files that LoadCommonResources loads.
#include "game/shell/resources.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

// The single instance that Res() returns. The load tables store pointers into its fields.
GameResources g_res;

// Each row gives a handle's address and its file. LoadCommonResources loads the rows in order up
// to the null row at the end.
const ResourceRow kCommonImageRows[] = {
    // --- Play frame, run start, collisions, items, stage step, movement ---
    {&g_res.pauseBackdrop, "Data/img/back/pose.png"},
    {&g_res.pauseBackdropWhole, "Data/img/back/pose2.png"},
    {&g_res.pauseWords[0], "Data/img/back/poseSelect1.png"},
    {&g_res.pauseWords[1], "Data/img/back/poseSelect2.png"},
    {&g_res.pauseWords[2], "Data/img/back/poseSelect3.png"},
    {&g_res.pauseWords[3], "Data/img/back/poseSelect4.png"},
    {&g_res.pauseWords[4], "Data/img/back/poseSelect5.png"},
    {&g_res.pauseWords[5], "Data/img/back/poseSelect6.png"},
    {&g_res.warningGraphWhole, "Data/img/back/warning2.png"},
    {&g_res.gameOverNotes[0], "Data/img/back/Death1.png"},
    {&g_res.gameOverNotes[1], "Data/img/back/Death2.png"},
    {&g_res.gameOverNotes[2], "Data/img/back/Death3.png"},
    {&g_res.explosionSmall, "Data/img/enemy/death.png"},
    {&g_res.explosionRing, "Data/img/enemy/death2.png"},
    {&g_res.explosionLarge, "Data/img/enemy/death3.png"},

    // --- Player shots, background, overlays, shop ---
    {&g_res.bulletHitGraph, "Data/img/shot/player/bulletHit.png"},
    {&g_res.laserSubGraph, "Data/img/shot/player/lasersub.png"},
    {&g_res.noticeGraph[0], "Data/img/num/1up.png"},
    {&g_res.noticeGraph[1], "Data/img/num/levelup.png"},
    {&g_res.noticeGraph[2], "Data/img/num/bombup.png"},
    {&g_res.noticeGraph[3], "Data/img/num/weaponup.png"},
    {&g_res.topBarGraph, "Data/img/back/backsub2.png"},
    {&g_res.bottomBarGraph, "Data/img/back/backsub3.png"},
    {&g_res.fieldWarningGraph, "Data/img/back/warning.png"},
    {&g_res.bossLabelGraph, "Data/img/back/ELifeL.png"},
    {&g_res.bossStarGraph, "Data/img/back/ELife.png"},
    {&g_res.gaugeGraph, "Data/img/back/gauge0.png"},
    {&g_res.bossMarkerGraph, "Data/img/back/EnemyMarker.png"},
    {&g_res.bonusLabelGraph, "Data/img/back/bonus.png"},
    {&g_res.rateBannerGraph[0], "Data/img/back/RateChangeW.png"},
    {&g_res.rateBannerGraph[1], "Data/img/back/RateChangeR.png"},
    {&g_res.rateBannerGraph[2], "Data/img/back/RateChangeB.png"},
    {&g_res.lastPhaseGraph, "Data/img/back/Lastweapon.png"},
    {&g_res.bulletBonusGraph, "Data/img/num/bulletBonus.png"},
    {&g_res.breakBonusGraph, "Data/img/num/breakBonus.png"},
    {&g_res.clearBonusGraph, "Data/img/back/clearBonus.png"},
    {&g_res.finalBonusGraph, "Data/img/back/clearBonus2.png"},
    {&g_res.standardGraph, "Data/img/process/Standard.jpg"},

    // --- Shot blocks and behaviours ---

    // --- Stages and story ---
    // The stage 2 laser's kinds 108 and 118 have no colour 8 of their own; they show colour 6 of their
    // shapes, so the laser and its warning line are seen where they hit.
    {&g_res.BulletGraphTable[108], "Data/img/shot/enemy/laserP6.png"},
    {&g_res.BulletGraphTable[118], "Data/img/shot/enemy/laserP6-2.png"},
    {&g_res.MessageWindowGraph, "Data/img/back/message.png"},

    // --- Screens, panel, music, ending ---
    {&g_res.loadingGraph, "Data/img/process/loading.png"},
    {&g_res.lifeGraph, "Data/img/player/life.png"},
    {&g_res.levelGraphWhite, "Data/img/num/levelW.png"},
    {&g_res.levelGraphRed, "Data/img/num/levelR.png"},
    {&g_res.betGraph[0], "Data/img/back/bet1.png"},
    {&g_res.betGraph[1], "Data/img/back/bet2.png"},
    {&g_res.betGraph[2], "Data/img/back/bet3.png"},
    {&g_res.betGraph[3], "Data/img/back/bet4.png"},
    {nullptr, nullptr},
};
// Counts the rows without the closing null row.
const int kCommonImageRowCount = static_cast<int>(std::size(kCommonImageRows)) - 1;

// Sound rows are loaded through LoadSound in order, up to the null row.
const ResourceRow kCommonSoundRows[] = {
    // --- Play frame, run start, collisions, items, stage step, movement ---
    {&g_res.soundLevelKey, "Data/sound/Player/bluechange.wav"},
    {&g_res.soundWeaponKey, "Data/sound/Player/weaponchange.wav"},
    {&g_res.soundCancel, "Data/sound/others/cancel.wav"},
    {&g_res.soundPlayerDeath, "Data/sound/player/death.wav"},
    {&g_res.EnemyDeathSound, "Data/sound/enemy/death.wav"},
    {&g_res.BossDeathSound, "Data/sound/enemy/bossdeath.wav"},
    {&g_res.soundBurst, "Data/sound/enemy/burst.wav"},
    {&g_res.soundGraze, "Data/sound/player/graze.wav"},
    {&g_res.soundItem, "Data/sound/Player/item.wav"},
    {&g_res.soundPowerUp, "Data/sound/Player/powerup.wav"},
    {&g_res.soundLifeUp, "Data/sound/Player/lifeup.mp3"},
    {&g_res.soundGetMoney, "Data/sound/Player/getblue.wav"},
    {&g_res.soundBombUp, "Data/sound/Player/bombup.wav"},

    // --- Player shots, background, overlays, shop ---
    {&g_res.shotSound, "Data/sound/Player/shot.wav"},
    {&g_res.bombSound, "Data/sound/Player/bomb.wav"},
    {&g_res.BossLifeSound, "Data/sound/enemy/bosslife.wav"},
    {&g_res.timeCountSound, "Data/sound/Others/timecount.wav"},
    {&g_res.warningSound, "Data/sound/player/warning.wav"},
    {&g_res.moveSound, "Data/sound/others/move.wav"},
    {&g_res.decideSound, "Data/sound/others/kettei.wav"},

    // --- Shot blocks and behaviours ---

    // --- Stages and story ---
    {&g_res.breathSound, "Data/sound/enemy/breath.wav"},
    {&g_res.breathChargeSound, "Data/sound/enemy/breathC.wav"},

    // --- Screens, panel, music, ending ---
    {&g_res.echoSound, "Data/sound/others/eco.wav"},
    {nullptr, nullptr},
};
// Counts the rows without the closing null row.
const int kCommonSoundRowCount = static_cast<int>(std::size(kCommonSoundRows)) - 1;

// --- Loading ---

namespace {

// The handle that the library returns overwrites the slot, including on a failed load.
void LoadImage(int& slot, const char* path) { slot = LoadGraphFromFile(path, 0); }

// A numbered file: the format takes the number (and, for two-number names, the second).
void LoadImageNumbered(int& slot, const char* format, int a, int b = 0) {
    // Paths are cut at 127 characters. Formats with a single %d ignore b.
    char path[128];
    std::snprintf(path, sizeof path, format, a, b);
    LoadImage(slot, path);
}

void LoadSound(int& slot, const char* path) { slot = LoadSoundFile(path, 3, -1); }

// Loads ten files, one per digit; for example, colour 'R' and digit 7 give
// "Data/img/num/numberR7.png".
void LoadDigitSet(int (&set)[10], char colour) {
    for (int d = 0; d < 10; ++d) {
        char path[64];
        std::snprintf(path, sizeof path, "Data/img/num/number%c%d.png", colour, d);
        LoadImage(set[d], path);
    }
}

// Enemy bullet pictures: kind = 10 × shape + colour, one file per shape and colour digit.
const char* const kBulletShapes[19] = {"shotSS", "shotS",  "shotM",   "shotL",  "shotLL", "shotES", "shotEM",
                                       "shotVS", "shotVM", "dream",   "laserP", "laserP", "laserS", "swordSS",
                                       "swordS", "starSS", "starS",   "starM",  "starL"};
// Shapes 10 and 11 share the name "laserP", and shape 11's files carry this suffix.
constexpr int kLaserSecondShape = 11;  // "laserP<colour>-2.png"
constexpr int kDreamKind = 90;          // "dream.png", the one picture without a colour digit

// One inclusive range of colour digits that has a file for the given shape. A shape can have
// several ranges, e.g. shape 0 has 0..7 and 9, and shapes with no range (such as 9) have no
// coloured files.
struct BulletColours {
    int shape, first, last;
};
constexpr BulletColours kBulletColours[] = {
    {0, 0, 7},  {0, 9, 9},  {1, 0, 7},  {1, 9, 9},  {2, 0, 7},  {3, 0, 7},  {3, 9, 9},  {4, 6, 8},
    {5, 0, 7},  {6, 0, 6},  {7, 0, 6},  {7, 9, 9},  {8, 0, 1},  {8, 3, 7},  {10, 0, 6}, {11, 0, 6},
    {12, 0, 6}, {13, 0, 6}, {14, 0, 6}, {15, 0, 7}, {16, 0, 7}, {17, 0, 6}, {18, 0, 6},
};

} // namespace

// Writes the file for a bullet kind into path and returns 1, or returns 0 when the kind has no
// file. For example, kind 113 is shape 11, colour 3, which lies in {11, 0, 6} and gives
// "laserP3-2.png". Kind 108 is shape 10, colour 8, which lies outside 0..6 and so returns 0.
int BulletKindFile(int kind, char* path, int size) {
    if (kind == kDreamKind) {
        std::snprintf(path, size, "Data/img/shot/enemy/dream.png");
        return 1;
    }
    // Kind 18 has no picture of its own and shows the one of kind 17.
    if (kind == 18) kind = 17;
    for (const BulletColours& range : kBulletColours) {
        // A kind is split into shape (kind / 10) and colour digit (kind % 10), and is skipped
        // unless a range of that shape covers the digit.
        if (kind / 10 != range.shape || kind % 10 < range.first || kind % 10 > range.last) continue;
        const char* suffix = range.shape == kLaserSecondShape ? "-2" : "";
        std::snprintf(path, size, "Data/img/shot/enemy/%s%d%s.png", kBulletShapes[range.shape], kind % 10, suffix);
        return 1;
    }
    return 0;
}

namespace {

// Only kinds 0..189 are tried, and kinds without a file keep their earlier value. This is how 108
// and 118 keep the pictures set by the image rows, which are loaded first.
void LoadBulletTable() {
    GameResources& res = Res();
    for (int kind = 0; kind < 190; ++kind) {
        char path[96];
        if (BulletKindFile(kind, path, sizeof path)) LoadImage(res.BulletGraphTable[kind], path);
    }
    // The two item pictures that bullets turn into when they are cancelled.
    LoadImage(res.BulletGraphTable[190], "Data/img/item/item06.png");
    LoadImage(res.BulletGraphTable[191], "Data/img/item/item04.png");
}

// Only slots 0..5, 7 and 10 are filled. The other slots keep -1 from the reset in
// LoadCommonResources.
void LoadItemTable() {
    GameResources& res = Res();
    for (int k = 0; k <= 5; ++k) LoadImageNumbered(res.ItemGraphTable[k], "Data/img/item/item%02d.png", k);
    LoadImage(res.ItemGraphTable[7], "Data/img/back/bet1.png");
    LoadImage(res.ItemGraphTable[10], "Data/img/item/item08.png");
}

void LoadEnemyShotSounds() {
    static const char* const kFiles[6] = {"Data/sound/enemy/shot.wav",  "Data/sound/enemy/star.wav",
                                          "Data/sound/enemy/laser.wav", "Data/sound/enemy/sword.wav",
                                          "Data/sound/enemy/bomb.wav",  "Data/sound/others/gogo.wav"};
    // The index order follows the order of EnemyShotSoundTable's uses.
    for (int i = 0; i < 6; ++i) LoadSound(Res().EnemyShotSoundTable[i], kFiles[i]);
}

// The front end's pictures that come before the draw settings.
void LoadMenuPieces() {
    GameResources& res = Res();
    for (int n = 1; n <= 19; ++n) {
        // For example, n = 3 loads "ss03-1.png" into musicPictures[2][0] and "ss03-2.png" into
        // musicPictures[2][1].
        LoadImageNumbered(res.musicPictures[n - 1][0], "Data/img/process/ss/ss%02d-%d.png", n, 1);
        LoadImageNumbered(res.musicPictures[n - 1][1], "Data/img/process/ss/ss%02d-%d.png", n, 2);
    }
    LoadImage(res.musicFrameGraph, "Data/img/process/ss/waku.png");
    // titleItems are numbered from 0 in their files, while modeGraphs and stageItems are numbered
    // from 1.
    for (int k = 0; k < 7; ++k) LoadImageNumbered(res.titleItems[k], "Data/img/process/mode1-%d.png", k);
    for (int k = 0; k < 4; ++k) LoadImageNumbered(res.modeGraphs[k], "Data/img/process/mode2-%d.png", k + 1);
    static const char* const kDifficulties[4] = {"easy", "normal", "hard", "nightmare"};
    for (int k = 0; k < 4; ++k) {
        char path[64];
        std::snprintf(path, sizeof path, "Data/img/process/%s.png", kDifficulties[k]);
        LoadImage(res.difficultyItems[k], path);
    }
    for (int k = 0; k < 7; ++k) LoadImageNumbered(res.stageItems[k], "Data/img/process/stage%d.png", k + 1);
    LoadImage(res.storyModeGraph, "Data/img/process/storyMode.png");
    LoadImage(res.practiceModeGraph, "Data/img/process/practiceMode.png");
    LoadImage(res.playingScoreGraph, "Data/img/process/PlayingScore.png");
    LoadImage(res.gameConfigGraph, "Data/img/process/GameConfig.png");
    LoadImage(res.replayModeGraph, "Data/img/process/ReplayMode.png");
    LoadImage(res.keyConfigGraph, "Data/img/process/KeyConfig.png");
    LoadImage(res.musicRoomGraph, "Data/img/process/MusicRoom.png");
    // Tracks 1..19 go to their own index, leaving [0] for Music00.
    for (int n = 1; n <= 19; ++n) LoadImageNumbered(res.musicTitles[n], "Data/img/process/Music%02d.png", n);
    LoadImage(res.musicTitles[0], "Data/img/process/Music00.png");
    // The first count, 96, is the length of wordList, and 16 × 6 also makes 96. The same pattern
    // holds for the four replay level icons below.
    LoadDivGraphFromFile("Data/img/process/wordList.png", 96, 16, 6, 32, 32, res.wordList, 0);
    LoadDivGraphFromFile("Data/img/process/replayLevel.png", 4, 4, 1, 32, 32, res.replayLevelIcons, 0);
    LoadImage(res.cursorGraph, "Data/img/process/cursor.png");
    LoadImage(res.characterIcons[0], "Data/img/player/player_process1.png");
    LoadImage(res.characterIcons[1], "Data/img/player/player_process2.png");
}

// The large front-end pictures, after the draw settings.
void LoadMenuPictures() {
    GameResources& res = Res();
    LoadImage(res.titleLogo[0], "Data/img/process/sorvantel1.png");
    LoadImage(res.titleLogo[1], "Data/img/process/sorvantel2.png");
    for (int k = 0; k < 8; ++k) LoadImageNumbered(res.configLabels[k], "Data/img/process/Config%dL.png", k + 1);
    LoadImage(res.configOptions[0], "Data/img/process/Config1-1.png");
    LoadImage(res.configOptions[1], "Data/img/process/Config1-2.png");
    LoadImage(res.configOptions[2], "Data/img/process/Config2-1.png");
    LoadImage(res.configOptions[3], "Data/img/process/Config2-2.png");
    LoadImage(res.volumeBlockGraph, "Data/img/process/Config3-1.png");
    for (int k = 0; k < 9; ++k) LoadImageNumbered(res.keyConfigLabels[k], "Data/img/process/KeyC%d.png", k + 1);
    for (int k = 0; k < 7; ++k) LoadImageNumbered(res.stageViews[k], "Data/img/process/stageView%d.png", k + 1);
    LoadImage(res.characterPortraits[0], "Data/img/process/Zeraz.png");
    LoadImage(res.characterPortraits[1], "Data/img/process/Daziv.png");
}

} // namespace

// Fonts, digits, the tables, sounds, menu pieces and colours are loaded in that order, followed by
// the draw settings and finally the large menu pictures.
void LoadCommonResources() {
    GameResources& res = Res();
    // Every slot is empty (-1) until its file loads; a file that fails leaves it so, and drawing or
    // playing -1 does nothing.
    std::memset(&res, 0xFF, sizeof res);
    ResetMusicTracks();
    // The screens' cursors and pictures start afresh with the library.
    Screens() = ScreenState{};

    // The arguments give a size and a thickness of 9, and font24 is the only font with the edge
    // type.
    res.font18 = CreateFontToHandle(nullptr, 18, 9, rdv::kFontNormal, -1, -1, 0, -1, -1);
    res.font14 = CreateFontToHandle(nullptr, 14, 9, rdv::kFontNormal, -1, -1, 0, -1, -1);
    res.font24 = CreateFontToHandle(nullptr, 24, 9, rdv::kFontEdge, -1, -1, 0, -1, -1);
    res.font20 = CreateFontToHandle(nullptr, 20, 9, rdv::kFontNormal, -1, -1, 0, -1, -1);
    LoadDigitSet(res.digitsRed, 'R');
    LoadDigitSet(res.digitsWhite, 'W');
    LoadDigitSet(res.digitsGreen, 'G');
    LoadDigitSet(res.digitsBlue, 'B');
    LoadDigitSet(res.digitsYellow, 'Y');
    LoadDivGraphFromFile("Data/img/num/bonusNumList.png", 40, 10, 4, 17, 24, res.bonusNumList, 0);
    // The image rows must load before LoadBulletTable, because that function skips kinds 108 and
    // 118 and so leaves the handles that these rows give them.
    for (int i = 0; i < kCommonImageRowCount; ++i) LoadImage(*kCommonImageRows[i].handle, kCommonImageRows[i].path);
    LoadBulletTable();
    for (int i = 0; i < kCommonSoundRowCount; ++i) LoadSound(*kCommonSoundRows[i].handle, kCommonSoundRows[i].path);
    LoadEnemyShotSounds();
    LoadItemTable();
    // Called after every sound that this function loads.
    ApplySoundEffectVolume();
    LoadMenuPieces();
    InitColors();
    SetDrawTarget(rdv::kDrawTargetBack);
    SetDrawSampling(1);
    LoadMenuPictures();
}
