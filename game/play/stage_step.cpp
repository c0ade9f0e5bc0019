// The stage step: the stage's script, extends, the item chain, the stage-clear bonus, the drawing and
// ageing of enemies with their explosions and the boss's death sequence; the end of a boss phase with
// its bonus, and the cancelling of enemy bullets.
#include "game/play/gamemath.h"
#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/shell/resources.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace {

using namespace rdv;

// A frame table's entry for a stage clock that may be negative (several stages start below 0).
int FrameOf(const int* table, int n, int32_t clock) { return table[((Div(clock, 2) % n) + n) % n]; }

// Looks up the image handle in a table of four frames per image type; a type or frame out of range
// gives -1 instead of reading past the table. For example, type 3, frame 2 reads entry 14.
int EnemyGraph(int32_t imageType, int frame) {
    if (imageType < 0 || imageType >= kEnemyImageTypes || frame < 0 || frame > 3) return -1;
    return Res().EnemyGraphTable[imageType * 4 + frame];
}

// Draws one image rotated about its centre. Only an alpha other than 255 switches on alpha
// blending, and blending is reset to none afterwards so that later draws are not faded.
void DrawTurned(int x, int y, double scale, double angle, int graph, int alpha) {
    if (alpha != 255) SetDrawBlend(kBlendAlpha, alpha);
    DrawGraphRotated(x, y, scale, angle, graph, 1, 0);
    if (alpha != 255) SetDrawBlend(kBlendNone, 0);
}

// One degree in radians, so an age in frames turns a drawing one degree a frame.
constexpr double kDegree = kGamePi / 180;

// Enemies die silently on leaving the field, unless their behaviour keeps them.
void LeaveTest(EnemyRecord& e) {
    // No test in a frame whose clocks stop. Positions are in 1/100 px: the field is x 0..630 px
    // and y -80..480 px, widened on every side by the hit size. With hitSize 1000, an enemy at x =
    // -1001 dies.
    if (e.behaviourFlag || !ClocksRun()) return;
    const int32_t h = e.hitSize;
    if (e.x < -h || e.x > 63000 + h || e.y < -8000 - h || e.y > 48000 + h) e.alive = 0;
}

// Age, draw, leave: one enemy of either drawing pass.
void AgeDrawLeave(EnemyRecord& e, bool largePass) {
    // The enemy is drawn every frame, so a paused screen still shows it. It ages only while clocks
    // run. It is drawn before the leave test, so an enemy is still drawn on the frame it leaves.
    if (ClocksRun()) e.age += 1;
    DrawEnemy(e, largePass);
    LeaveTest(e);
}

// The large explosion of the boss body and of flagged boss parts: 60 frames.
void RunLargeExplosion(int slot) {
    // Two counter-rotating copies grow at c/12 and fade at (51 - c) * 5, which reaches 0 at c =
    // 51. From c = 20 a second pair grows at (c - 20) / 8 with alpha 395 - 7c: 255 at 20, 3 at 56.
    // At 60 the counter resets. For slots 1 and 2 the indicator flag is cleared, so RunStageFrame
    // no longer picks the large explosion for them.
    EnemyRecord& e = Enemy(slot);
    if (ClocksRun()) e.deathSeq += 1;
    const int32_t c = e.deathSeq;
    const int x = e.x / 100, y = e.y / 100;
    const int graph = Res().explosionLarge;
    const double turn = (e.age + c) * kGamePi / 50;
    DrawTurned(x, y, c / 12.0, turn, graph, (51 - c) * 5);
    DrawTurned(x, y, c / 12.0, -turn, graph, (51 - c) * 5);
    if (c >= 20) {
        const double turn2 = (e.age - 20 + c) * kGamePi / 100;
        DrawTurned(x, y, (c - 20) / 8.0, turn2, graph, 395 - 7 * c);
        DrawTurned(x, y, (c - 20) / 8.0, -turn2, graph, 395 - 7 * c);
    }
    if (c >= 60 && ClocksRun()) {
        e.deathSeq = 0;
        if (slot >= 1 && slot <= 2) Play().BossIndicatorFlags[slot] = 0;
    }
}

