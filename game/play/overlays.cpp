// The play-field overlays: the frame and panels, the pre-boss warning, the boss arrival with the
// gauge fill that builds the phase count, the boss gauge, timer and bonus clocks, the entry banner,
// the bonus pop-ups, the stage-clear results and the stage title.
#include "game/play/digits.h"
#include "game/play/gamemath.h"
#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/play/shop.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "library/redivuv.h"

namespace {

constexpr int kGaugeWidth = 280;

void SetAlpha(int alpha) {
    SetDrawBlend(rdv::kBlendAlpha, alpha);
}
void ResetBlend() {
    SetDrawBlend(rdv::kBlendNone, 0);
}

const int* BonusDigitRow(int row) {
    return Res().bonusNumList + 10 * row;
}

void DrawFrame() {
    const PlayState& p = Play();
    if (!(p.PanelFade > 0 || p.stage < 7)) return;
    if (p.wholeScreen) SetAlpha(p.PanelFade);
    DrawGraphAt(145, 0, Res().topBarGraph, 1);
    DrawGraphAt(145, 460, Res().bottomBarGraph, 1);
    const bool bossPanel = p.BossGaugeShown && p.StageFrame >= p.BossArrivalFrame;
    DrawGraphAt(0, 0, bossPanel ? Res().BossBackgroundGraph : Res().StageLeftPanelGraph, 1);
    ResetBlend();
}

// The warning pulses for the 151 frames in which the story counts DialogueStep 10000 to 10150.
void RunWarning() {
    PlayState& p = Play();
    if (p.WarningFlag != 1) return;
    const int v = 180 - Mod(p.StageFrame, 360);
    SetAlpha(255 - Trunc(255 * Sin(v * kGamePi / 20)));
    DrawGraphAt(145, 22, Res().fieldWarningGraph, 1);
    ResetBlend();
    if (ClocksRun()) {
        p.DialogueStep += 1;
        if (p.DialogueStep > 10150) {
            p.WarningFlag = 0;
            p.DialogueStep = 10000;
        }
    }
}

// The boss panel is revealed from the top while the count fills: +2 at 110 frames before the boss
// frame, +2 with a tick at 100, 90, ... 10 frames before it while the target allows, +1 at the last
// frame, so that the count reaches its odd target. Only in frames whose clock advanced: a repeated
// step would overshoot the target and break its parity.
void RunBossArrival() {
    PlayState& p = Play();
    if (!(p.BossArrivalFrame - 120 < p.StageFrame && p.StageFrame < p.BossArrivalFrame)) return;
    p.PhaseStake = Player().level;
    DrawGraphSourceRect(0, 0, 0, 0, 200, (p.StageFrame - p.BossArrivalFrame + 120) * 5,
                        Res().BossBackgroundGraph, 0, 0);
    const bool clockRan = p.DialogueStep == 0 || p.DialogueStep >= 10000;
    if (!ClocksRun() || !clockRan) return;
    const int32_t d = p.BossArrivalFrame - p.StageFrame;
    if (d == 110 && p.BossPhaseCountMax > 2) p.BossPhaseCount += 2;
    if (d >= 10 && d <= 100 && d % 10 == 0 && p.BossPhaseCountMax > 4 + 2 * (10 - d / 10)) {
        PlaySoundHandle(Res().BossLifeSound, rdv::kPlayBack, 1);
        p.BossPhaseCount += 2;
    }
    if (d == 1) p.BossPhaseCount += 1;
}

// Five digits of the bonus (a sixth from 100000 on) and a closing zero.
void DrawBonus() {
    DrawGraphAt(2, 160, Res().bonusLabelGraph, 1);
    const int32_t v = Play().PhaseBonusValue;
    DrawDigits(Res().digitsWhite, v, 102, 161, 8, v >= 100000 ? 6 : 5, 6);
    DrawGraphAt(110, 161, Res().digitsWhite[0], 1);
}

void DrawGauge() {
    const PlayState& p = Play();
    if (p.BossGaugeMax <= 0) return;
    int64_t h = Enemy(0).hp;
    if (p.stage == 6) h = h + Enemy(1).hp + Enemy(2).hp - 2 * static_cast<int64_t>(p.BossGaugeMax);
    int64_t width = h * kGaugeWidth / p.BossGaugeMax;
    width = width < 0 ? 0 : (width > kGaugeWidth ? kGaugeWidth : width);
    DrawGraphSourceRect(150, 39, 0, 0, static_cast<int>(width), 6, Res().gaugeGraph, 1, 0);
}

int32_t ShrunkHp(int32_t v) {
    return static_cast<int32_t>(static_cast<int64_t>(v) * 9 / 10 + 1);
}

// The entry banner of the next phase by its rate (1, 2 or 4), sliding in and counting the wait.
void DrawEntryBanner(int wait) {
    const int32_t rate = Play().NextPhaseRate;
    const int kind = rate == 1 ? 0 : rate == 2 ? 1 : rate == 4 ? 2 : -1;
    if (kind < 0) return;
    if (kind == 2) {
        if (wait == 160 && ClocksRun()) PlaySoundHandle(Res().warningSound, rdv::kPlayBack, 1);
        if (wait >= 11 && wait <= 160) {
            SetAlpha(255 - Trunc(255 * Sin((180 - wait) * kGamePi / 20)));
            DrawGraphAt(145, 22, Res().lastPhaseGraph, 1);
            ResetBlend();
        }
    }
    // Before 141 the banner slides in from the right, its label and count a little ahead of it.
    const bool sliding = wait >= 141;
    const int bannerX = sliding ? 10 * wait - 1252 : 145;
    const int labelX = sliding ? 10 * wait - 1076 : 324;
    const int* row = BonusDigitRow(kind);
    DrawGraphAt(bannerX, 360, Res().rateBannerGraph[kind], 1);
    // The label is the row's piece of the rate's digit.
    DrawGraphAt(labelX, 402, row[rate], 1);
    DrawFixedDigits(row, wait, labelX + 28, 433, 14, 3);
}

void RunBossDisplay() {
    PlayState& p = Play();
    if (!p.BossGaugeShown) return;
    if (Enemy(0).age < 60) p.PhaseStake = Player().level;

    DrawGraphAt(2, 101, Res().bossLabelGraph, 1);
    for (int k = 1; k <= 11; ++k)
        if (p.BossPhaseCount > 2 * k + 1) DrawGraphAt(65 + 5 * k, 103, Res().bossStarGraph, 1);
    if (p.BossPhaseCount > 1) DrawGauge();

    if (p.wholeScreen) SetAlpha(p.PanelFade);
    for (int slot = 0; slot < 3; ++slot)
        if (p.BossIndicatorFlags[slot] && Enemy(slot).alive)
            DrawGraphAt(Enemy(slot).x / 100 - 17, 462, Res().bossMarkerGraph, 1);
    ResetBlend();

    // A boss loses a tenth of its remaining hit points at every tenth of the phase's time.
    if (p.BossPhaseTimer <= 0) {
        if (p.StakeActive && p.BossPhaseCount > 1) DrawBonus();
    } else if (p.StakeActive) {
        const int32_t tenth = p.BossPhaseTimerStart / 10;
        if (ClocksRun() && tenth > 0 && p.BossPhaseTimer % tenth == 0) {
            for (int slot = 0; slot < 3; ++slot)
                Enemy(slot).hp = ShrunkHp(Enemy(slot).hp);
            p.BossGaugeMax = ShrunkHp(p.BossGaugeMax);
        }
        DrawBonus();
    }

    if (p.PhaseWaitTimer <= 0 && p.BossPhaseTimer > 0 && p.BossPhaseCount > 1) {
        const int32_t seconds = p.BossPhaseTimer / 60;
        DrawDigits(Res().digitsWhite, seconds > 99 ? 99 : seconds, 468, 36, 8, 1, 2);
        if (p.BossPhaseTimer < 601 && p.BossPhaseTimer % 60 == 59 && ClocksRun())
            PlaySoundHandle(Res().timeCountSound, rdv::kPlayBack, 1);
    }
    if (ClocksRun()) {
        p.BossPhaseTimer -= 1;
        if (p.PhaseBonusIntact == 1 && p.PhaseWaitTimer <= 0) {
            p.PhaseBonusValue -= p.BonusDecay;
            if (p.PhaseBonusValue < 10000) p.PhaseBonusValue = 10000;
        }
    }

    if (p.PhaseWaitTimer > 0) {
        if (ClocksRun()) p.PhaseWaitTimer -= 1;
        DrawEntryBanner(p.PhaseWaitTimer);
        if (ClocksRun()) {
            MoveEnemyToward(0, p.BossHomeX, p.BossHomeY);
            for (int slot = 1; slot <= 2; ++slot)
                if (p.BossIndicatorFlags[slot])
                    MoveEnemyToward(slot, p.PartHomeX[slot - 1], p.PartHomeY[slot - 1]);
        }
    }
}

// Up to six digits without leading zeros ending at x 400, then a closing zero at 414.
void DrawPopUpValue(int64_t value, int y) {
    DrawDigits(BonusDigitRow(0), value, 400, y, 14, 1, 6);
    DrawGraphAt(414, y, BonusDigitRow(0)[0], 1);
}

void RunBulletBonus() {
    PlayState& p = Play();
    if (p.BulletBonusTimer <= 0 || p.BulletBonusValue < 0) return;
    if (ClocksRun()) p.BulletBonusTimer -= 1;
    DrawGraphAt(150, 70, Res().bulletBonusGraph, 1);
    DrawPopUpValue(p.BulletBonusValue, 70);
}

// A captured phase pays its stake back as money items: each 20 frames one cycle of drops (as many
// as the phase's rate) while the stake lasts.
void RunBreakBonus() {
    PlayState& p = Play();
    int32_t& t = p.BonusDisplayTimer;
    if (t <= 0) return;
    if (ClocksRun()) {
        const bool staked = p.PhaseStake >= 1 && p.PhaseStake <= 5;
        const int32_t phase = t % 20;
        const int32_t dropX = (t + 230) * 100;
        if (phase == 1) {
            if (staked) SpawnSpecialItemMode1(dropX);
            p.PhaseStake -= 1;
        }
        if ((phase == 11 && p.PhaseRate > 1) || ((phase == 6 || phase == 16) && p.PhaseRate > 3))
            if (staked) SpawnSpecialItemMode1(dropX);
        t -= 1;
    }
    DrawGraphAt(150, 110, Res().breakBonusGraph, 1);
    DrawFixedDigits(BonusDigitRow(0), static_cast<int64_t>(p.ShownStake) * p.PhaseRate, 215, 109, 12, 2);
    DrawPopUpValue(p.ShownBonus, 150);
}

// The stage-clear lines, right-aligned on x (130 on the left panel, 380 after stage 7).
void DrawResultLines(int x) {
    const PlayState& p = Play();
    const PlayerState& pl = Player();
    const int* white = Res().digitsWhite;
    DrawFixedDigits(Res().digitsBlue, p.DifficultyFactor, x, 140, 14, 2);
    DrawDigits(white, static_cast<int64_t>(p.stage) * 100000, x, 170, 8, 1, 19);
    DrawDigits(white, static_cast<int64_t>(pl.lives) * 100000, x, 200, 8, 1, 19);
    DrawDigits(white, static_cast<int64_t>(p.GrazeCount) * 500, x, 230, 8, 1, 19);
    DrawDigits(white, static_cast<int64_t>(p.StageEndMoney) * 10000, x, 260, 8, 1, 19);
    // The chain as a rate: 1.23 for a best chain of 23.
    const int64_t rate = static_cast<int64_t>(p.BestItemChain) + 100;
    DrawFixedDigits(Res().digitsBlue, rate / 100, x - 22, 290, 8, 1);
    DrawFixedDigits(Res().digitsBlue, rate, x, 290, 8, 2);
    // The stage-clear bonus as the stage step pays it, times ten as every score is shown.
    const int64_t bonus = StageClearBonus(p.StageEndMoney);
    DrawDigits(Res().digitsYellow, bonus * 10, x, 340, 8, 1, 19);
}

void RunResults() {
    const PlayState& p = Play();
    if (p.BetweenStagesFlag && p.stage < 7 && (p.practiceStage == 0 || p.practiceStage == p.stage)) {
        DrawGraphAt(-5, 83, Res().clearBonusGraph, 1);
        DrawResultLines(130);
    }
    if (p.stage == 7 && p.StageFrame > 1000000) {
        const int64_t alpha = 3 * static_cast<int64_t>(p.StageFrame) - 3000000;
        SetAlpha(alpha > 255 ? 255 : static_cast<int>(alpha));
        DrawGraphAt(0, 0, Res().standardGraph, 0);
        DrawGraphAt(245, 83, Res().finalBonusGraph, 1);
        DrawResultLines(380);
        DrawDigits(Res().digitsRed, static_cast<int64_t>(Player().score) * 10, 380, 390, 8, 1, 19);
    }
}

void DrawRightPanel() {
    const PlayState& p = Play();
    if (!(p.PanelFade > 0 || p.stage < 7)) return;
    if (p.wholeScreen) SetAlpha(p.PanelFade);
    const bool spareLives = p.practiceStage == 0 && Player().lives > 1;
    DrawGraphAt(495, 0, Res().RightPanelGraph[spareLives ? 0 : 1], 1);
}

void DrawStageTitle() {
    const PlayState& p = Play();
    if (p.StageFade <= 0 || p.StageFrame >= 2000) return;
    SetAlpha(p.StageFade);
    DrawGraphAt(150, 150, Res().StageTitleGraph, 1);
    ResetBlend();
}

} // namespace

void RunStageOverlays() {
    PlayState& p = Play();
    if (p.BetweenStagesFlag) RunBetweenStages();
    DrawFrame();
    RunWarning();
    RunBossArrival();
    RunBossDisplay();
    RunBulletBonus();
    RunBreakBonus();
    RunResults();
    DrawRightPanel();
    DrawStageTitle();
    if (p.wholeScreen) {
        ResetBlend();
        if (ClocksRun() && p.PanelFade > 0) p.PanelFade -= 2;
    }
}
