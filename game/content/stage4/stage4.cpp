// Stage 4: the record that ties its script, boss phases and boss patterns together.
#include "game/content/content.h"

const StageContent kStage4Content = {nullptr, nullptr, 0, nullptr, 0};
