// Stage 7's boss phases: the mid-boss (70001, 70002), the stage boss (70003-70013) and the final
// phase 70014 that the story starts after the stage boss's death, which ends the stage itself. Every
// phase acts on slot 0 and fires from it.
#include "game/content/boss_model.h"
#include "game/content/stage7/stage7.h"
#include "game/play/play.h"

namespace {

EnemyRecord& Body() { return Enemy(0); }
int32_t Age() { return Enemy(0).age; }
int D() { return Play().Difficulty; }

// A start on a block counter of this stage: the counter moves to the next block and that block is
// started from slot 0 (a counter that steps past block 99 loses that start, as a busy block does).
void StartNext(int32_t& counter, int32_t kind, int32_t id) {
    // The counter is raised before the start, so it always names the block last started: a counter
    // at 84 starts block 85, and once Bound(…, 84, 0) has put 85 back to 0 the next start uses
    // block 1.
    counter += 1;
    StartBossShot(counter, 0, kind, id);
}
void Start(int32_t kind, int32_t id) { StartNext(Play().BossShotStream, kind, id); }

// Counters that run past their bound start over.
void Bound(int32_t& counter, int32_t above, int32_t to) {
    // Only values strictly above `above` are reset, and only when this is called. A phase that
    // calls it once before its starts can still carry the counter past `above` by as many starts
    // as it makes in that frame.
    if (counter > above) counter = to;
}

// The mid-boss's chase: toward the player's x in steps, once more than 2 px off.
void Chase(int32_t step) {
    // Positions are in hundredths of a pixel, so 200 is the 2 px dead zone. Chase(150) moves 1.5
    // px a frame toward the player and stops inside that zone.
    const int32_t dx = Body().x - Player().x;
    if (dx > 200) Body().x -= step;
    else if (dx < -200) Body().x += step;
}

void HoldY(int32_t y) {
    // Pins y only through the first ten frames of the phase. A phase that also moves y must call
    // this after its own motion, as 70001 does, or the pin will not hold.
    if (Age() < 10) Body().y = y;
}

// Escorts of phase 70009: (slot, type, x) and whether it is the middle of its trio.
struct Escort {
    int slot, type, x;
    bool middle;
};
constexpr Escort kTrios[] = {
    {13, 213, 205, false}, {14, 213, 220, true}, {3, 213, 235, false},  {7, 212, 405, false},
    {8, 212, 420, true},   {9, 212, 435, false}, {4, 212, 205, false},  {5, 212, 220, true},
    {6, 212, 235, false},  {10, 213, 405, false}, {11, 213, 420, true}, {12, 213, 435, false},
};

void TakeOff(int from, int to) {
    for (int s = from; s <= to; ++s) Enemy(s).alive = 0;
}

} // namespace

void BossPhase70001(int) {
    Chase(150);
    // The cosine over age·π/90 repeats every 180 frames, so y moves by up to 0.5 px a frame one
    // way and then the other.
    Body().y += Trunc(Cos(Age() * kGamePi / 90.0) * 50.0);
    HoldY(12000);
    Bound(Play().BossShotStream, 84, 0);
    // Difficulty adds starts at more ages of the 200-frame cycle. Difficulty 1 starts at age 1
    // only, 2 at ages 1 and 5, 3 also at 7, and 4 at ages 1, 2, 3, 5 and 7.
    const int32_t a = Mod(Age(), 200);
    if (a == 1) Start(20, 70100);
    if (a == 3 && D() >= 4) Start(20, 70100);
    if (a == 5 && D() >= 2) Start(20, 70100);
    if (a == 7 && D() >= 3) Start(20, 70100);
    if (a == 2 && D() >= 4) Start(20, 70100);
    // Pattern 70110 fires every 90 frames at difficulty 1 and every 60 frames otherwise.
    if (Every(Age(), D() == 1 ? 90 : 60, 3)) Start(126, 70110);
    EndPhaseWhenOver();
}