// The final boss's death: 350 frames of bursts and rings.
void RunFinalBossDeath(EnemyRecord& e) {
    // The body fades at (185 - c) * 3, which is 255 at c = 100 and 0 at 185. Six rings at fixed
    // screen points start 15 frames apart. Four rings centred on the boss start at 100..130. The
    // sequence ends at c = 350.
    const bool run = ClocksRun();
    if (run) e.deathSeq += 1;
    const int32_t c = e.deathSeq;
    const int x = e.x / 100, y = e.y / 100;
    DrawTurned(x, y, 1.0, 0.0, EnemyGraph(20, 0), (185 - c) * 3);
    // The burst condition holds at c = 1, 16, 31, 46, 61 and 76: six flashes with sounds.
    if (run && c % 15 == 1 && c < 90) {
        Shell().ScreenFlashCounter = 4;
        PlayGameSound(Res().soundBurst);
    }
    static constexpr int kRingPoints[6][2] = {{80, 80}, {450, 360}, {360, 160}, {120, 300}, {540, 240}, {80, 360}};
    for (int k = 0; k < 6; ++k) {
        const int32_t t = c - 15 * k;
        if (t < 0) continue;
        // Ring k starts at c = 15k. Its corner moves up and left by t/12 px as its scale t/8
        // grows. Its alpha of 255 - 2.8t reaches 0 near t = 91.
        DrawTurned(kRingPoints[k][0] - t / 12, kRingPoints[k][1] - t / 12, t / 8.0, 0.0, Res().explosionRing,
                   255 - Trunc(t * 2.8));
    }
    if (run && c == 100) {
        Shell().ScreenFlashCounter = 8;
        PlayGameSound(Res().BossDeathSound);
        PlayGameSound(Res().BossDeathSound);
    }
    struct Ring {
        int32_t start;
        double divisor;
    };
    static constexpr Ring kRings[4] = {{100, 8}, {110, 9}, {120, 10}, {130, 15}};
    for (const Ring& r : kRings) {
        const int32_t t = c - r.start;
        if (t < 0) continue;
        // Each ring fades at its own rate. For example, the ring that starts at 130 has alpha 255
        // - 150 = 105 at t = 100.
        const int alpha = r.start == 100   ? 255 - Trunc(t * 2.3)
                          : r.start == 110 ? 255 - 2 * t
                          : r.start == 120 ? 255 - Trunc(t * 1.8)
                                           : 255 - Trunc(t * 1.5);
        DrawTurned(x, y, t / r.divisor, 0.0, Res().explosionRing, alpha);
    }
    if (run && c >= 350) {
        // A stage frame of 1000000 makes StageEnd's due test true whatever the stage.
        Play().StageFrame = 1000000;
        e.deathSeq = 0;
    }
}

// Any other boss's death: 150 frames, four rings.
void RunBossDeath(EnemyRecord& e) {
    // The body fades at (85 - c) * 3. The four rings share a corner that drifts c/12 px up and
    // left, and start at c = 0, 10, 20 and 30. At 150 the stage is sent to its end, as in the
    // final boss's death.
    const bool run = ClocksRun();
    if (run) e.deathSeq += 1;
    const int32_t c = e.deathSeq;
    const int x = e.x / 100 - c / 12, y = e.y / 100 - c / 12;
    DrawTurned(e.x / 100, e.y / 100, 1.0, 0.0, EnemyGraph(e.EnemyImageType, 0), (85 - c) * 3);
    DrawTurned(x, y, c / 8.0, 0.0, Res().explosionRing, (51 - c) * 5);
    if (c >= 10) DrawTurned(x, y, (c - 10) / 9.0, 0.0, Res().explosionRing, 275 - 4 * c);
    if (c >= 20) DrawTurned(x, y, (c - 20) / 10.0, 0.0, Res().explosionRing, (95 - c) * 3);
    if (c >= 30) DrawTurned(x, y, (c - 30) / 15.0, 0.0, Res().explosionRing, (135 - c) * 2);
    if (run && c >= 150) {
        Play().StageFrame = 1000000;
        e.deathSeq = 0;
    }
}

// Lets StageEnd hold the clear bonus back until every item has been collected or is gone.
bool AnyItemPresent() {
    for (const ItemRecord& item : g_items)
        if (item.inUse == 1) return true;
    return false;
}

// Past stage frame 100000, with dialogue step 10000 and not between stages, the dialogue step
// moves to 100. The bonus is paid only once the dialogue step is 77777, no bonus is on display and
// no item remains. Setting the between-stages flag then keeps it from being paid twice.
void StageEnd() {
    PlayState& p = Play();
    PlayerState& pl = Player();
    if (p.StageFrame >= 100000 && p.DialogueStep == 10000 && p.BetweenStagesFlag == 0) p.DialogueStep = 100;
    // Stages 1..6 end at frame 100000; any stage ends at 1000000, which the boss deaths set.
    const bool due = (p.StageFrame >= 100000 && p.stage >= 1 && p.stage <= 6) || p.StageFrame >= 1000000;
    if (!due || p.DialogueStep != 77777 || p.BetweenStagesFlag != 0 || p.BonusDisplayTimer > 0 || AnyItemPresent())
        return;
    // The bonus is added before the money is recorded. CheckScoreExtend then lets the bonus itself
    // grant lives.
    pl.score = SatAdd(pl.score, StageClearBonus(pl.money));
    p.BetweenStagesFlag = 1;
    p.ShopCursor = 0;
    p.StageEndMoney = pl.money;
    CheckScoreExtend();
}

