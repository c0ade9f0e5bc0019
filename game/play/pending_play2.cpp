// Player shots, background, overlays, shop and motion helpers: pending.
// Empty until their module lands; each is replaced by its real definition and removed here.
#include "game/play/play.h"

void DrawStageBackground() {}
void RunStageOverlays() {}