void BossPhase70002(int) {
    Chase(50);
    // One sway value drives both axes, so the body traces a loop every 180 frames while Chase
    // pulls it toward the player; y also gains a steady 40 each frame.
    const double sway = Cos(Age() * kGamePi / 90.0);
    Body().x += Trunc(sway * 100.0);
    Body().y += 40 + Trunc(sway * 50.0);
    // This is set after the motion, so the phase always starts from y 9000.
    if (Age() == 1) Body().y = 9000;
    Bound(Play().BossShotStream, 84, 0);
    // A burst at ages 10 to 16 of every 2000 frames: 6, 9, 12 or 15 blocks by difficulty.
    switch (Mod(Age(), 2000)) {
    // In `A, B;` the comma operator makes both calls one statement, so both fall under the same
    // case or `if`.
    case 10: Start(20, 70200), Start(0, 70200); break;
    case 11: if (D() >= 2) Start(20, 70200), Start(0, 70200); break;
    case 12: Start(0, 70200), Start(10, 70200); break;
    case 13:
        if (D() >= 2) Start(0, 70200);
        if (D() >= 3) Start(10, 70200);
        break;
    case 14:
        Start(0, 70200), Start(10, 70200);
        if (D() >= 4) Start(10, 70200);
        break;
    case 15: if (D() >= 3) Start(0, 70200), Start(0, 70200); break;
    case 16: if (D() >= 4) Start(0, 70200), Start(0, 70200); break;
    default: break;
    }
    EndPhaseWhenOver();
}

void BossPhase70003(int) {
    Bound(Play().BossShotStream, 84, 0);
    // One start of 70300 every 13 frames, kept on blocks 1 to 85 by the bound above.
    if (Every(Age(), 13, 0)) Start(20, 70300);
    EndPhaseWhenOver();
}

void BossPhase70004(int) {
    HoldY(15000);
    if (Every(Age(), 100, 0)) PickAngleInsideBox(0, 20000, 42000, 3000, 15000, 4000);
    // For the first 30 frames of each 100, the body slides 1 px a frame along BossDriftAngle, read
    // in units of π/100, so 200 is a full turn.
    if (Mod(Age(), 100) < 30) {
        const double a = Play().BossDriftAngle * kGamePi / 100;
        Body().x += Trunc(Sin(a) * 100.0);
        Body().y += Trunc(Cos(a) * 100.0);
    }
    Bound(Play().BossShotStream, 99, 0);
    if (Every(Age(), ByDifficulty(33, 18, 15, 12), 1)) Start(31, 70400);
    EndPhaseWhenOver();
}

void BossPhase70005(int) {
    HoldY(10000);
    Bound(Play().BossShotStream, 84, 0);
    if (Every(Age(), ByDifficulty(80, 45, 39, 35), 10)) Start(32, 70500);
    EndPhaseWhenOver();
}

void BossPhase70006(int) {
    PlayState& p = Play();
    HoldY(15000);
    // A volley comes every 140 frames, or every 100 at difficulty 4. It has 6, 7 or 8 starts at
    // difficulty 1, 2 or 3, and 8 at 4. Bound runs before each start, so this stream stays on
    // blocks 1 to 41.
    const bool volley = D() <= 3 ? Every(Age(), 140, 1) : Every(Age(), 100, 1);
    if (volley)
        for (int i = 0, n = D() <= 3 ? D() + 5 : 8; i < n; ++i) {
            Bound(p.BossShotStream, 40, 0);
            Start(33, 70600);
        }
    auto second = [&](int32_t kind, int32_t id) {
        // Any value outside 50..90, including 0, is put back to 50 before the step, so the second
        // stream uses blocks 51 to 91.
        if (p.BossShotStream2 > 90 || p.BossShotStream2 < 50) p.BossShotStream2 = 50;
        StartNext(p.BossShotStream2, kind, id);
    };
    if (Every(Age(), 120, 1)) second(120, 70610);
    // At difficulty 3 and up, a second kind fires 60 frames after the first, half of the 120-frame
    // cycle.
    if (Every(Age(), 120, 61) && D() >= 3) second(126, 70611);
    EndPhaseWhenOver();
}