// Eight items around a boss slot when a phase ends with phases to come.
void DropPhaseItems(int slot) {
    // Offsets are in 1/100 px from the slot's position; the third value of each entry goes to
    // DropItemAt as its last argument.
    EnemyRecord& e = Enemy(slot);
    const int32_t x = e.x, y = e.y;
    static constexpr int32_t kItems[8][3] = {
        {0, 0, 0},       {500, 1500, 0},   {1000, 1500, 0},   {1500, -500, 0},
        {2000, -500, 2}, {-1500, -500, 1}, {-1000, 500, 1},   {-500, 500, 1},
    };
    for (const auto& item : kItems) DropItemAt(x + item[0], y + item[1], item[2]);
    // The slot is left as its drops left it: drop code 1, 15 px lower; later phases start from there.
    e.itemDrop = 1;
    e.y = y + 1500;
}

void EndPhaseCommon(bool clearParts) {
    PlayState& p = Play();
    PlayerState& pl = Player();
    // Each phase end costs one phase, zeroes the boss's hp, cancels every enemy bullet and starts
    // a 180-frame bullet-bonus timer. The phase bonus is added to the score only while
    // PhaseBonusIntact is 1.
    p.BossPhaseCount -= 1;
    Enemy(0).hp = 0;
    p.BossKillSoundFlag = -1;
    CancelAllEnemyBullets();
    p.BulletBonusValue = 0;
    p.BulletBonusTimer = 180;
    Enemy(0).BehaviourType = 0;
    if (clearParts) Enemy(1).BehaviourType = Enemy(2).BehaviourType = 0;
    if (p.PhaseBonusIntact == 1) {
        p.ShownStake = p.PhaseStake;
        PlayGameSound(Res().soundItem);
        p.phasesCaptured += 1;
        pl.score = SatAdd(pl.score, p.PhaseBonusValue);
        p.ShownBonus = p.PhaseBonusValue;
        p.BonusDisplayTimer = 180;
    }
}

// Whole screen: about -10..650 px by -10..490 px. Otherwise: 80..560 px by 0..480 px. Inside this
// area a cancelled bullet becomes kind 190; outside it the bullet is simply released.
bool InsideCancelArea(const BulletRecord& u) {
    if (Play().wholeScreen) return u.x >= -999 && u.x <= 64999 && u.y >= -999 && u.y <= 48999;
    return u.x >= 8001 && u.x <= 55999 && u.y >= 1 && u.y <= 47999;
}

} // namespace

