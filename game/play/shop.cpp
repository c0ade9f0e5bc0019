// The upgrade shop between stages, the stage-start snapshot it writes into the replay header, and
// the hand-over to the next stage, the ending or the end of a run (also after stage 7's results).
#include "game/play/shop.h"

#include <iterator>

#include "game/play/digits.h"
#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/resources.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace {

constexpr int kSceneTitle = 0, kSceneEnding = 30, kSceneRunEnd = 112;
constexpr int kSignGlyph = 59;   // the sign of a price that cannot be paid
constexpr int kDigitGlyphs = 64; // digit d is glyph 64 + d

bool PlayAdvances() {
    return Play().PauseState < 2 && Play().GameOverState == 0;
}
bool Pressed(int key) {
    return Shell().playRepeat[key] == 30;
}

// The run as it leaves stage s, so that a playback can start the next stage from it. The level is
// stored as the start level of stage s + 1 (there is none after stage 7).
void TakeSnapshot(int s, bool withLevel) {
    const PlayerState& pl = Player();
    const PlayState& p = Play();
    const struct {
        int base;
        int32_t value;
    } fields[] = {
        {kHeaderScore, pl.score},
        {kHeaderLives, pl.lives},
        {kHeaderExtends, pl.extends},
        {kHeaderPowerPoints, pl.powerPoints},
        {kHeaderPowerCap, pl.powerCap},
        {kHeaderBombs, pl.bombs},
        {kHeaderBombFragments, p.BombFragments},
        {kHeaderGrazeCount, p.GrazeCount},
        {kHeaderMoney, pl.money},
        {kHeaderMoneyEarned, p.MoneyEarned},
        {kHeaderWeapon, pl.weapon},
        // The length before this frame's own two bytes: a playback skips the stored length + 2.
        {kHeaderStageStreamLength, ReplayHeaderGet(kHeaderStreamLength)},
    };
    for (const auto& f : fields)
        ReplayHeaderSet(HeaderByStage(f.base, s), f.value);
    // Level entries are by the stage that starts, s + 1 (none after the last stage).
    if (withLevel) ReplayHeaderSet(HeaderByStage(kHeaderLevel, s), pl.level);
    for (int i = 0; i < 5; ++i) {
        ReplayHeaderSet(HeaderRow(kHeaderUpgrades, s, i), pl.upgradeLevel[i]);
        ReplayHeaderSet(HeaderRow(kHeaderWeaponStocks, s, i), pl.weaponStock[i]);
    }
    // A continue decides whether stage 7 is played, so a playback from a later stage must know it.
    const int32_t flags = ReplayHeaderGet(kHeaderContinueFlags) & ~(1 << s);
    ReplayHeaderSet(kHeaderContinueFlags, flags | (p.ContinueUsed ? 1 << s : 0));
}

void Buy(int row) {
    PlayerState& pl = Player();
    const int32_t price = UpgradePrice(pl.upgradeLevel[row]);
    if (price == kNotForSale || pl.money - price < 10) return;
    PlaySoundHandle(Res().decideSound, rdv::kPlayBack, 1);
    const int32_t level = ++pl.upgradeLevel[row];
    pl.upgradeLevel[4] =
        (pl.upgradeLevel[0] + pl.upgradeLevel[1] + pl.upgradeLevel[2] + pl.upgradeLevel[3] + 2) / 4;
    pl.money -= price;
    // Raise the power cap so that the power level can reach the new ceiling.
    if (pl.powerCap / 20 + 1 < level) pl.powerCap = 20 * level - 20;
}

void EndRunAtTitle() {
    Shell().SceneNumber = kSceneTitle;
    ResetGameObjects();
}

// What the screen between stages kept of the stage just cleared goes with it: a playback that
// starts the next stage from the snapshot has none of it.
void ForgetStageEnd() {
    PlayState& p = Play();
    p.ShopCursor = 0;
    p.BetweenStagesFlag = 0;
    p.StageEndMoney = 0;
}

// A stage reached through the shop starts from just what a playback of the replay starts it from:
// the values the run carries (the snapshot's and the run's own constants) and everything else fresh,
// as the run start leaves it. Without this, boss, pop-up and sub-unit values of the stage just left
// would live on in the recorded run and not in its playback.
void CarryOnlyTheRun() {
    // The run's own values; ContinueUsed is not in the snapshot either, but the recorded run still
    // has to meet the stage 7 gate with it.
    static constexpr int32_t PlayState::*kCarried[] = {
        &PlayState::Difficulty,    &PlayState::practiceStage,    &PlayState::noContinue,
        &PlayState::MoneyEarned,   &PlayState::DifficultyFactor, &PlayState::BonusDecay,
        &PlayState::ItemBaseValue, &PlayState::GrazeCount,       &PlayState::BombFragments,
        &PlayState::PlayerSpeed,   &PlayState::PlayerFocusSpeed, &PlayState::ContinueUsed,
        &PlayState::stage,
    };
    int32_t carried[std::size(kCarried)];
    for (size_t i = 0; i < std::size(kCarried); ++i)
        carried[i] = Play().*kCarried[i];
    // Every field of the player is the run's, or set again by the stage start.
    const PlayerState player = Player();
    ResetPlayState();
    for (size_t i = 0; i < std::size(kCarried); ++i)
        Play().*kCarried[i] = carried[i];
    Player() = player;
}

