// The handles of the common resources and the tables of single files that LoadCommonResources loads.
#include "game/shell/resources.h"

#include <iterator>

GameResources g_res;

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

    // --- Screens, panel, music, ending ---
    {nullptr, nullptr},
};
const int kCommonImageRowCount = static_cast<int>(std::size(kCommonImageRows)) - 1;

const ResourceRow kCommonSoundRows[] = {
    // --- Play frame, run start, collisions, items, stage step, movement ---
    {&g_res.soundCancel, "Data/sound/others/cancel.wav"},
    {&g_res.soundLevelKey, "Data/sound/Player/bluechange.wav"},
    {&g_res.soundWeaponKey, "Data/sound/Player/weaponchange.wav"},
    {&g_res.soundPlayerDeath, "Data/sound/player/death.wav"},
    {&g_res.soundEnemyDeath, "Data/sound/enemy/death.wav"},
    {&g_res.soundBossDeath, "Data/sound/enemy/bossdeath.wav"},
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

    // --- Screens, panel, music, ending ---
    {nullptr, nullptr},
};
const int kCommonSoundRowCount = static_cast<int>(std::size(kCommonSoundRows)) - 1;