// The tables map the halved stage clock to a frame index. For example, kFour at sf = 10 gives
// Div(10, 2) = 5 and kFour[5] = 1. Kind 11 fades in over 20 frames of age and out after age 219;
// at age 230 its alpha is 2895 - 2760 = 135, clamped at 0. Kind 12 becomes 5 after 30 frames. Kind
// 15 becomes 2 or 1, by pass, after 120 frames. Kind 16 draws only in the large pass and 1001 only
// in the small pass.
void DrawEnemy(EnemyRecord& e, bool largePass) {
    static constexpr int kTwoStep[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    static constexpr int kThree[8] = {0, 0, 1, 1, 2, 2, 1, 1};
    static constexpr int kFour[16] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    static constexpr int kFourBack[16] = {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0};
    static constexpr int kBoss[16] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1};
    const int32_t sf = Play().StageFrame;
    const int x = e.x / 100, y = e.y / 100;
    const int t = e.EnemyImageType;
    const bool run = ClocksRun();
    switch (e.drawKind) {
    case 1: DrawTurned(x, y, 1.0, 0.0, EnemyGraph(t, 0), 255); break;
    case 2:
        DrawTurned(x, y, 1.0, 0.0, EnemyGraph(t, FrameOf(kTwoStep, 8, largePass ? sf : WrapAdd(sf, 400))), 255);
        break;
    case 3: DrawTurned(x, y, 1.0, 0.0, EnemyGraph(t, FrameOf(kThree, 8, sf)), 255); break;
    case 4: DrawTurned(x, y, 1.0, 0.0, EnemyGraph(t, FrameOf(kFour, 16, sf)), 255); break;
    case 5: DrawTurned(x, y, 1.0, e.age * kDegree, EnemyGraph(t, 0), 255); break;
    case 11: {
        int alpha = e.age < 20 ? e.age * 12 : e.age > 219 ? 2895 - 12 * e.age : 255;
        DrawTurned(x, y, 1.0, 0.0, EnemyGraph(t, FrameOf(kFourBack, 16, sf)), alpha < 0 ? 0 : alpha);
        break;
    }
    case 12:
        DrawTurned(x, y, 1.0, e.age * kDegree, EnemyGraph(t, 0), e.age * 8 + 255);
        if (e.age >= 30 && run) e.drawKind = 5;
        break;
    case 13: DrawTurned(x, y, 1.0, e.age * kDegree, EnemyGraph(t, 0), 255); break;
    case 14: DrawTurned(x, y, 1.0, -e.age * kDegree, EnemyGraph(t, 0), 255); break;
    case 15:
        DrawTurned(x, y, 1.0, largePass ? 1.0 : 0.0, EnemyGraph(t, 0), e.age * 2);
        if (e.age >= 120 && run) e.drawKind = largePass ? 2 : 1;
        break;
    case 16:
        if (largePass) DrawTurned(x, y, 2.0, 0.0, EnemyGraph(t, FrameOf(kFour, 16, sf)), 255);
        break;
    case 1000: DrawTurned(x, y, largePass ? 2.0 : 1.0, 0.0, EnemyGraph(t, FrameOf(kBoss, 16, sf)), 255); break;
    case 1001:
        if (!largePass) DrawTurned(x, y, 1.0, sf * kGamePi / 720, EnemyGraph(t, 0), 255);
        break;
    default: break;
    }
}

// The explosion grows at c/20 and fades at 255 - 8c, which is 7 at c = 31, the frame it ends.
void RunSmallExplosion(EnemyRecord& e) {
    if (ClocksRun()) e.deathSeq += 1;
    const int32_t c = e.deathSeq;
    DrawTurned(e.x / 100, e.y / 100, c / 20.0, (e.age + c) * kGamePi / 80, Res().explosionSmall, 255 - 8 * c);
    // The slot is free again once its explosion has run.
    if (c >= 31 && ClocksRun()) e.deathSeq = 0;
}

// The steps run in order: the script, the item chain, the stage end, then the enemies. Script-side
// changes are therefore seen by StageEnd and by the drawing in the same frame.
void RunStageFrame() {
    PlayState& p = Play();
    // 1. The script and the extends.
    if (ClocksRun() && NoDialogue()) {
        const StageContent* content = GetStageContent(p.stage);
        if (content && content->script) content->script();
        CheckScoreExtend();
    }
    // 2. The item chain.
    if (p.itemChainTimer > 0 && ClocksRun()) {
        p.itemChainTimer -= 1;
        if (p.ItemChain > p.BestItemChain) p.BestItemChain = p.ItemChain;
    }
    // 3. The stage's end, never in a paused or game-over frame: replays do not hold those frames.
    if (ClocksRun()) StageEnd();
    // 4. Small enemies, the boss's death, the explosions.
    const bool redPulse = p.stage == 7 && p.StageFrame < 3000 && (p.BossPhaseCount == 2 || p.BossPhaseCount == 3);
    // The red pulse tints each small enemy as it is drawn; the brightness is reset once after the
    // loop.
    for (int i = 0; i < kEnemySlots; ++i) {
        EnemyRecord& e = Enemy(i);
        if (e.alive && e.EnemyImageType <= 20) {
            if (redPulse) SetDrawBrightness(Mod(p.StageFrame, 105) + 150, 150, 150);
            AgeDrawLeave(e, false);
        }
        // The boss's death sequence runs only once the dialogue step passes 1000. Its large
        // explosion runs only at dialogue step 0, so the two never run together for slot 0.
        if (i == 0 && e.deathSeq > 0 && p.DialogueStep > 1000) {
            if (p.stage == 7 && p.wholeScreen)
                RunFinalBossDeath(e);
            else
                RunBossDeath(e);
        }
        // Slots 1 and 2 get the large explosion while their indicator flag is set; every other
        // slot gets the small one.
        if (e.deathSeq > 0) {
            if (i == 0) {
                if (p.DialogueStep == 0) RunLargeExplosion(0);
            } else if (i <= 2 && p.BossIndicatorFlags[i]) {
                RunLargeExplosion(i);
            } else {
                RunSmallExplosion(e);
            }
        }
    }
    // 5. The not-firing counter, power items at the cap, the brightness after the pulse.
    if (ClocksRun()) {
        // The counter restarts whenever Z is held and otherwise counts the frames without firing.
        p.notFiringCounter = PlayKeyHeld(kKeyZ) ? 0 : p.notFiringCounter + 1;
        // At the power cap, every kind-0 item in use turns to kind 4, and those in mode 0 are sent
        // upward at vy -5500.
        if (Player().powerPoints == Player().powerCap) {
            for (ItemRecord& item : g_items) {
                if (item.inUse != 1 || item.ItemKind != 0) continue;
                item.ItemKind = 4;
                if (item.mode == 0) item.vy = -5500;
            }
        }
    }
    SetDrawBrightness(255, 255, 255);
}

