// The boss phases of stage 4 that the first character meets: the mid-boss of two parts (whose first
// two phases the second character meets as well) and the stage boss with its summoned parts.
#include "game/content/stage4/bullets.h"
#include "game/content/stage4/stage4.h"

using namespace content;

namespace {

int32_t Dif() { return Play().Difficulty; }
int32_t& Stream() { return Play().BossShotStream; }

// The phases of this boss that give no bound of their own keep their stream below the table's end.
void WrapStream(int32_t above, int32_t to) {
    if (Stream() > above) Stream() = to;
}

// The first frame of a phase puts the part at its starting point.
void StartAt(EnemyRecord& e, int32_t x, int32_t y) {
    if (e.age != 1) return;
    e.x = x;
    e.y = y;
}

// A slow sway of a part: a sine and cosine of its age, once each frame.
void Sway(EnemyRecord& e, double wave, int32_t dx, double wave2, int32_t dy) {
    e.x = WrapAdd(e.x, Trunc(wave * dx));
    e.y = WrapAdd(e.y, Trunc(wave2 * dy));
}

// The mid-boss's gauge figure is the sum of the two parts less the gauge maximum; the phase ends
// when it is gone or the timer has run out. Returns true when the phase ended.
bool MidBossPhaseEnded() {
    PlayState& p = Play();
    Enemy(0).hp = WrapAdd(WrapSub(Enemy(2).hp, p.BossGaugeMax), Enemy(1).hp);
    return !(Enemy(0).hp > 0 && p.BossPhaseTimer != 0);
}

// Both parts survive a phase end with a fresh store of HP and no behaviour until the next phase.
void RestMidBossParts() {
    ClearSlots(3, kEnemySlots - 1);
    for (int s = 1; s <= 2; ++s) {
        Enemy(s).hp = 50000;
        Enemy(s).BehaviourType = 0;
    }
}

void Part40001(int s, int kind, int firstId) {
    EnemyRecord& e = Enemy(s);
    const int32_t a = e.age;
    const double w = Sin(a * kGamePi / 120.0);
    e.x = WrapAdd(e.x, Trunc(w * (Mod(a, 480) < 240 ? -80 : 80)));
    Sway(e, w, -200, Cos(a * kGamePi / 120.0), -200);
    if (Stream() >= 90) Stream() = 0;
    if (Every(a, Dif() == 1 ? 80 : 40, 10)) {
        StartShotOn(Stream(), s, kind, firstId);
        StartShotOn(Stream(), s, kind, firstId + 2);
    }
}

} // namespace

// --- The mid-boss: two parts on slots 1 and 2 ---

void BossPhase40001Slot1(int slot) {
    Part40001(slot, 70, 40100);
    if (!MidBossPhaseEnded()) return;
    EndBossPhase(0, 1, 1);
    RestMidBossParts();
}

void BossPhase40001Slot2(int slot) { Part40001(slot, 76, 40101); }

void BossPhase40002Slot1(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    StartAt(e, 45000, 10000);
    const double w = Sin(a * kGamePi / 200.0);
    e.y = WrapAdd(e.y, Trunc(w * 30));
    e.x = WrapAdd(e.x, Trunc(w * -200));
    if (Stream() >= 90) Stream() = 0;
    const bool easyWindow = Mod(a, 80) >= 5 && Mod(a, 80) <= 55;
    if (Every(a, 10, 5) && (Dif() >= 2 || easyWindow)) StartShotOn(Stream(), slot, 70, 40200);
    if (!MidBossPhaseEnded()) return;

    // One part leaves here, dropping its items; the other fights the third phase alone.
    RestMidBossParts();
    const int character = Player().PlayerCharacter;
    const int leaving = 1 + character;
    EnemyRecord& gone = Enemy(leaving);
    gone.itemDrop = 7;
    // The fan of the mid-boss's death, laid out from 40 px below the part; it ends 20 px left of
    // where it was.
    gone.y += 4000;
    DropFan(leaving, MidBossFan(10), -2000, -4000);
    if (character == 0)
        EndBossPhase(0, 0, 1);
    else
        EndBossPhase(0, 1, 0);
    gone.alive = 0;
    gone.deathSeq = 1;
    Play().PartHomeX[leaving - 1] = gone.x;
    Play().PartHomeY[leaving - 1] = gone.y;
}

