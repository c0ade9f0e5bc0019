// Stage 7: the record that ties its script, boss phases and boss patterns together.
#include "game/content/content.h"

const StageContent kStage7Content = {nullptr, nullptr, 0, nullptr, 0};
