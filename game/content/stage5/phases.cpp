// The boss phases of stage 5: two mid-bosses of two phases each and the stage boss of eight, all on
// slot 0, each moving, keeping its block stream in range, firing on its age and ending on HP or time.
#include "game/content/stage4/bullets.h"
#include "game/content/stage5/stage5.h"
#include "game/shell/resources.h"
#include "library/redivuv.h"

using namespace content;

namespace {

// The phases below compare this value against 1 to 4, the same four steps that ByDifficulty picks
// among.
int32_t Dif() { return Play().Difficulty; }
// The stream is returned by reference, so each write here changes the play state, and the next
// frame and the next phase see it.
int32_t& Stream() { return Play().BossShotStream; }
EnemyRecord& Boss() { return Enemy(0); }

// Only a value above the limit is reset. With a limit of 76, a stream at 77 is set to 0, so the
// next Shoot starts block 1.
void WrapAbove(int32_t limit) {
    if (Stream() > limit) Stream() = 0;
}

// Starts the block after the stream, which the stream then names (blocks of one frame are
// consecutive).
void Shoot(int kind, int id) { StartShotAfter(Stream(), 0, kind, id); }
// Each call moves the stream on, so `count` shots fill `count` consecutive blocks.
void ShootMany(int count, int kind, int id) {
    for (int i = 0; i < count; ++i) Shoot(kind, id);
}

// Every phase calls this last, so the shots of the frame in which the phase ends are still
// started.
void EndTest() {
    if (PhaseOver()) EndBossPhase(1, 0, 0);
}

// y += trunc(v × cos(arg)) with the argument and the cosine in single precision.
void BobY(EnemyRecord& e, float v, float arg) { e.y = WrapAdd(e.y, Trunc(v * Cosf(arg))); }

float Age(const EnemyRecord& e) { return static_cast<float>(e.age); }

// A step along the drift angle that the in-box picker left, at `speed` a frame (sine for x, cosine
// for y).
void StepAlongDrift(EnemyRecord& e, float speed) {
    // The angle is scaled by 314/10000. A drift angle of 50 gives 15700 / 10000 = 1.57 radians.
    const float dir = static_cast<float>(WrapMul(Play().BossDriftAngle, 314)) / 10000.0f;
    // Trunc drops the fraction. At 200 and 1.57, x grows by trunc(199.99…) = 199 and y by
    // trunc(0.16) = 0.
    e.x = WrapAdd(e.x, Trunc(speed * Sinf(dir)));
    e.y = WrapAdd(e.y, Trunc(speed * Cosf(dir)));
}

// The wander of phases 50007, 50009 and 50011.
void Wander(EnemyRecord& e, int32_t startY) {
    // For the first ten frames y is pinned to startY, while x already sways by up to 100 a frame.
    if (e.age < 10) e.y = startY;
    e.x = WrapAdd(e.x, Trunc(100.0f * Cosf(Age(e) / 100.0f)));
    BobY(e, 50.0f, Age(e) / 25.0f);
}

void PlayBreath() { PlaySoundHandle(Res().breathSound, rdv::kPlayBack, 1); }
void PlayBreathCharge() { PlaySoundHandle(Res().breathChargeSound, rdv::kPlayBack, 1); }

} // namespace

// --- First mid-boss ---

void BossPhase50001(int) {
    EnemyRecord& e = Boss();
    const int32_t a = e.age;
    // In frames 0 to 9 the y that the drift step moves is overwritten here first.
    if (a < 10) e.y = 15000;
    // A new drift angle is picked every 40 frames, at ages 4, 44, 84 and so on. StepAlongDrift
    // moves along the latest angle on every frame.
    if (Mod(a, 40) == 4) PickAngleInsideBox(0, 20000, 42000, 3000, 20000, 8000);
    StepAlongDrift(e, 200.0f);
    // This resets at exactly 91 and not above it, so a stream already past 91 is left as it is.
    if (Stream() == 91) Stream() = 0;
    // The interval falls with difficulty. At the fourth step (14) shots start at ages 1, 15, 29
    // and so on.
    if (Mod(a, ByDifficulty(50, 24, 17, 14)) == 1) Shoot(9, 50100);
    EndTest();
}

void BossPhase50002(int) {
    EnemyRecord& e = Boss();
    const int32_t a = e.age;
    // The y is set only at age 1, not over the first ten frames as in the other phases.
    if (a == 1) e.y = 15000;
    // The blocks run from 98 downward.
    if (a == 1 || Stream() == 0) Stream() = 97;
    if (Mod(a, ByDifficulty(80, 50, 40, 32)) == 1) {
        // The shot goes one block above the stream, and then the stream drops by one. A stream at
        // 1 fires into block 2 and becomes 0, and the next frame resets it to 97, so block 1 is
        // never used.
        StartBossShot(Stream() + 1, 0, 9, 50200);
        Stream() -= 1;
    }
    EndTest();
}

// --- Second mid-boss ---