void BossPhase40002Slot2(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    StartAt(e, 19000, 10000);
    const double w = Sin(a * kGamePi / 200.0);
    e.y = WrapAdd(e.y, Trunc(w * 30));
    e.x = WrapAdd(e.x, Trunc(w * 200));
    e.y = WrapAdd(e.y, Trunc(Sin(a * kGamePi / 120.0) * 30));
    if (Stream() >= 90) Stream() = 0;
    if (Every(a, 10, 5)) StartShotOn(Stream(), slot, 71, 40210);
}

// The left-hand part alone. Its HP and place are shown through slot 0, as the gauge and the phase's
// items expect, and the phase ends on its own HP.
void BossPhase40003(int slot) {
    EnemyRecord& e = Enemy(slot);
    DriftInBox(slot, 80, {20000, 42000, 3000, 20000, 12000}, 40, 300);
    if (Every(e.age, 18, 1)) StartShotOn(Stream(), slot, 76, 40310);
    EnemyRecord& body = Enemy(0);
    body.hp = e.hp;
    body.x = e.x;
    body.y = e.y;
    if (e.hp < 1 || Play().BossPhaseTimer == 0) EndPhaseAndClear();
}

// --- The stage boss ---

void BossPhase40004(int slot) {
    WrapStream(84, 0);
    if (Every(Enemy(slot).age, 30, 10)) StartShotAfter(Stream(), 0, 154, 40400);
    if (PhaseOver()) EndBossPhase(1, 0, 0);
}

void BossPhase40005(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    if (a < 10) e.y = 15000;
    // The volleys take the blocks from 98 downward.
    if (a < 10 || Stream() == 0) Stream() = 97;
    if (Every(a, 40, 1)) {
        StartBossShot(Stream() + 1, 0, 157, 40500);
        Stream() -= 1;
    }
    if (PhaseOver()) EndBossPhase(1, 0, 0);
}

void BossPhase40006(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    const int32_t d = Dif();
    int32_t& second = Play().BossShotStream2;
    if (a < 10) e.y = 10000;
    WrapStream(80, 0);
    if (second < 84 || second > 96) second = 84;
    const int32_t m = Mod(a, 360);
    const bool bars = d >= 2 ? Every(a, 72, 1) : (m == 1 || m == 73 || m == 145 || m == 217);
    if (bars) {
        StartBossShot(Stream() + 1, 0, 120, 40600);
        StartBossShot(Stream() + 2, 0, 126, 40600);
        StartBossShot(Stream() + 3, 0, 123, 40600);
        Stream() += 3;
    }
    if (Every(a, ByDifficulty(160, 130, 100, 100), 10)) StartShotOn(second, 0, 167, 40610);
    if (d <= 3 && Every(a, ByDifficulty(160, 130, 100, 100), ByDifficulty(65, 75, 60, 0)))
        StartShotOn(second, 0, 157, 40611);
    if (PhaseOver()) EndBossPhase(1, 0, 0);
}

namespace {

struct Summon {
    int slot, x, y, minDifficulty;
};
// The parts of 40007 in the corners; on Nightmare the same four points are taken again by slots 5-8.
constexpr Summon kParts40007[4] = {{1, 140, 30, 1}, {2, 500, 450, 2}, {3, 140, 50, 3}, {4, 500, 430, 3}};

} // namespace

