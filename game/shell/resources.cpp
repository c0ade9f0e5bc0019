// The handles of the common resources and the tables of single files that LoadCommonResources loads.
#include "game/shell/resources.h"

#include <iterator>

GameResources g_res;

const ResourceRow kCommonImageRows[] = {
    // --- Play frame, run start, collisions, items, stage step, movement ---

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

    // --- Screens, panel, music, ending ---
    {nullptr, nullptr},
};
const int kCommonImageRowCount = static_cast<int>(std::size(kCommonImageRows)) - 1;

const ResourceRow kCommonSoundRows[] = {
    // --- Play frame, run start, collisions, items, stage step, movement ---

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
    {&g_res.BossDeathSound, "Data/sound/enemy/bossdeath.wav"},
    {&g_res.breathSound, "Data/sound/enemy/breath.wav"},
    {&g_res.breathChargeSound, "Data/sound/enemy/breathC.wav"},

    // --- Screens, panel, music, ending ---
    {nullptr, nullptr},
};
const int kCommonSoundRowCount = static_cast<int>(std::size(kCommonSoundRows)) - 1;
