// The handles of the common resources and the tables of single files that LoadCommonResources loads.
#include "game/shell/resources.h"

#include <iterator>

GameResources g_res;

const ResourceRow kCommonImageRows[] = {
    // --- Play frame, run start, collisions, items, stage step, movement ---

    // --- Player shots, background, overlays, shop ---

    // --- Shot blocks and behaviours ---

    // --- Stages and story ---
    {&g_res.MessageWindowGraph, "Data/img/back/message.png"},

    // --- Screens, panel, music, ending ---
    {nullptr, nullptr},
};
const int kCommonImageRowCount = static_cast<int>(std::size(kCommonImageRows)) - 1;

const ResourceRow kCommonSoundRows[] = {
    // --- Play frame, run start, collisions, items, stage step, movement ---

    // --- Player shots, background, overlays, shop ---

    // --- Shot blocks and behaviours ---

    // --- Stages and story ---

    // --- Screens, panel, music, ending ---
    {nullptr, nullptr},
};
const int kCommonSoundRowCount = static_cast<int>(std::size(kCommonSoundRows)) - 1;
