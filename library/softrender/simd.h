// Vector forms of the hottest loops, giving the same bytes as the per-pixel rules: the store of a
// 32-bit alpha source with transparency (alpha 0 leaves, 255 copies the whole pixel, others mix
// the colour bytes by alpha and keep the destination's fourth byte) and the alpha fill.
#pragma once

#include <cstdint>

// n pixels of a 32-bit alpha source stored onto a 32-bit destination under the alpha rules.
void StoreAlphaSpan32(uint8_t* d, const uint8_t* s, int n);

// n pixels of a 16-bit alpha source (5:6:5 colour, alpha in the third byte) stored onto a 5:6:5
// destination under the same rules, the fields mixed in their own widths.
void StoreAlphaSpan16(uint8_t* d, const uint8_t* s, int n);

// n pixels of a 32-bit row mixed with colour c at weight p (1..255): each colour byte becomes
// (c x p + d x (256 - p)) >> 8 and the fourth byte is kept.
void FillLerpSpan32(uint8_t* d, int n, uint32_t c, uint32_t p);