void BossPhase50003(int) {
    EnemyRecord& e = Boss();
    const int32_t a = e.age;
    const int32_t d = Dif();
    if (a < 10) e.y = 15000;
    e.x = WrapAdd(e.x, Trunc(200.0f * Cosf(Age(e) / 60.0f)));
    e.y = WrapAdd(e.y, Trunc(50.0f * Sinf(Age(e) / 27.0f)));
    // Each 240-frame cycle adds one block from 81 to 84 for each difficulty step, at 11, 61, 121
    // and 181.
    const int32_t m = Mod(a, 240);
    if (m == 11) StartBossShot(81, 0, 26, 50310);
    if (m == 61 && d >= 2) StartBossShot(82, 0, 26, 50310);
    if (m == 121 && d >= 3) StartBossShot(83, 0, 26, 50310);
    if (m == 181 && d == 4) StartBossShot(84, 0, 26, 50310);
    // The stream shots wait until age 120. At the fourth step (25) they then start at ages 126,
    // 151 and so on.
    if (a > 120 && Mod(a, ByDifficulty(120, 60, 30, 25)) == 1) Shoot(1, 50300);
    EndTest();
}

void BossPhase50004(int) {
    EnemyRecord& e = Boss();
    const int32_t a = e.age;
    const int32_t d = Dif();
    // The y depends on difficulty: 12000 at the first step and 15000 at the fourth.
    if (a < 10) e.y = (d + 11) * 1000;
    WrapAbove(76);
    const int32_t m = Mod(a, 400);
    // From the third step the four-shot burst also fires at frame 3 of each 400, so it comes
    // twice, two frames apart.
    if (m == 1 || (d >= 3 && m == 3)) {
        // Two streams turning each way, in two colours.
        Shoot(1, 50400);
        Shoot(1, 50401);
        Shoot(11, 50400);
        Shoot(11, 50401);
    }
    const int32_t m240 = Mod(a, 240);
    if (m240 == 61) StartBossShot(81, 0, 36, 50410);
    if (m240 == 121 && d >= 2) StartBossShot(82, 0, 36, 50410);
    if (m240 == 239 && d == 4) StartBossShot(83, 0, 36, 50410);
    if (Mod(a, 360) == 359 && d == 4) StartBossShot(84, 0, 36, 50410);
    EndTest();
}

// --- Stage boss ---

void BossPhase50005(int) {
    EnemyRecord& e = Boss();
    const int32_t a = e.age;
    // The two bobs at different rates add up. The pin of the first ten frames comes after the
    // first bob and overrides it.
    BobY(e, 50.0f, Age(e) * 3.14f / 90.0f);
    if (a < 10) e.y = 10000;
    if (Mod(a, 100) == 0) PickAngleInsideBox(0, 20000, 42000, 6000, 11000, 4000);
    // The boss moves only in the first 40 frames of each 100, along the angle picked at frame 0.
    if (Mod(a, 100) < 40) StepAlongDrift(e, 100.0f);
    BobY(e, 50.0f, Age(e) / 30.0f);
    if (Mod(a, 180) == 1) Shoot(70, 50500);
    EndTest();
}

void BossPhase50006(int) {
    EnemyRecord& e = Boss();
    const int32_t a = e.age;
    BobY(e, 50.0f, Age(e) * 3.14f / 90.0f);
    if (a < 10) e.y = 15000;
    WrapAbove(76);
    if (Mod(a, 180) == 1) Shoot(74, 50600);
    const int32_t n = ByDifficulty(100, 100, 70, 40);
    if (Mod(a, n) == 1) Shoot(12, 50610);
    // The two kinds alternate half a cycle apart. With n = 40 they fire at 1, 21, 41 and so on;
    // with n = 100, at 1 and 51.
    if (Mod(a, n) == n / 2 + 1) Shoot(13, 50610);
    EndTest();
}

void BossPhase50007(int) {
    EnemyRecord& e = Boss();
    const int32_t a = e.age;
    Wander(e, 15000);
    WrapAbove(76);
    if (Mod(a, 180) == 1) Shoot(71, 50700);
    // Kind 73 fires every 20 frames within the first ByDifficulty frames of each 480. At the first
    // step (120) that means ages 11 to 111, six shots.
    if (Mod(a, 20) == 11 && Mod(a, 480) < ByDifficulty(120, 280, 320, 360)) Shoot(73, 50720);
    if (Mod(a, 480) == 361) {
        PlayBreath();
        for (int id = 50710; id <= 50715; ++id) Shoot(0, id);
    }
    // The charge sound plays at 260, 101 frames before the breath at 361.
    if (Mod(a, 480) == 260) PlayBreathCharge();
    EndTest();
}

void BossPhase50008(int) {
    EnemyRecord& e = Boss();
    const int32_t a = e.age;
    if (a < 10) e.y = 12000;
    BobY(e, 50.0f, Age(e) / 25.0f);
    WrapAbove(76);
    const int trailKind = Dif() >= 3 ? 75 : 70;
    // The else keeps the trail from firing twice: every age with a%120 == 1 also has a%10 == 1.
    if (Mod(a, 120) == 1) {
        for (int id = 50800; id <= 50803; ++id) Shoot(76, id);
        Shoot(trailKind, 50810);
    } else if (Mod(a, 10) == 1) {
        Shoot(trailKind, 50810);
    }
    EndTest();
}