void BossPhase70007(int) {
    HoldY(15000);
    Bound(Play().BossShotStream, 99, 0);
    if (Every(Age(), ByDifficulty(70, 40, 30, 22), 1)) Start(32, 70700);
    if (PhaseOver()) {
        EndBossPhase(1, 0, 0);
        Play().BackgroundFade -= 1; // the background starts to blend into its second layer
    }
}

void BossPhase70008(int) {
    PlayState& p = Play();
    const int32_t age = Age();
    if (age == 1) {
        Body().y = 24000;
        p.BossShotStream = 2;
        p.BossShotStream2 = 40;
    }
    if (age >= 2) {
        Bound(p.BossShotStream, 50, 2);
        Bound(p.BossShotStream2, 94, 40);
    }
    // Each 760-frame cycle is split at 380: kind 131 with 70800 in the first half, and 136 with
    // 70801 in the second. Cycle 380 itself fires neither four-start set, but the `<=` and `>=`
    // below give it 70810.
    const int32_t cycle = Mod(age, 760);
    if (Every(age, 19, 1)) {
        if (cycle < 380)
            for (int i = 0; i < 4; ++i) StartNext(p.BossShotStream2, 131, 70800);
        if (cycle > 380)
            for (int i = 0; i < 4; ++i) StartNext(p.BossShotStream2, 136, 70801);
    }
    if (Every(age, D() <= 3 ? 240 : 120, 1)) {
        if (cycle <= 380) Start(7, 70810);
        if (cycle >= 381) Start(7, 70811);
    }
    EndPhaseWhenOver();
}

void BossPhase70009(int) {
    PlayState& p = Play();
    const int32_t age = Age();
    if (age == 1) {
        Body().y = 25000;
        p.BossShotStream = 17;
        p.BossShotStream2 = 72;
        // Twelve escorts go into slots 3 to 14 as four trios. Each middle one is 20 further in y
        // than its sides, and all move 20 further per difficulty step; difficulty 2 gives 130 and
        // 110.
        for (const Escort& e : kTrios) CreateEnemy(40, e.slot, e.type, -1, e.x, 20 * D() + (e.middle ? 90 : 70));
    }
    if (age >= 2) {
        // These tests use `>=`, so a counter at 71 restarts at 17. Stream 1 then uses blocks 18 to
        // 71, and stream 2 uses blocks 73 to 97.
        if (p.BossShotStream >= 71) p.BossShotStream = 17;
        if (p.BossShotStream2 >= 97) p.BossShotStream2 = 72;
    }
    if (Every(age, 20, 1)) {
        const int32_t c = Mod(age, 400);
        // Within each 400 frames, 70900 runs while c ≤ 40·D+40, and 70902 runs while 200 < c ≤
        // 50·(D+4). At difficulty 2 that is up to 120 and then 201 to 300; at difficulty 4 it is
        // up to 200 and then 201 to 400.
        if (c <= 40 * D() + 40) Start(17, 70900);
        else if (c > 200 && c <= 50 * (D() + 4)) Start(17, 70902);
    }
    // Rings pause once per cycle. At difficulty 1 they stop for the last 50 of each 150 frames;
    // otherwise they stop for the last 40 frames of a 40·D+140 cycle, which gives 180 of 220
    // frames on at difficulty 2.
    const bool ring = D() == 1 ? Every(age, 25, 2) && Mod(age, 150) < 100
                               : Every(age, 20, 2) && Mod(age, 40 * D() + 140) < 40 * D() + 100;
    if (ring) StartNext(p.BossShotStream2, 35, 70901);
    if (PhaseOver()) {
        // Slots 1 to 19 take in every escort placed on the first frame.
        TakeOff(1, 19);
        EndBossPhase(1, 0, 0);
    }
}

