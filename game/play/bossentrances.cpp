// The boss entrances with functions of their own: they glide the boss body and its parts into place
// and hold BossPhaseCount even until the moment the stage script is to start the first phase.
#include "game/play/behaviours.h"

#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/shell/resources.h"

namespace {

// A sine or cosine term of an entrance: trunc(f((age + phase) * 3.14 / period) * factor), in double.
int32_t SinTerm(int32_t age, int32_t phase, int32_t period, int32_t factor) {
    return Trunc(Sin(WrapAdd(age, phase) * kGamePi / period) * factor);
}
int32_t CosTerm(int32_t age, int32_t phase, int32_t period, int32_t factor) {
    return Trunc(Cos(WrapAdd(age, phase) * kGamePi / period) * factor);
}

} // namespace

// A bobbing descent of 0.8 to 4.8 px a frame; two phases from the body's age 55.
void BossEntrance1002(int slot) {
    EnemyRecord& en = Enemy(slot);
    const double s = behaviour::SinAgeTenth(en.age);
    en.y = WrapAdd(en.y, 2 * Trunc((s + static_cast<double>(1.4f)) * static_cast<double>(100.0f)));
    Play().BossPhaseCount = 4;
    if (Enemy(0).age == 55) Play().BossPhaseCount = 5;
}

// The count climbs in ticks of 2 (with the life sound while the body is young) and turns odd at 118.
void BossEntrance1005(int) {
    EnemyRecord& body = Enemy(0);
    body.y = WrapAdd(body.y, 120);
    int32_t& count = Play().BossPhaseCount;
    if (body.age % 17 == 0) {
        count = WrapAdd(count, 2);
        if (body.age < 120) PlayGameSound(Res().BossLifeSound);
    }
    if (body.age == 118) count = WrapAdd(count, 1);
}

// The stage 4 boss: the parts move apart (slot 1 right, slot 2 left), all three rise; three phases
// from each one's own age 106, the last to run in a frame having the last word.
void BossEntrance1006(int slot) {
    EnemyRecord& en = Enemy(slot);
    Play().BossPhaseCount = 4;
    if (slot == 1) en.x = WrapAdd(en.x, SinTerm(en.age, 540, 360, -300));
    if (slot == 2) en.x = WrapAdd(en.x, SinTerm(en.age, 540, 360, 300));
    en.y = WrapAdd(en.y, CosTerm(en.age, 360, 360, 100));
    if (en.age == 106) Play().BossPhaseCount = 7;
}

// A figure of the story scenes swoops in while the boss body is young.
void BossEntrance1008(int slot) {
    EnemyRecord& en = Enemy(slot);
    if (Enemy(0).age >= 89) return;
    en.x = WrapAdd(en.x, SinTerm(en.age, 180, 180, -360));
    en.y = WrapAdd(en.y, CosTerm(en.age, 180, 180, 640));
}

// The parts swing out and away, and are gone at their age 89 (no explosion, no score).
void BossEntrance1009(int slot) {
    EnemyRecord& en = Enemy(slot);
    if (en.age >= 89) {
        en.alive = 0;
        return;
    }
    if (slot == 1) en.x = WrapAdd(en.x, SinTerm(Enemy(1).age, 180, 180, 180));
    if (slot == 2) en.x = WrapAdd(en.x, SinTerm(Enemy(2).age, 180, 180, -180));
    en.y = WrapAdd(en.y, CosTerm(en.age, 180, 180, 320));
}

// The parts spread sideways for 50 frames, then stand with no behaviour.
void BossEntrance1011(int slot) {
    EnemyRecord& en = Enemy(slot);
    if (en.age < 50) {
        if (slot == 1) en.x = WrapAdd(en.x, SinTerm(Enemy(1).age, 300, 200, -350));
        if (slot == 2) en.x = WrapAdd(en.x, SinTerm(Enemy(2).age, 300, 200, 350));
        return;
    }
    en.BehaviourType = 0;
}