void BossPhase50009(int) {
    EnemyRecord& e = Boss();
    const int32_t a = e.age;
    const int32_t d = Dif();
    Wander(e, 12000);
    // The limit here is 87, not 76. Up to four blocks start in one frame, so the stream can pass
    // the limit by up to four before it resets.
    WrapAbove(87);
    const int32_t m = Mod(a, 180);
    if (m == 1)
        for (int id = 50900; id <= 50903; ++id) Shoot(71, id);
    if (m == 61)
        for (int id = 50904; id <= 50907; ++id) Shoot(4, id);
    if (m == 121)
        for (int id = 50908; id <= 50911; ++id) Shoot(3, id);
    if (d == 1 && Mod(a, 150) == 3) Shoot(80, 50921);
    // The first step uses its own id every 150 frames. The second fires every 90 frames and the
    // third and fourth every 60.
    if (d >= 2 && Mod(a, d == 2 ? 90 : 60) == 3) Shoot(80, 50920);
    EndTest();
}

void BossPhase50010(int) {
    EnemyRecord& e = Boss();
    const int32_t a = e.age;
    const int32_t m = Mod(a, 360);
    // It follows the player sideways, except in the middle of each 360 frames.
    if (m > 300 || m < 100) {
        // The boss holds still while the player is within 200 of it, and otherwise steps 150
        // toward the player.
        if (e.x - Player().x > 200)
            e.x -= 150;
        else if (Player().x - e.x > 200)
            e.x += 150;
    }
    BobY(e, 90.0f, Age(e) / 25.0f);
    WrapAbove(76);
    if (Mod(a, 120) == 1) {
        Shoot(76, 51020);
        Shoot(76, 51021);
    }
    static constexpr int32_t kHeld[6] = {101, 131, 161, 191, 221, 251};
    // Only the first heldCount times of kHeld are used: four at the first step and all six from
    // the third.
    const int heldCount = ByDifficulty(4, 5, 6, 6);
    for (int i = 0; i < heldCount; ++i)
        if (m == kHeld[i]) Shoot(9, 51010 + i);
    static constexpr int32_t kFanAt[6] = {161, 191, 221, 251, 281, 311};
    // The ids are paired by index with kFanAt. For example, frame 281 starts 51000.
    static constexpr int32_t kFanId[6] = {51002, 51003, 51004, 51005, 51000, 51001};
    const int fanCount = ByDifficulty(4, 5, 6, 6);
    for (int i = 0; i < fanCount; ++i)
        if (m == kFanAt[i]) Shoot(9, kFanId[i]);
    if (m == 60) PlayBreathCharge();
    if (m == 161) PlayBreath();
    EndTest();
}

void BossPhase50011(int) {
    EnemyRecord& e = Boss();
    Wander(e, 15000);
    WrapAbove(80);
    if (Mod(e.age, 200) == 3) ShootMany(16, 71, 51100);
    EndTest();
}

// The swoop across the screen, from a side first chosen by the player's half of the field.
void BossPhase50012(int) {
    EnemyRecord& e = Boss();
    PlayState& p = Play();
    const int32_t a = e.age;
    // The y depends on difficulty: 11000 at the first step and 8000 at the fourth.
    if (a < 10) {
        e.x = 32000;
        e.y = (12 - Dif()) * 1000;
    }
    int32_t& side = p.Stage5SwoopSide;
    // A player at x ≤ 32000 starts the side at 0, and any other player at 2.
    if (a == 30) side = Player().x <= 32000 ? 0 : 2;
    // At age 29 this runs before the side is chosen at 30, so the first cycle uses the chosen
    // side. Later cycles step it 0, 1, 2, 3, 0, and so on.
    if (Mod(a, 480) == 29 && ++side > 3) side = 0;
    const int32_t ph = Mod(a, 480);
    // Sides 0 and 1 move right-signed legs, and sides 2 and 3 mirror them, so each direction lasts
    // two cycles.
    const int32_t sx = side < 2 ? 260 : -260;
    // Each 59-frame leg moves y by 59 × 300 = 17700, down and then back up. The middle leg moves x
    // by 119 × 260 = 30940.
    if (ph >= 31 && ph <= 89) {
        e.x -= sx;
        e.y += 300;
    } else if (ph >= 192 && ph <= 310) {
        e.x += sx;
    } else if (ph >= 391 && ph <= 449) {
        e.x -= sx;
        e.y -= 300;
    }
    WrapAbove(76);
    static constexpr int32_t kFanAt[6] = {161, 191, 221, 251, 281, 311};
    // These six fan times and their ids 51220 to 51225 do not depend on difficulty.
    for (int i = 0; i < 6; ++i)
        if (ph == kFanAt[i]) Shoot(9, 51220 + i);
    if (ph == 60) {
        PlayBreathCharge();
        PlayBreathCharge();
    }
    if (ph == 161) PlayBreath();
    // The first difficulty step gets eight blocks, and every other step gets sixteen.
    if (ph == 330) ShootMany(Dif() == 1 ? 8 : 16, 71, 51200);
    EndTest();
}
