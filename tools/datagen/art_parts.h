// Drawing routines of the placeholder pictures, shared between the picture files.
#pragma once

#include <string>

#include "tools/datagen/canvas.h"
#include "tools/datagen/font.h"

namespace datagen {

// Colour digit of the bullets and digits: 0 red .. 9 grey.
Color PaletteColor(int digit);
// Theme colour of a stage 1..7 (0 for the menus).
Color StageColor(int stage);
int DigitAt(const std::string& s, size_t pos);  // -1 when not a digit

// Sprites (transparent around the shape).
void DrawPlayerSheet(Canvas& c, int character);
void DrawPlayerIcon(Canvas& c, int character, float cx, float cy, float scale);
void DrawSubUnit(Canvas& c, int character);
void DrawPlayerShot(Canvas& c, const std::string& stem);
void DrawBeam(Canvas& c, bool vertical, Color color);
void DrawEnemyBullet(Canvas& c, const std::string& stem);
void DrawItem(Canvas& c, const std::string& stem, Font& font);
void DrawEnemy(Canvas& c, const std::string& stem, Font& font);
void DrawSpark(Canvas& c, Color color);

// Scenes (opaque or translucent full pictures).
void DrawScrollingBackground(Canvas& c, const std::string& stem, int fullHeight, Font& font);
void DrawMenuBackdrop(Canvas& c, Font& font);
void DrawEndingPicture(Canvas& c, const std::string& stem, Font& font);
void DrawPortrait(Canvas& c, const std::string& stem, Font& font);
void DrawStagePreview(Canvas& c, int stage, Font& font);

}  // namespace datagen