EnemyHandler FindOrdinaryBehaviour(int type) {
    switch (type) {
    case 1: return EnemyBehaviour1;
    case 2: return EnemyBehaviour2;
    case 3: return EnemyBehaviour3;
    case 4: return EnemyBehaviour4;
    case 5: return EnemyBehaviour5;
    case 6: return EnemyBehaviour6;
    case 7: return EnemyBehaviour7;
    case 8: return EnemyBehaviour8;
    case 9: return EnemyBehaviour9;
    case 10: return EnemyBehaviour10;
    case 11: return EnemyBehaviour11;
    case 12: return EnemyBehaviour12;
    case 13: return EnemyBehaviour13;
    case 14: return EnemyBehaviour14;
    case 15: return EnemyBehaviour15;
    case 16: return EnemyBehaviour16;
    case 17: return EnemyBehaviour17;
    case 18: return EnemyBehaviour18;
    case 19: return EnemyBehaviour19;
    case 20: return EnemyBehaviour20;
    case 21: return EnemyBehaviour21;
    case 22: return EnemyBehaviour22;
    case 23: return EnemyBehaviour23;
    case 24: return EnemyBehaviour24;
    case 25: return EnemyBehaviour25;
    case 26: return EnemyBehaviour26;
    case 27: return EnemyBehaviour27;
    case 28: return EnemyBehaviour28;
    case 29: return EnemyBehaviour29;
    case 30: return EnemyBehaviour30;
    case 31: return EnemyBehaviour31;
    case 32: return EnemyBehaviour32;
    case 33: return EnemyBehaviour33;
    case 34: return EnemyBehaviour34;
    case 35: return EnemyBehaviour35;
    case 40: return EnemyBehaviour40;
    case 41: return EnemyBehaviour41;
    case 42: return EnemyBehaviour42;
    case 43: return EnemyBehaviour43;
    case 44: return EnemyBehaviour44;
    case 45: return EnemyBehaviour45;
    case 46: return EnemyBehaviour46;
    case 47: return EnemyBehaviour47;
    case 48: return EnemyBehaviour48;
    case 49: return EnemyBehaviour49;
    case 50: return EnemyBehaviour50;
    case 51: return EnemyBehaviour51;
    case 52: return EnemyBehaviour52;
    case 53: return EnemyBehaviour53;
    case 54: return EnemyBehaviour54;
    case 55: return EnemyBehaviour55;
    case 56: return EnemyBehaviour56;
    case 57: return EnemyBehaviour57;
    case 58: return EnemyBehaviour58;
    case 59: return EnemyBehaviour59;
    case 60: return EnemyBehaviour60;
    case 61: return EnemyBehaviour61;
    case 62: return EnemyBehaviour62;
    case 63: return EnemyBehaviour63;
    case 64: return EnemyBehaviour64;
    case 65: return EnemyBehaviour65;
    case 66: return EnemyBehaviour66;
    case 69: return EnemyBehaviour69;
    case 70: return EnemyBehaviour70;
    case 71: return EnemyBehaviour71;
    case 72: return EnemyBehaviour72;
    case 73: return EnemyBehaviour73;
    case 74: return EnemyBehaviour74;
    case 75: return EnemyBehaviour75;
    case 101: return EnemyBehaviour101;
    case 102: return EnemyBehaviour102;
    case 104: return EnemyBehaviour104;
    case 105: return EnemyBehaviour105;
    case 106: return EnemyBehaviour106;
    case 120: return EnemyBehaviour120;
    case 121: return EnemyBehaviour121;
    case 122: return EnemyBehaviour122;
    case 201: return EnemyBehaviour201;
    case 202: return EnemyBehaviour202;
    case 203: return EnemyBehaviour203;
    case 204: return EnemyBehaviour204;
    case 205: return EnemyBehaviour205;
    case 206: return EnemyBehaviour206;
    case 207: return EnemyBehaviour207;
    case 208: return EnemyBehaviour208;
    case 209: return EnemyBehaviour209;
    case 210: return EnemyBehaviour210;
    case 211: return EnemyBehaviour211;
    case 214: return EnemyBehaviour214;
    case 1002: return BossEntrance1002;
    case 1005: return BossEntrance1005;
    case 1006: return BossEntrance1006;
    case 1008: return BossEntrance1008;
    case 1009: return BossEntrance1009;
    case 1011: return BossEntrance1011;
    case 100001: return EnemyBehaviour100001;
    case 100002: return EnemyBehaviour100002;
    default: return nullptr;
    }
}