void BossPhase70010(int) {
    PlayState& p = Play();
    const int32_t age = Age();
    if (age == 1) {
        Body().y = 20000;
        p.BossShotStream = 2;
        p.BossShotStream2 = 40;
    }
    // The heading of the sideways runs is kept in the third counter.
    const int32_t c = Mod(age, 120);
    const int32_t x = Body().x;
    // The heading is chosen at c 81. It is right (+1) when the body is left of the player and x <
    // 39000, or whenever x < 25000, and left otherwise. The run covers c 81..119, 39 frames at 1
    // px, so from x 30000 with the player to its right the body ends at 33900.
    if (c == 81) p.BossShotStream3 = (x < Player().x && x < 39000) || x < 25000 ? 1 : -1;
    if (c > 80) Body().x += p.BossShotStream3 * 100;
    Bound(p.BossShotStream, 90, 2);
    if (c == 1)
        for (int i = 0; i < 4; ++i) Start(47, 71000);
    EndPhaseWhenOver();
}

void BossPhase70011(int) {
    PlayState& p = Play();
    const int32_t age = Age();
    // The counter is set on age 2, so on age 1 it still holds the row's stream value.
    if (age == 2) {
        Body().y = 15000;
        p.BossShotStream = 97;
    }
    // Each volley lowers the counter by 3, from 97 down to 10 in 29 volleys, and then it restarts.
    // The blocks used run from 98, 97, 96 down to 13, 12, 11.
    if (p.BossShotStream == 10) p.BossShotStream = 97;
    bool fire;
    switch (D()) {
    // Difficulty 1 also rests for the last 89 frames of each 450.
    case 1: fire = Every(age, 90, 10) && Mod(age, 450) <= 360; break;
    case 2: fire = Every(age, 72, 10); break;
    case 3: fire = Every(age, 57, 10); break;
    default: fire = Every(age, 42, 10); break;
    }
    if (fire) {
        // Three blocks counting down from the one above the counter.
        const int32_t s = p.BossShotStream;
        StartBossShot(s + 1, 0, 7, 71100);
        StartBossShot(s, 0, 17, 71100);
        StartBossShot(s - 1, 0, 7, 71100);
        p.BossShotStream = s - 3;
    }
    EndPhaseWhenOver();
}

void BossPhase70012(int) {
    PlayState& p = Play();
    const int32_t age = Age();
    if (age == 1) {
        Body().y = 5000;
        p.BossShotStream = 10;
        p.BossShotStream2 = 70;
        static constexpr int kAt[8][2] = {{160, 60},  {480, 60},  {160, 180}, {480, 180},
                                          {160, 300}, {480, 300}, {160, 420}, {480, 420}};
        // Eight type-214 enemies fill slots 1 to 8 in two columns, at x 160 and 480, with rows 120
        // apart.
        for (int s = 1; s <= 8; ++s) CreateEnemy(11, s, 214, -1, kAt[s - 1][0], kAt[s - 1][1]);
    }
    // The block used is the counter's own value, so this bound keeps the stream on blocks 70 to
    // 96.
    if (age >= 2) Bound(p.BossShotStream2, 96, 70);
    // Firing waits out the first 180 frames. Each cycle then fires two kinds half a cycle apart;
    // at difficulty 1, kind 132 is followed by 133 after 105 frames.
    if (age > 180) {
        int32_t kind = -1;
        switch (D()) {
        case 1: kind = Every(age, 210, 1) ? 132 : Every(age, 210, 106) ? 133 : -1; break;
        case 2: kind = Every(age, 150, 1) ? 142 : Every(age, 150, 76) ? 143 : -1; break;
        case 3: kind = Every(age, 150, 1) ? 122 : Every(age, 150, 76) ? 123 : -1; break;
        default: kind = Every(age, 90, 1) ? 122 : Every(age, 90, 46) ? 123 : -1; break;
        }
        if (kind >= 0) {
            // This one starts the counter's own block, then moves it on.
            StartBossShot(p.BossShotStream2, 0, kind, 71200);
            p.BossShotStream2 += 1;
        }
    }
    if (PhaseOver()) {
        EndBossPhase(1, 0, 0);
        TakeOff(1, 9);
    }
}

