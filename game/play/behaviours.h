// What the ordinary enemy behaviours and the boss entrances share: their names, and the small steps
// they are written in (moves, arcs, "every N frames at remainder r", the kill sequence).
#pragma once

#include <cstdint>

#include "game/play/gamemath.h"
#include "game/play/state.h"

// Stages 1 to 3.
void EnemyBehaviour1(int slot);
void EnemyBehaviour2(int slot);
void EnemyBehaviour3(int slot);
void EnemyBehaviour4(int slot);
void EnemyBehaviour5(int slot);
void EnemyBehaviour6(int slot);
void EnemyBehaviour7(int slot);
void EnemyBehaviour8(int slot);
void EnemyBehaviour9(int slot);
void EnemyBehaviour10(int slot);
void EnemyBehaviour11(int slot);
void EnemyBehaviour12(int slot);
void EnemyBehaviour13(int slot);
void EnemyBehaviour14(int slot);
void EnemyBehaviour15(int slot);
void EnemyBehaviour16(int slot);
void EnemyBehaviour17(int slot);
void EnemyBehaviour18(int slot);
void EnemyBehaviour19(int slot);
void EnemyBehaviour20(int slot);
void EnemyBehaviour21(int slot);
void EnemyBehaviour22(int slot);
void EnemyBehaviour23(int slot);
void EnemyBehaviour24(int slot);
void EnemyBehaviour25(int slot);
void EnemyBehaviour26(int slot);
void EnemyBehaviour27(int slot);
void EnemyBehaviour28(int slot);
void EnemyBehaviour29(int slot);
void EnemyBehaviour30(int slot);
void EnemyBehaviour31(int slot);
void EnemyBehaviour32(int slot);
void EnemyBehaviour33(int slot);
void EnemyBehaviour34(int slot);
void EnemyBehaviour35(int slot);
void EnemyBehaviour40(int slot);
void EnemyBehaviour41(int slot);
void EnemyBehaviour42(int slot);
void EnemyBehaviour43(int slot);
void EnemyBehaviour44(int slot);
void EnemyBehaviour45(int slot);
void EnemyBehaviour46(int slot);
void EnemyBehaviour47(int slot);
void EnemyBehaviour100001(int slot);
void EnemyBehaviour100002(int slot);
// Stages 4 to 7.
void EnemyBehaviour48(int slot);
void EnemyBehaviour49(int slot);
void EnemyBehaviour50(int slot);
void EnemyBehaviour51(int slot);
void EnemyBehaviour52(int slot);
void EnemyBehaviour53(int slot);
void EnemyBehaviour54(int slot);
void EnemyBehaviour55(int slot);
void EnemyBehaviour56(int slot);
void EnemyBehaviour57(int slot);
void EnemyBehaviour58(int slot);
void EnemyBehaviour59(int slot);
void EnemyBehaviour60(int slot);
void EnemyBehaviour61(int slot);
void EnemyBehaviour62(int slot);
void EnemyBehaviour63(int slot);
void EnemyBehaviour64(int slot);
void EnemyBehaviour65(int slot);
void EnemyBehaviour66(int slot);
void EnemyBehaviour69(int slot);
void EnemyBehaviour70(int slot);
void EnemyBehaviour71(int slot);
void EnemyBehaviour72(int slot);
void EnemyBehaviour73(int slot);
void EnemyBehaviour74(int slot);
void EnemyBehaviour75(int slot);
void EnemyBehaviour101(int slot);
void EnemyBehaviour102(int slot);
void EnemyBehaviour104(int slot);
void EnemyBehaviour105(int slot);
void EnemyBehaviour106(int slot);
void EnemyBehaviour120(int slot);
void EnemyBehaviour121(int slot);
void EnemyBehaviour122(int slot);
void EnemyBehaviour201(int slot);
void EnemyBehaviour202(int slot);
void EnemyBehaviour203(int slot);
void EnemyBehaviour204(int slot);
void EnemyBehaviour205(int slot);
void EnemyBehaviour206(int slot);
void EnemyBehaviour207(int slot);
void EnemyBehaviour208(int slot);
void EnemyBehaviour209(int slot);
void EnemyBehaviour210(int slot);
void EnemyBehaviour211(int slot);
void EnemyBehaviour214(int slot);
// The boss entrances with functions of their own.
void BossEntrance1002(int slot);
void BossEntrance1005(int slot);
void BossEntrance1006(int slot);
void BossEntrance1008(int slot);
void BossEntrance1009(int slot);
void BossEntrance1011(int slot);

namespace behaviour {

inline int D() { return Play().Difficulty; }

// A value by Difficulty 1..4 (below 1 counts as 1, above 4 as 4).
inline int ByD(int v1, int v2, int v3, int v4) {
    const int d = D();
    return d <= 1 ? v1 : d == 2 ? v2 : d == 3 ? v3 : v4;
}

// "a % n = r" on the age, with C's signed remainder (a negative age matches only r = 0 at its
// negative multiples). A period of 0 or less never matches: such periods come only from ages far
// beyond any the stages reach, where a remainder by zero would stop the game.
inline bool Every(int32_t age, int32_t n, int32_t r) { return n > 0 && age % n == r; }

inline void Move(EnemyRecord& en, int32_t dx, int32_t dy) {
    en.x = WrapAdd(en.x, dx);
    en.y = WrapAdd(en.y, dy);
}

// One step of a circle: x += trunc(sin(t) * rx), then y += trunc(cos(t) * ry), t = (age + a0) * 3.14 / p.
inline void Arc(EnemyRecord& en, int32_t a0, int32_t p, int32_t rx, int32_t ry) {
    const double t = static_cast<double>(WrapAdd(en.age, a0)) * kGamePi / p;
    en.x = WrapAdd(en.x, Trunc(Sin(t) * rx));
    en.y = WrapAdd(en.y, Trunc(Cos(t) * ry));
}

// sin(age / 10) as the bobbing movers take it: the quotient and the sine in single precision.
inline double SinAgeTenth(int32_t age) {
    return static_cast<double>(Sinf(static_cast<float>(age) / 10.0f));
}

// The bullet colour that follows the enemy's image: c (3 for image 1, 6 for image 2) and its swap c'.
inline int Colour(const EnemyRecord& en) { return en.EnemyImageType == 1 ? 3 : en.EnemyImageType == 2 ? 6 : 0; }
inline int ColourSwapped(const EnemyRecord& en) {
    return en.EnemyImageType == 1 ? 6 : en.EnemyImageType == 2 ? 3 : 0;
}

// The enemy dies by its own hand: its item (when its code is 0 or more, or always), the death sound,
// 50 points, and the explosion that the stage step draws.
void KillSequence(int slot, bool dropAlways = false);

} // namespace behaviour
