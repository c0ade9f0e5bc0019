// The handles of the common resources and the tables of single files that LoadCommonResources loads.
#include "game/shell/resources.h"

#include <iterator>

GameResources g_res;

const ResourceRow kCommonImageRows[] = {
    // --- Play frame, run start, collisions, items, stage step, movement ---

    // --- Player shots, background, overlays, shop ---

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

    // --- Shot blocks and behaviours ---

    // --- Stages and story ---
    {&g_res.BossDeathSound, "Data/sound/enemy/bossdeath.wav"},

    // --- Screens, panel, music, ending ---
    {nullptr, nullptr},
};
const int kCommonSoundRowCount = static_cast<int>(std::size(kCommonSoundRows)) - 1;