void BossPhase70013(int) {
    PlayState& p = Play();
    HoldY(15000);
    Bound(p.BossShotStream, 70, 0);
    if (Every(Age(), 300, 1)) {
        // n grows by one every 300 frames, from 11 at age 1. When it would reach 19, it becomes 17
        // and the age steps back 600, a whole cycle of both the 300- and 600-frame checks, so the
        // same branch still fires. Age 2401 fires 17 starts of 71300 and becomes 1801; age 2101
        // then fires 18 starts of 71301.
        int32_t n = Age() / 300 + 11;
        // Volleys grow to 18 blocks, then go on 17 and 18 in turn.
        if (n > 18) {
            n -= 2;
            Body().age -= 600;
        }
        if (Every(Age(), 600, 1))
            for (int i = 0; i < n; ++i) Start(87, 71300);
        if (Every(Age(), 600, 301))
            for (int i = 0; i < n; ++i) Start(87, 71301);
    }
    EndPhaseWhenOver();
}

namespace {

// Items at each level-up of the final phase, from slot 0 (px): five power items on a cross, then
// eight points on a square around a point 4 px right of and below the body.
constexpr int kLevelItems[13][3] = {
    {0, 0, 7},     {20, 0, 7},   {-20, 0, 7},  {0, 20, 7},   {0, -20, 7},  {24, -16, 0}, {44, 4, 0},
    {24, 24, 0},   {4, 44, 0},   {-16, 24, 0}, {-36, 4, 0},  {-16, -16, 0}, {4, -36, 0},
};

void LevelUp(int level) {
    PlayState& p = Play();
    EnemyRecord& body = Body();
    // Hit points are 200·D + 650, with 400 more on level 4: 1050 at difficulty 2, or 1450 on that
    // difficulty's level 4. The gauge follows the hit points, and the timer restarts from 1500.
    const int32_t hp = 200 * D() + 650 + (level == 4 ? 400 : 0);
    body.hp = hp;
    p.BossPhaseTimer = p.BossPhaseTimerStart = 1500;
    p.BossGaugeMax = hp;
    const int32_t x = body.x, y = body.y;
    // Each item lands where slot 0 stands, so the body is moved onto each point in turn and put
    // back after the loop.
    for (const auto& item : kLevelItems) {
        body.x = x + item[0] * 100;
        body.y = y + item[1] * 100;
        body.itemDrop = item[2];
        DropItemFromEnemy(0);
    }
    body.x = x;
    body.y = y;
    // Decorations beside the body: a pair at level 1, a second pair at level 2.
    if (level == 2) {
        CreateEnemy(11, 1, -1, -1, 200, 150);
        Enemy(1).EnemyImageType = 22;
        CreateEnemy(11, 5, -1, -1, 440, 150);
        Enemy(5).EnemyImageType = 22;
    }
    if (level == 1) {
        CreateEnemy(11, 3, -1, -1, 200, 80);
        CreateEnemy(11, 4, -1, -1, 440, 80);
    }
}

// The final phase is over: the stage ends through the long death sequence of whole-screen mode.
void FinalPhaseEnds() {
    PlayState& p = Play();
    EndBossPhaseSingle();
    // 77777 is above the 30000 that BossDies and RunStageBossBlock test. StageFrame 100000 lies
    // past every frame in the stage's wave table.
    p.DialogueStep = 77777;
    p.StageFrame = 100000;
    Body().deathSeq = 1;
    for (int s = 0; s < kEnemySlots; ++s) {
        Enemy(s).EnemyImageType = 5;
        Enemy(s).hittable = 0;
    }
    for (int g = 0; g < kPlayerShotGroups; ++g)
        for (int i = 0; i < kPlayerShotsPerGroup; ++i) {
            PlayerShot& shot = Shot(g, i);
            // Shots with a nonzero target are left as they are. Every other shot is switched off
            // and its hit timer cleared.
            if (shot.target != 0) continue;
            shot.active = 0;
            shot.hitTimer = 0;
        }
}

} // namespace

