// The boss phases of stage 4 that the second character meets: the mid-boss's third phase, which moves
// the surviving part onto the boss body, and the stage boss with its parts circling the player.
#include <initializer_list>

#include "game/content/stage4/bullets.h"
#include "game/content/stage4/stage4.h"

using namespace content;

namespace {

// Read as 1 to 4 by the phases below: the switch in 80004 treats 1, 2 and 3 apart and any other
// value as the highest.
int32_t Dif() { return Play().Difficulty; }
// A reference, so a phase can both start shots on the shared counter and reset it in place.
int32_t& Stream() { return Play().BossShotStream; }

// Resets only once the counter has passed `above`. For example, WrapCounter(x, 89, 0) turns 90
// into 0 but leaves 89, and it leaves alone a value below `to`.
void WrapCounter(int32_t& counter, int32_t above, int32_t to) {
    if (counter > above) counter = to;
}

void PlaceAt(EnemyRecord& e, int32_t x, int32_t y) {
    e.x = x;
    e.y = y;
}

// A linear search over a short list of frame numbers; an empty list gives false.
bool OneOf(int32_t v, std::initializer_list<int32_t> values) {
    for (int32_t x : values)
        if (x == v) return true;
    return false;
}

} // namespace

// Run on the surviving part (slot 1) at its first frame, the phase moves itself onto slot 0 and then
// runs there, twice each frame; the part rides along and keeps the HP that ends the phase.
void BossPhase80003(int slot) {
    // This is the handover path, taken by the part rather than the body.
    if (slot != 0) {
        EnemyRecord& part = Enemy(slot);
        // Only the part's first frame does the handover; at any later age the part's own call does
        // nothing here.
        if (part.age != 1) return;
        EnemyRecord& body = Enemy(0);
        body.alive = 1;
        // Shots land on the part, whose HP ends the phase; the body only carries it.
        body.hittable = 0;
        body.EnemyImageType = part.EnemyImageType;
        body.hitSize = part.hitSize;
        body.BehaviourType = 80003;
        // Restarting the body's age makes the square path and the volleys below count from the
        // handover.
        body.age = 0;
        PlaceAt(body, 17000, 9000);
        PlaceAt(part, 17000, 9000);
        // The part's behaviour moves from 80003 to -1; from here on, the body's branch places it
        // each frame.
        part.BehaviourType = -1;
        return;
    }
    EnemyRecord& body = Enemy(0);
    // The body branch always takes slot 1 as the part, whichever slot ran the handover.
    EnemyRecord& part = Enemy(1);
    const int32_t a = body.age;
    // Over each 400 frames, p 0..59 moves the body down 60 times by 250 (15000). The other legs
    // take the open ranges 101..159, 201..259 and 301..359, which are 59 frames each (14750).
    const int32_t p = Mod(a, 400);
    if (p < 60)
        body.y += 250;
    else if (p > 100 && p < 160)
        body.x += 250;
    else if (p > 200 && p < 260)
        body.y -= 250;
    else if (p > 300 && p < 360)
        body.x -= 250;
    WrapCounter(Stream(), 89, 0);
    body.hp = part.hp;
    // The part is placed after the move, so it sits on the body's new point this frame.
    PlaceAt(part, body.x, body.y);
    if (Every(a, 40, 1))
        for (int id = 80300; id <= 80303; ++id) StartShotOn(Stream(), 0, 70, id);
    if (part.hp < 1 || Play().BossPhaseTimer == 0) EndPhaseAndClear();
}

void BossPhase80004(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    if (a == 1) PlaceAt(e, 32000, 15000);
    DriftInBox(0, 80, {18000, 44000, 3000, 20000, 12000}, 40, 300);
    int blocks = 0;
    // Easy starts one block every 120 frames and Normal one every 60. Hard starts one every 60
    // plus a second on frames where the 120 period also fires. Any higher value starts two every
    // 60.
    switch (Dif()) {
    case 1: blocks = Every(a, 120, 1) ? 1 : 0; break;
    case 2: blocks = Every(a, 60, 1) ? 1 : 0; break;
    case 3: blocks = (Every(a, 60, 1) ? 1 : 0) + (Every(a, 120, 1) ? 1 : 0); break;
    default: blocks = Every(a, 60, 1) ? 2 : 0; break;
    }
    for (int i = 0; i < blocks; ++i) StartShotOn(Stream(), 0, 13, 80400);
    // The wrap comes after the starts, so a frame's starts see the value left by the previous
    // frame's wrap.
    WrapCounter(Stream(), 69, 0);
    if (PhaseOver()) EndPhaseAndClear();
}

