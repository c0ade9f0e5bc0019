// The runtime's trigonometry behind the game's one module.
#include "game/play/gamemath.h"

#include <cmath>

// Each double form calls the standard library directly, so every angle in play gets the runtime's
// own rounding.
double Sin(double a) { return std::sin(a); }
double Cos(double a) { return std::cos(a); }
double Atan2(double y, double x) { return std::atan2(y, x); }

// Each float form widens to double, calls the double function and narrows the result, so it rounds
// like the double forms.
float Sinf(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float Cosf(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float Atan2f(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