void BossPhase70014(int) {
    PlayState& p = Play();
    const int32_t age = Age();
    // The level is read once per frame and is written only at the end of this function.
    const int level = FinalPhaseLevel();
    const int32_t t = p.BossPhaseTimer;
    if (age == 1) {
        p.BossShotStream = 2;
        p.BossShotStream2 = 20;
        p.BossShotStream3 = 40;
        p.BossShotStream4 = 70;
        p.BossShotStream5 = 90;
    }
    Body().y += Trunc(Cosf(static_cast<float>(age) / 45.0f) * 20.0f);
    // q cycles over 10·(24−D) frames, from 230 at difficulty 1 down to 200 at 4. Stream 5 fires
    // once per cycle and stays on blocks 91 to 99.
    const int32_t q = Mod(age, 10 * (24 - D()));
    if (q == 1) StartNext(p.BossShotStream5, 90, 71400);
    // Level 1 adds a pair every 29 frames once the timer drops under 1460, 40 frames into the
    // level; from level 2 the pairs run from the level's start. Bounding after each start keeps
    // stream 2 on blocks 11 to 30.
    if (level >= 1 && Every(age, 29, 1) && (t < 1460 || level >= 2)) {
        StartNext(p.BossShotStream2, 136, 71410);
        Bound(p.BossShotStream2, 29, 10);
        StartNext(p.BossShotStream2, 136, 71411);
        Bound(p.BossShotStream2, 29, 10);
    }
    if (level >= 2 && (t < 1440 || level >= 3)) {
        // Lasers fire at q = 1, 11, … 61, seven times per cycle, each time as a pair of 71420 and
        // 71421. At level 2 they wait until the timer is under 1440.
        const bool laser = q >= 1 && q <= 61 && q % 10 == 1;
        for (int32_t id : {71420, 71421})
            if (laser) {
                StartNext(p.BossShotStream3, 111, id);
                Bound(p.BossShotStream3, 69, 40);
            }
    }
    if (level >= 3 && Every(age, 55 - 3 * D(), 1)) {
        // The kind is taken before the counter steps: a counter at 75 gives kind 125 and starts
        // block 76.
        const int32_t kind = 120 + Mod(p.BossShotStream4, 7);
        StartNext(p.BossShotStream4, kind, 71430);
    }
    if (level >= 4) {
        if (Every(age, 300, 61)) {
            Start(48, 71440);
            Start(48, 71441);
        }
        // Blocks 1 and 2 keep the last rain running without a break.
        if (!Block(1).emitter.inUse) {
            StartBossShot(1, 0, 48, 71440);
            p.BossShotStream += 1;
        }
        if (!Block(2).emitter.inUse) {
            StartBossShot(2, 0, 48, 71441);
            p.BossShotStream += 1;
        }
    }
    if (level == 0) {
        const int32_t u = Mod(age, 120);
        // Level 0 alternates 71401 and 71402, 60 frames apart in each 120-frame cycle, on streams
        // 1 and 4.
        if (u == 1) Start(90, 71401);
        if (u == 61) StartNext(p.BossShotStream4, 90, 71402);
    }
    Bound(p.BossShotStream, 20, 2);
    Bound(p.BossShotStream3, 69, 40);
    Bound(p.BossShotStream4, 89, 70);
    Bound(p.BossShotStream5, 98, 90);
    // Either empty hit points or a spent timer moves the level on. LevelUp resets both for levels
    // 1 to 4, while the step to 5 ends the stage instead.
    if (Body().hp <= 0 || t == 0) {
        FinalPhaseLevel() = level + 1;
        if (level + 1 == 5) FinalPhaseEnds();
        else LevelUp(level + 1);
    }
}