void BossPhase40007Slot0(int slot) {
    const int32_t a = Enemy(slot).age;
    const int32_t d = Dif();
    WrapStream(89, 1);
    DriftInBox(0, 120, {20000, 42000, 3000, 20000, 12000}, 40, 300);
    if (Every(a, d == 1 ? 140 : 70, 35)) StartShotOn(Stream(), 0, 181, 40700);
    if (Every(a, 100, 10)) {
        for (int k = 1; k <= 8; ++k) {
            bool fires = k == 1 || (k == 2 && d >= 2) || (k <= 4 && d >= 3) || (d == 4 && a >= 210);
            if (fires) StartShotOn(Stream(), 0, 167, 40710 + k);
        }
    }
    if (a == 4)
        for (const Summon& s : kParts40007)
            if (d >= s.minDifficulty) CreateEnemy(14, s.slot, 40007, 0, s.x, s.y);
    if (a == 199 && d == 4)
        for (const Summon& s : kParts40007) CreateEnemy(14, s.slot + 4, 40007, 0, s.x, s.y);
    if (PhaseOver()) EndPhaseAndClear();
}

// A part walks a rectangle at 2 px a frame; slots 3 to 6 walk it the other way round.
void BossPhase40007Parts(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t p = Mod(e.age, 780);
    int32_t dx = 0, dy = 0;
    if (slot >= 3 && slot <= 6) {
        if (p < 210)
            dy = 200;
        else if (p < 390)
            dx = 200;
        else if (p < 600)
            dy = -200;
        else
            dx = -200;
    } else {
        if (p < 180)
            dx = 200;
        else if (p < 390)
            dy = 200;
        else if (p < 570)
            dx = -200;
        else
            dy = -200;
    }
    e.x = WrapAdd(e.x, dx);
    e.y = WrapAdd(e.y, dy);
}

void BossPhase40008(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    const int32_t d = Dif();
    if (a < 10) e.y = 24000;
    WrapStream(89, 1);
    if (Every(a, 12, 1)) {
        StartBossShot(9, 0, 120, 40800);
        StartBossShot(10, 0, 126, 40801);
    }
    // Rings and streams whose colour runs through seven shades with the age.
    const int32_t shade = Mod(a, 7);
    if (d == 1) {
        const int32_t m = Mod(a, 120);
        if (m == 1 || m == 31 || m == 61) StartShotOn(Stream(), 0, 160 + shade, 40852);
    } else {
        if (Every(a, 15, 1)) StartShotOn(Stream(), 0, 160 + shade, 40851);
        if (d >= 3 && Every(a, 30, 1)) StartShotOn(Stream(), 0, 160 + shade, 40853);
        if (d == 4 && a >= 15 && Every(a, 30, 15)) StartShotOn(Stream(), 0, 160 + shade, 40850);
    }
    if (Every(a, ByDifficulty(120, 60, 40, 30), 1)) StartShotOn(Stream(), 0, 150 + shade, 40860);
    if (PhaseOver()) EndBossPhase(1, 0, 0);
}

namespace {

struct Laser40009 {
    int32_t at, id, kind, minDifficulty;
};
// Every 400 frames a run of laser lines from left to right; the side lasers only on Hard and above.
constexpr Laser40009 kLasers40009[] = {
    {1, 40900, 0, 1},    {21, 40901, 0, 4},   {21, 40902, 51, 4},  {41, 40903, 51, 2},  {61, 40904, 51, 3},
    {61, 40905, 51, 3},  {81, 40906, 51, 1},  {101, 40907, 51, 4}, {101, 40908, 51, 4}, {121, 40909, 51, 2},
    {141, 40910, 51, 3}, {141, 40911, 51, 3}, {161, 40912, 51, 1}, {181, 40913, 51, 4}, {181, 40914, 51, 4},
};

} // namespace

void BossPhase40009(int slot) {
    const int32_t a = Enemy(slot).age;
    const int32_t d = Dif();
    WrapStream(89, 1);
    DriftInBox(0, 90, {20000, 42000, 5000, 10000, 6000}, 20, 300);
    const int32_t r = Mod(a, 400);
    for (const Laser40009& l : kLasers40009)
        if (r == l.at && d >= l.minDifficulty) StartShotOn(Stream(), 0, l.kind, l.id);
    if (Every(a, d == 4 ? 36 : 30, 10)) StartShotOn(Stream(), 0, 151, 40950);
    if (PhaseOver()) EndPhaseAndClear();
}