// The second pass covers image types 21 and up; RunStageFrame covers 20 and below. Each enemy is
// therefore aged and drawn once a frame.
void DrawLargeEnemies() {
    for (EnemyRecord& e : g_enemies) {
        if (!e.alive || e.EnemyImageType < 21) continue;
        AgeDrawLeave(e, true);
        if (e.deathSeq > 0) RunSmallExplosion(e);
    }
}

// The loop grants every threshold passed at once. Score 4500000 with extends 0 gives three lives
// and extends 3. The bound of 9 keeps the index inside the table.
void CheckScoreExtend() {
    static constexpr int32_t kThresholds[9] = {1000000, 2000000, 4000000, 6000000, 8000000,
                                               10000000, 20000000, 30000000, 40000000};
    PlayerState& pl = Player();
    while (pl.extends >= 0 && pl.extends < 9 && pl.score >= kThresholds[pl.extends]) {
        pl.lives = SatAdd(pl.lives, 1);
        pl.extends += 1;
        PlayGameSound(Res().soundLifeUp);
        Play().NoticeTimer[0] = 60;
    }
}

// Example: money 1000, lives 2 and stage 3 give kept = 1050. Best chain 50 gives rate 150. Graze
// 300 gives (300 + 21000) * 150 = 3195000; times factor 2 is 6390000, and divided by 40 the bonus
// is 159750.
int32_t StageClearBonus(int32_t money) {
    const PlayState& p = Play();
    const int64_t kept = money + (static_cast<int64_t>(Player().lives) + p.stage) * 10;
    const int64_t rate = static_cast<int64_t>(p.BestItemChain) + 100;
    return Saturate(SatMul(SatMul(p.GrazeCount + kept * 20, rate), p.DifficultyFactor) / 40);
}

// Example: stage 3 and money earned 400 give base 2000. Factor 2 and rate 5 give 2000 * 2 * 500 /
// 10 = 200000.
void CalcPhaseBonus() {
    PlayState& p = Play();
    const int64_t base = (static_cast<int64_t>(p.stage) + 5) * 200 + p.MoneyEarned;
    p.PhaseBonusValue = Saturate(SatMul(SatMul(base, p.DifficultyFactor), SatMul(p.PhaseRate, 100)) / 10);
}

// Items drop and the plate moves only if more than one phase remains after the decrement.
void EndBossPhase(uint8_t dropSlot0, uint8_t dropSlot1, uint8_t dropSlot2) {
    PlayState& p = Play();
    EndPhaseCommon(true);
    if (p.BossPhaseCount <= 1) return;
    p.BossPlateFirst += 1;
    // Each finished phase moves the plate 24 px below 220.
    p.BossPlateY = (p.BossPlateFirst - p.BossPlateBase) * 24 + 220;
    p.PhaseWaitTimer = 180;
    const uint8_t flags[3] = {dropSlot0, dropSlot1, dropSlot2};
    for (int slot = 0; slot < 3; ++slot)
        if (flags[slot] == 1) DropPhaseItems(slot);
}

void EndBossPhaseSingle() { EndPhaseCommon(false); }

// Every block in use gets pattern id -1, so its pattern stops releasing bullets.
void CancelAllEnemyBullets() {
    for (ShotBlock& block : g_shotBlocks) {
        if (!block.emitter.inUse) continue;
        block.emitter.ShotPatternId = -1;
        for (BulletRecord& u : block.bullets) {
            if (!u.reserved) continue;
            if (InsideCancelArea(u))
                u.kind = 190;
            else
                u.reserved = 0;
        }
    }
}

// Unlike the full cancel, this applies no area test, leaves the pattern id as it is and spares
// protected bullets.
void CancelEnemyBullets(int block) {
    if (block < 0 || block >= kShotBlocks || !Block(block).emitter.inUse) return;
    for (BulletRecord& u : Block(block).bullets)
        if (u.reserved && !u.protectedFlag) u.kind = 190;
}