void BossPhase80005(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    const int32_t d = Dif();
    if (a == 1) PlaceAt(e, 32000, 8000);
    // For 240 of every 360 frames, the boss steps toward the player by 30 × difficulty on each
    // axis (60 on Normal). Because the test is >=, a boss level with the player still steps by
    // +step.
    if (Mod(a, 360) < 240) {
        const int32_t step = 30 * d;
        e.x += Player().x >= e.x ? step : -step;
        e.y += Player().y >= e.y ? step : -step;
    }
    if (Every(a, 360, 40)) {
        // Each wheel is a pair turning both ways: 3, 5, 7 or 9 pairs by difficulty.
        const int wheels = 2 * d + 1;
        for (int k = 0; k < wheels; ++k) {
            // With at most 9 wheels, k stops at 8, so ids 80500..80508 never reach the 80510 set.
            StartShotOn(Stream(), 0, 134, 80500 + k);
            StartShotOn(Stream(), 0, 134, 80510 + k);
        }
    }
    const int32_t m = Mod(a, 360);
    bool stream = false;
    if (d == 1)
        stream = OneOf(m, {0, 60, 120, 180});
    else if (d == 2)
        stream = OneOf(m, {0, 15, 60, 105, 120, 180, 195});
    else
        stream = OneOf(m, {0, 15, 60, 105, 120, 150, 180, 195});
    if (stream) StartShotOn(Stream(), 0, 10, 80520);
    // On Hard and above, frame 60 gets a second start on top of the one from the list.
    if (d >= 3 && m == 60) StartShotOn(Stream(), 0, 10, 80520);
    WrapCounter(Stream(), 69, 0);
    if (PhaseOver()) EndPhaseAndClear();
}

void BossPhase80006(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    int32_t& second = Play().BossShotStream2;
    // The first frame seeds the two counters apart: 50 for the main and 0 for the second.
    if (a == 1) {
        PlaceAt(e, 32000, 16000);
        Stream() = 50;
        second = 0;
    }
    DriftInBox(0, 60, {18000, 44000, 3000, 20000, 10000}, 20, 500);
    // After these wraps the second counter is at most 45 and the main at most 95. The main returns
    // to 50, not 0.
    WrapCounter(second, 45, 0);
    WrapCounter(Stream(), 95, 50);
    if (Every(a, 120, 10)) StartShotOn(Stream(), 0, 130, 80600);
    if (Every(a, 120, 70)) StartShotOn(Stream(), 0, 136, 80600);
    const int32_t m = Mod(a, 100);
    // A run of frames every 100 whose first frame and length grow with the difficulty.
    const int32_t first = Dif();
    // For example, on Hard (3) frames 3, 4 and 5 of each 100 start one shot each.
    if (m >= first && m < 2 * first) StartShotOn(second, 0, 35, 80610);
    if (PhaseOver()) EndPhaseAndClear();
}

void BossPhase80007Slot0(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    if (a == 1) {
        PlaceAt(e, 32000, 8000);
        Stream() = 0;
        Play().BossShotStream2 = 35;
        for (int s = 1; s <= 6; ++s) {
            Enemy(s).age = 0;
            Enemy(s).alive = 0;
        }
    }
    WrapCounter(Stream(), 30, 0);
    if (Every(a, 60, 10)) StartShotOn(Stream(), 0, 11, 80770);
    if (a == 1)
        for (int s = 1; s <= 6; ++s) CreateEnemy(14, s, 80007, 0, 140, 30);
    if (PhaseOver()) EndPhaseAndClear();
}

// Six parts circle the player, 60 degrees apart, each throwing its blades away from the player.
void BossPhase80007Parts(int slot) {
    EnemyRecord& e = Enemy(slot);
    int32_t& second = Play().BossShotStream2;
    // All six parts wrap the shared second counter, each in its own call.
    WrapCounter(second, 94, 35);
    // Slots are 60 degrees apart and turn 0.03 radian per stage frame. Using the stage frame
    // rather than each part's age keeps the six in step.
    const double angle = slot * kGamePi / 3.0 + 3.0 * Play().StageFrame / 100.0;
    // The radius is 20004 on Easy (200 px) and 5001 on difficulty 4.
    const int32_t r = 20004 / Dif();
    e.x = WrapSub(Player().x, Trunc(Cos(angle) * r));
    e.y = WrapSub(Player().y, Trunc(Sin(angle) * r));
    e.behaviourFlag = 1;
    // Slots 1..6 take ids 80700 to 80750 in steps of 10.
    if (Every(e.age, 120, 10)) StartShotAfter(second, 0, 135, 80690 + 10 * slot);
    if (PhaseOver()) EndPhaseAndClear();
}