namespace {

// The orbit angle of part k of phase 40010 is kept in the angle word of bullet k of block 0, which
// the phase never starts.
int32_t& OrbitAngle(int part) { return Bullet(0, part).angle; }

} // namespace

void BossPhase40010Slot0(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    const int32_t d = Dif();
    if (Stream() < 1 || Stream() > 32) Stream() = 1;
    StartAt(e, 32000, 24000);
    if (Every(a, 121, 10)) {
        // The lasers hold their blocks for the whole phase, so these starts take only idle blocks.
        if (d != 2)
            for (int b = 1; b <= 6; ++b) {
                StartBossShot(b, 0, 115, 41000);
                Stream() += 1;
            }
        if (d >= 2)
            for (int b = 7; b <= 12; ++b) {
                StartBossShot(b, 0, 116, 41000);
                Stream() += 1;
            }
    }
    if (a >= 10 && Every(a, 60, 10)) {
        const int32_t shade = Mod(a, 7);
        StartShotOn(Stream(), 0, 160 + shade, 41012);
        if (d >= 2) StartShotOn(Stream(), 0, 170 + shade, 41011);
        if (d >= 3) StartShotOn(Stream(), 0, 180 + shade, 41010);
        if (d == 4) StartShotOn(Stream(), 0, 150 + shade, 41013);
    }
    if (a == 1) {
        static constexpr int32_t kStart[6] = {104, 209, 314, 418, 523, 628};
        for (int k = 1; k <= 6; ++k) {
            OrbitAngle(k) = kStart[k - 1];
            CreateEnemy(14, k, 40010, 0, 140, 30);
        }
    }
    if (PhaseOver()) EndPhaseAndClear();
}

// A part circles the screen centre at 160 px, turning in bursts every 179 frames.
void BossPhase40010Parts(int slot) {
    EnemyRecord& e = Enemy(slot);
    int32_t& theta = OrbitAngle(slot);
    if (e.age < 6 * Dif() + 40) theta = WrapAdd(theta, 3);
    e.x = 32000 - Trunc(Cos(theta / 100.0) * 16000);
    e.y = 24000 - Trunc(Sin(theta / 100.0) * 16000);
    if (e.age == 180) e.age = 1;
}

void BossPhase40011(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    if (a < 10) e.y = 24000;
    // Up to fourteen blocks start in one frame here.
    WrapStream(84, 0);
    if (Every(a, 60, 1))
        for (int i = 0; i < 3 * Dif(); ++i) StartShotOn(Stream(), 0, 154, 41100);
    const int32_t ringPeriod = ByDifficulty(320, 90, 60, 45);
    if (Every(a, ringPeriod, 1)) StartShotOn(Stream(), 0, 160, 41110);
    if (Every(a, ringPeriod, ByDifficulty(161, 46, 31, 23))) StartShotOn(Stream(), 0, 166, 41111);
    if (Every(a, ByDifficulty(45, 30, 30, 30), 1)) StartShotOn(Stream(), 0, 154, 41120);
    if (PhaseOver()) EndBossPhase(1, 0, 0);
}

void BossPhase40012(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    if (a < 10) e.y = 10000;
    WrapStream(89, 1);
    if (Every(a, ByDifficulty(100, 42, 30, 26), 1)) StartShotOn(Stream(), 0, 120, 41200);
    const int32_t period = ByDifficulty(90, 70, 60, 50);
    if (Every(a, period, 1)) StartShotOn(Stream(), 0, 13, 41210);
    const int32_t pairs[3] = {ByDifficulty(22, 17, 15, 12), ByDifficulty(45, 35, 30, 25), ByDifficulty(67, 52, 45, 37)};
    for (int i = 0; i < 3; ++i)
        if (Every(a, period, pairs[i])) {
            StartShotOn(Stream(), 0, 13, 41211 + 2 * i);
            StartShotOn(Stream(), 0, 13, 41212 + 2 * i);
        }
    if (PhaseOver()) EndBossPhase(1, 0, 0);
}