// The next-stage row.
void LeaveShop() {
    PlayState& p = Play();
    const bool playback = Shell().ReplayPlayback == 1;
    if (p.practiceStage == 0) {
        const int s = p.stage;
        TakeSnapshot(s, true);
        ForgetStageEnd();
        // Stage 7 only for a run without a continue that has gathered at least 300.
        if (s == 6 && (p.ContinueUsed == 1 || p.MoneyEarned < 300)) {
            Shell().SceneNumber = playback ? kSceneTitle : kSceneEnding;
            ResetGameObjects();
        } else {
            CarryOnlyTheRun();
            Play().stage = s + 1;
            StartStage();
        }
    } else if (p.practiceStage == p.stage) {
        Shell().rankingPage = p.Difficulty - 1;
        if (playback)
            EndRunAtTitle();
        else
            Shell().SceneNumber = kSceneRunEnd;
    } else {
        p.stage += 1;
        StartStage();
        ForgetStageEnd();
    }
}

void RunShop() {
    PlayState& p = Play();
    PlayerState& pl = Player();
    // Counted only in frames of play, so that a pause does not move the frame the keys go live.
    if (p.PauseState < 2) p.StageFrame += 1;
    if (p.StageFrame < 100128) SetDrawBlend(rdv::kBlendAlpha, 2 * (p.StageFrame - 100000));
    DrawGraphAt(145, 22, Res().ShopBackdropGraph, 1);
    if (p.StageFrame >= 100123 && PlayAdvances()) UpdatePlayKeyRepeat();

    if (PlayAdvances() && (Pressed(kPlayRepeatUp) || Pressed(kPlayRepeatDown))) {
        const bool up = Pressed(kPlayRepeatUp);
        const bool down = Pressed(kPlayRepeatDown);
        if (up) {
            p.ShopCursor -= 1;
            PlaySoundHandle(Res().moveSound, rdv::kPlayBack, 1);
        }
        if (down) {
            p.ShopCursor += 1;
            PlaySoundHandle(Res().moveSound, rdv::kPlayBack, 1);
        }
        p.ShopCursor = p.ShopCursor < 1 ? 1 : (p.ShopCursor > 5 ? 5 : p.ShopCursor);
    }

    DrawStringWithFontHandle(160, 195 + 35 * p.ShopCursor, ">", GetColorCode(255, 255, 255), Res().font24, 0,
                             0);
    const int* glyphDigits = Res().wordList + kDigitGlyphs;
    DrawFixedDigits(glyphDigits, pl.money - 10, 442, 105, 15, 3);
    for (int r = 0; r < 4; ++r) {
        const int y = 226 + 35 * r;
        DrawDigits(glyphDigits, pl.upgradeLevel[r], 366, y, 15, 1, 2);
        const int32_t price = UpgradePrice(pl.upgradeLevel[r]);
        if (price == kNotForSale) {
            DrawGraphAt(428, y, Res().wordList[kSignGlyph], 1);
            DrawGraphAt(443, y, Res().wordList[kSignGlyph], 1);
        } else {
            DrawFixedDigits(glyphDigits, price, 443, y, 15, 2);
        }
    }

    if (PlayAdvances() && Pressed(kPlayRepeatZ)) {
        if (p.ShopCursor >= 1 && p.ShopCursor <= 4)
            Buy(p.ShopCursor - 1);
        else if (p.ShopCursor == 5)
            LeaveShop();
    }
    SetDrawBlend(rdv::kBlendNone, 0);
}

// After stage 7: Z starts the closing fade over the final results; at its end the last snapshot
// is taken and the run goes to the ending (or ends a practice run or a playback).
void RunClosing() {
    PlayState& p = Play();
    if (p.PauseState < 2) UpdatePlayKeyRepeat();
    int32_t& closing = p.BackgroundFade;
    if (p.PauseState < 2 && Pressed(kPlayRepeatZ) && closing > 250) closing = 250;
    if (p.PauseState < 2 && closing <= 250) closing -= 5;
    if (closing > 0 || p.PauseState >= 2) return;
    TakeSnapshot(7, false);
    p.ShopCursor = 0;
    p.wholeScreen = 1;
    if (Shell().ReplayPlayback == 1) {
        EndRunAtTitle();
        p.PanelFade = 0;
        return;
    }
    if (p.practiceStage == 0) {
        Shell().SceneNumber = kSceneEnding;
        int32_t& best = ScoreFile().bestMoneyEarned[p.Difficulty - 1 + 4 * Player().PlayerCharacter];
        if (best < p.MoneyEarned) best = p.MoneyEarned;
    } else {
        Shell().SceneNumber = kSceneRunEnd;
    }
}

} // namespace

int32_t UpgradePrice(int32_t level) {
    switch (level) {
    case 6:
        return 10;
    case 7:
        return 20;
    case 8:
        return 40;
    case 9:
        return Play().Difficulty == 1 ? kNotForSale : 80;
    default:
        return kNotForSale;
    }
}

void RunBetweenStages() {
    const PlayState& p = Play();
    if (p.stage < 7)
        RunShop();
    else if (p.stage == 7 && p.StageFrame >= 1000180)
        RunClosing();
}