void BossPhase80008(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    int32_t& second = Play().BossShotStream2;
    if (a == 1) {
        PlaceAt(e, 32000, 15000);
        Stream() = 0;
        second = 60;
    }
    DriftInBox(0, 80, {18000, 44000, 3000, 20000, 15000}, 30, 500);
    if (Every(a, 126, 1)) StartShotOn(Stream(), 0, 47, 80800);
    if (Every(a, Dif() == 1 ? 150 : 120, 1)) StartShotOn(second, 0, 130, 80810);
    WrapCounter(Stream(), 59, 0);
    WrapCounter(second, 89, 70);
    if (PhaseOver()) EndPhaseAndClear();
}

void BossPhase80009(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    if (a == 1) PlaceAt(e, 32000, 8000);
    // Every 180 frames the boss jumps to a point set by the player's place and the stage frame.
    // For example, player x 32000 at frame 100 gives 420 mod 320 = 100, so x = 26000.
    if (Every(a, 180, 0)) {
        const int32_t f = Play().StageFrame;
        e.x = (Mod(WrapAdd(Player().x / 100, f), 320) + 160) * 100;
        e.y = (Mod(WrapAdd(Player().y / 100, f), 240) + 120) * 100;
    }
    // Seven rings 10 frames apart, the slowest first.
    static constexpr int32_t kKinds[7] = {135, 136, 131, 134, 133, 132, 130};
    // The rings start at frame 40, 30, 20 or 10 of each 180, and the last starts 60 frames later.
    const int32_t first = ByDifficulty(40, 30, 20, 10);
    for (int i = 0; i < 7; ++i)
        if (Every(a, 180, first + 10 * i)) StartShotOn(Stream(), 0, kKinds[i], 80906 - i);
    WrapCounter(Stream(), 79, 0);
    if (PhaseOver()) EndPhaseAndClear();
}

void BossPhase80010(int slot) {
    EnemyRecord& e = Enemy(slot);
    const int32_t a = e.age;
    const int32_t d = Dif();
    if (a == 1) PlaceAt(e, 32000, 8000);
    const int32_t p = Mod(a, 420);
    // At the start of every 420 frames the boss returns to the top, on the side of the player's
    // half.
    if (p == 0) PlaceAt(e, Player().x >= 32000 ? 44000 : 24000, 8000);
    // A zigzag down the screen.
    struct Jump {
        int32_t at, dx, dy;
    };
    // From x 24000, the jumps give 28000, 20000, 28000, 20000, 28000, 20000 while y falls 6000
    // each time, 36000 in all.
    static constexpr Jump kJumps[6] = {{101, 4000, 6000},  {121, -8000, 6000}, {141, 8000, 6000},
                                       {161, -8000, 6000}, {181, 8000, 6000},  {201, -8000, 6000}};
    for (const Jump& j : kJumps)
        if (p == j.at) PlaceAt(e, e.x + j.dx, e.y + j.dy);
    bool rings;
    if (d <= 2)
        rings = OneOf(p, {10, 301});
    else if (d == 3)
        rings = OneOf(p, {10, 50, 301, 341});
    else
        rings = OneOf(p, {10, 50, 90, 301, 341, 381});
    if (rings)
        for (int id = 81000; id <= 81003; ++id) StartShotOn(Stream(), 0, 135, id);
    // One stream starts 10 frames after each of the first five jumps.
    if (OneOf(p, {111, 131, 151, 171, 191})) StartShotOn(Stream(), 0, 130, 81011);
    if (Stream() >= 80) Stream() = 0;
    if (PhaseOver()) EndPhaseAndClear();
}

