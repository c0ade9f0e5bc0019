// REdivuv's public interface for its callers: every public function, the records and constants the
// calls take, and SJ() for Shift-JIS text. A game includes this header and nothing else of the library.
#pragma once

#include <cstdint>

#include "library/core/api.h"
#include "library/graphics/api.h"
#include "library/sound/api.h"

// DateTimeRecord (library/core/api.h): local year, month (1..12), day, hour, minute, second.

// The Shift-JIS bytes of a UTF-8 text (normally a literal): an interned copy that lives as long as the
// process, so the same text always gives the same pointer. Every string handed to the library is
// Shift-JIS; pass Japanese literals through SJ().
const char* SJ(const char* utf8);

namespace rdv {

// --- Key codes: indices of the 256-byte table that GetAllKeyStates fills (1 = down) ---
constexpr int kKeyEscape = 0x01;
constexpr int kKeyReturn = 0x1C;
constexpr int kKeyLeftCtrl = 0x1D;
constexpr int kKeyLeftShift = 0x2A;
constexpr int kKeyZ = 0x2C;
constexpr int kKeyX = 0x2D;
constexpr int kKeyC = 0x2E;
constexpr int kKeyV = 0x2F;
constexpr int kKeyRightShift = 0x36;
constexpr int kKeyRightCtrl = 0x9D;
constexpr int kKeyUp = 0xC8;
constexpr int kKeyLeft = 0xCB;
constexpr int kKeyRight = 0xCD;
constexpr int kKeyDown = 0xD0;

// --- Pad input bits (GetPadInputBits) ---
constexpr int kPadDown = 0x1;
constexpr int kPadLeft = 0x2;
constexpr int kPadRight = 0x4;
constexpr int kPadUp = 0x8;
constexpr int kPadButtonShift = 4; // button b (from 0) is bit 4 + b
constexpr int kPad1 = 1;
constexpr int kPad1WithKeyboard = 0x1001;

// --- Draw targets (SetDrawTarget) ---
constexpr int kDrawTargetFront = -4;
constexpr int kDrawTargetBack = -2;

// --- Blend modes (SetDrawBlend); the parameter is clamped to 0..255 ---
constexpr int kBlendNone = 0;
constexpr int kBlendAlpha = 1;
constexpr int kBlendAdd = 2;
constexpr int kBlendSubtract = 3;
constexpr int kBlendMultiply = 4;

// --- Sound play types (PlaySoundHandle) ---
constexpr int kPlayWait = 0;  // returns when the sound has ended
constexpr int kPlayBack = 1;  // starts it and returns at once
constexpr int kPlayLoop = 3;  // loops until stopped

// --- Font types (CreateFontToHandle) ---
constexpr int kFontNormal = 0;
constexpr int kFontEdge = 1;
constexpr int kFontAntiAlias = 2;
constexpr int kFontAntiAliasEdge = 3;

} // namespace rdv

// Conventions of the calls whose names do not say them:
// - DrawGraphAt(x, y, graph, transparent): top-left corner at (x, y); transparent 1 honours the graph's
//   transparent colour and alpha.
// - DrawGraphRotated(cx, cy, scale, angle, graph, transparent, mirror): the graph's centre lands on
//   (cx, cy); angle in radians, positive turns clockwise on the screen (y grows downward).
// - DrawBoxShape(x1, y1, x2, y2, colour, fill): x2 and y2 are exclusive; colour is a GetColorCode value.
// - SetDrawBrightness(r, g, b): each 0..255, clamped; 255 leaves colours unchanged.
// - SetSoundHandleFrequency(-1, h): back to the sound's own rate.
// - CreateFontToHandle: null or empty face for the default face; -1 in a number asks for its default.
// - Results: 0 or a handle on success, -1 on failure (the library writes the cause to its log).
