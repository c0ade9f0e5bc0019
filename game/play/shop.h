// The between-stage shop and the hand-over to the next stage, the ending or the end of a run.
#pragma once

#include <cstdint>

// One frame of the between-stage screen: the shop after stages 1..6, the closing results after
// stage 7. The overlays run it while the between-stages flag is set.
void RunBetweenStages();

// A shop row's price at an upgrade level on the run's difficulty, or kNotForSale.
constexpr int32_t kNotForSale = 1000;
int32_t UpgradePrice(int32_t level);