void BossPhase80011(int slot) {
    const int32_t a = Enemy(slot).age;
    PlayState& p = Play();
    // The first frame seeds three counters in separate bands, which the wraps below keep: 0..20,
    // 20..66 and 70..94.
    if (a == 1) {
        p.BossShotStream = 0;
        p.BossShotStream2 = 20;
        p.BossShotStream3 = 70;
    }
    WrapCounter(p.BossShotStream, 20, 0);
    WrapCounter(p.BossShotStream2, 66, 20);
    WrapCounter(p.BossShotStream3, 94, 70);
    // The sheaves change colour halfway through every 760 frames.
    const bool firstHalf = Mod(a, 760) < 380;
    if (Every(a, 70, 1))
        for (int i = 0; i < 4; ++i) StartShotOn(p.BossShotStream3, 0, firstHalf ? 130 : 133, 81100);
    if (Every(a, 50, 1))
        for (int i = 0; i < 4; ++i) StartShotOn(p.BossShotStream2, 0, firstHalf ? 132 : 134, 81110);
    int32_t kind = 0;
    // Easy runs the same pattern as the other difficulties over 600 frames instead of 300. For
    // example, kind 46 comes at 241 rather than 121.
    if (Dif() == 1) {
        const int32_t m = Mod(a, 600);
        kind = OneOf(m, {1, 121, 361}) ? 36 : (m == 241 ? 46 : (m == 481 ? 27 : 0));
    } else {
        const int32_t m = Mod(a, 300);
        kind = OneOf(m, {1, 61, 181}) ? 36 : (m == 121 ? 46 : (m == 241 ? 27 : 0));
    }
    if (kind != 0) StartShotOn(p.BossShotStream, 0, kind, 81120);
    // This phase ends with EndBossPhase rather than EndPhaseAndClear.
    if (PhaseOver()) EndBossPhase(1, 0, 0);
}

namespace {

// The body's jump: from its place and the player's, again while it lands inside the inner box, at
// most 30 times; it ends near an edge, or at the top centre.
void Jump80012(EnemyRecord& body) {
    // Each try feeds the last result back in. For example, x 32000 with pull 50000 gives 82000 mod
    // 360 = 280, so x = 40000. Likewise y 5000 gives 55000 mod 440 = 0, so y = 2000, which is
    // outside the box, and the body lands there on the first try.
    const int32_t pull = WrapAdd(Player().y, Player().x);
    int32_t x = body.x, y = body.y;
    for (int tries = 0; tries < 30; ++tries) {
        const int32_t nx = (Mod(WrapAdd(x, pull), 360) + 120) * 100;
        const int32_t ny = (Mod(WrapAdd(y, pull), 440) + 20) * 100;
        x = nx;
        y = ny;
        if (!(x > 17000 && x < 47000 && y > 6000 && y < 42000)) {
            PlaceAt(body, x, y);
            return;
        }
    }
    // If all 30 tries land inside the box, the body goes to the top centre.
    PlaceAt(body, 32000, 5000);
}

} // namespace

void BossPhase80012(int slot) {
    EnemyRecord& body = Enemy(slot);
    EnemyRecord& left = Enemy(1);
    EnemyRecord& right = Enemy(2);
    const int32_t a = body.age;
    if (a == 1) {
        PlaceAt(body, 32000, 5000);
        PlaceAt(left, 32000, 5000);
        PlaceAt(right, 32000, 5000);
    }
    // The two parts trace a loop below the body, laying their trails, and leave at age 120.
    if (a < 30) {
        left.x -= 550;
        right.x += 550;
    } else if (a >= 31 && a <= 89) {
        left.y += 650;
        right.y += 650;
    } else if (a >= 91 && a <= 119) {
        left.x += 550;
        right.x -= 550;
    } else if (a == 120) {
        left.alive = 0;
        right.alive = 0;
    }
    if (Every(a, 120, 0)) Jump80012(body);
    // These starts name blocks 90 to 93 outright, so they do not use the shared counter.
    if (a == 1) {
        StartBossShot(90, 0, 37, 81201);
        StartBossShot(91, 0, 37, 81202);
    }
    if (a == 61) {
        StartBossShot(92, 0, 37, 81201);
        StartBossShot(93, 0, 37, 81202);
    }
    static constexpr int32_t kKinds[5] = {130, 132, 133, 134, 131};
    for (int i = 0; i < 5; ++i) {
        const int32_t first = 190 + 10 * i;
        // The offsets 70..110 would first match before 190; the age test makes each ring start at
        // 190 + 10i and then every 120 frames.
        if (a >= first && Every(a, 120, first % 120)) StartShotOn(Stream(), 0, kKinds[i], 81210 + i);
    }
    WrapCounter(Stream(), 79, 0);
    if (PhaseOver()) EndPhaseAndClear();
}
