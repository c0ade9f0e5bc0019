// The status panel at the right of the play screen and the boss line at the top, drawn once a frame
// of play (shown or not: the panel also keeps a few play values in line), and the game's colours.
#include <algorithm>

#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

namespace {

constexpr int kMaxLives = 15;
// BossPlateY rises two pixels a frame to this row, so a plate starting at 208 (its start value in
// StartStage) arrives after 17 frames: 16 frames reach 176, and the 17th stops at 175.
constexpr int kPlateTop = 175;

// A level 1..10 at x, or 10 as "1" and "0" a little to the left and right of it.
void DrawLevelNumber(const int* set, int x, int y, int value) {
    // For 10, 10 / 10 = 1 goes four pixels left of x and the whole value goes two pixels right
    // with a width of one digit; 1..9 sit at x itself.
    if (value >= 10) {
        DrawDigitsRight(set, x - 4, y, value / 10, 1);
        DrawDigitsRight(set, x + 2, y, value, 1);
    } else {
        DrawDigitsRight(set, x, y, value, 1);
    }
}

void DrawSlash(int x, int y, uint32_t colour) {
    DrawStringWithFontHandle(x, y, "/", colour, Res().font14, 0, 0);
}

void DrawTimes(int x, int y) { DrawStringWithFontHandle(x, y, SJ("×"), Res().colourWhite, Res().font18, 0, 0); }

void DrawShotLevel(PlayerState& player) {
    const GameResources& res = Res();
    // The weapon is clamped to 0..4 before indexing upgradeLevel.
    const int upgrade = player.upgradeLevel[std::clamp(player.weapon, 0, 4)];
    // The level shown is also written back to player.shotLevel, so the panel must be drawn for the
    // shot level to follow power and upgrades. Example: powerPoints 40 gives powerLevel 3
    // (StartStage's 40 / 20 + 1); with upgrade 5 the shot level is 3, drawn white; with powerLevel
    // 6 it is 5, drawn red.
    const int shotLevel = std::min(player.powerLevel, upgrade);
    player.shotLevel = shotLevel;
    // At powerLevel equal to the upgrade the figures turn red, as above it.
    const bool belowUpgrade = player.powerLevel < upgrade;
    const int label = belowUpgrade ? res.levelGraphWhite : res.levelGraphRed;
    const int* set = belowUpgrade ? res.digitsWhite : res.digitsRed;
    DrawGraphAt(566, 149, label, 1);
    DrawLevelNumber(set, 587, 150, shotLevel);
    DrawGraphAt(601, 149, label, 1);
    DrawLevelNumber(set, 622, 150, upgrade);
    DrawSlash(595, 149, belowUpgrade ? res.colourWhite : res.colourRed);
}

// Five rows 24 pixels apart from y 351: the current weapon gets white digits and its icon, the
// others green; the upgrade level splits at 10 as in DrawLevelNumber, and the stock is drawn at x
// 628.
void DrawWeaponRows(const PlayerState& player) {
    const GameResources& res = Res();
    for (int k = 0; k < 5; ++k) {
        const int y = 351 + 24 * k;
        const bool current = k == player.weapon;
        const int* set = current ? res.digitsWhite : res.digitsGreen;
        if (current) DrawGraphAt(495, y - 11, res.weaponIcon[k], 1);
        if (player.upgradeLevel[k] >= 10) {
            DrawDigitsRight(set, 599, y, player.upgradeLevel[k] / 10, 1);
            DrawDigitsRight(set, 606, y, player.upgradeLevel[k], 1);
        } else {
            DrawDigitsRight(set, 600, y, player.upgradeLevel[k], 1);
        }
        DrawDigitsRight(set, 628, y, player.weaponStock[k], 1);
    }
}

void DrawLevelRow(PlayState& play, PlayerState& player) {
    const GameResources& res = Res();
    static const int kX[5] = {545, 564, 583, 602, 621};
    // While the level key is locked the level follows money, capped at 5 (money 3 gives level 3,
    // money 0 gives 0), and all five slots show the locked picture.
    if (play.levelKeyLocked) {
        player.level = std::min(5, player.money);
        for (int x : kX) DrawGraphAt(x, 289, res.betGraph[3], 1);
        return;
    }
    for (int i = 1; i <= 5; ++i) {
        // Slot 1 is lit at any level.
        const bool lit = i == 1 || player.level >= i;
        DrawGraphAt(kX[i - 1], 289, lit ? res.betGraph[0] : res.betGraph[2], 1);
    }
}

void DrawBossLine(const PlayState& play) {
    const GameResources& res = Res();
    // A boss phase in progress and those still to come: the count falls by two a phase.
    const int remaining = play.BossPhaseCount / 2;
    const int icon = play.PhaseBonusIntact == 1 ? res.betGraph[0] : res.betGraph[1];
    for (int i = 0; i < 5 && i < remaining; ++i) DrawGraphAt(227 - 20 * i, 1, icon, 1);
    DrawTimes(250, 2);
    DrawDigitsRight(res.digitsWhite, 269, 4, play.PhaseRate, 1);
    for (int i = 0; i < 5 && i < remaining; ++i) DrawGraphAt(440 - 20 * i, 1, res.betGraph[0], 1);
    DrawTimes(463, 2);
    DrawDigitsRight(res.digitsWhite, 482, 4, 1, 1);
}

// An index outside the 14 slots gives -1, the same handle as a file that did not load.
int Plate(int index) { return index >= 0 && index < 14 ? Res().StageWeaponGraphTable[index] : -1; }

// The boss's plates: the current one slides up to its place, the rest wait below it, dimmed.
void DrawBossPlates(PlayState& play) {
    // The plate moves only while play runs: not paused past state 1 and not at game over.
    const bool running = play.PauseState < 2 && play.GameOverState == 0;
    for (int step = 0; step < 2; ++step)
        if (running && play.BossPlateY > kPlateTop) play.BossPlateY -= 1;
    DrawGraphAt(0, play.BossPlateY, Plate(play.BossPlateFirst), 1);
    SetDrawBlend(rdv::kBlendAlpha, 100);
    // The plates after the current one are drawn at alpha 100, a row of 24 pixels each counted
    // from BossPlateBase, until BossPlateEnd or slot 14.
    for (int i = play.BossPlateFirst + 1; i < play.BossPlateEnd && i < 14; ++i)
        DrawGraphAt(0, 208 + 24 * (i - play.BossPlateBase), Plate(i), 1);
    SetDrawBlend(rdv::kBlendNone, 0);
}

} // namespace

// The panel's slashes and × sign are drawn in these codes.
void InitColors() {
    GameResources& res = Res();
    res.colourWhite = GetColorCode(255, 255, 255);
    res.colourBlack = GetColorCode(0, 0, 0);
    res.colourRed = GetColorCode(255, 0, 0);
    res.colourBlue = GetColorCode(0, 0, 255);
    res.colourYellow = GetColorCode(255, 255, 0);
    res.ScreenFlashColor = GetColorCode(65, 65, 105);
}

void DrawStatusPanel() {
    PlayState& play = Play();
    PlayerState& player = Player();
    ShellState& sh = Shell();
    const GameResources& res = Res();
    const bool whole = play.wholeScreen != 0;

    // On a whole-screen stage the panel is translucent, and each group of figures below takes its
    // own alpha.
    if (whole) SetDrawBlend(rdv::kBlendAlpha, 100);
    // Between stages on stage 7 the fade falls by 2 a frame while not paused; it stops once it
    // goes below 0 (0 becomes -2).
    if (play.stage == 7 && play.StageFade >= 0 && play.BetweenStagesFlag == 1 && play.PauseState < 2)
        play.StageFade -= 2;

    // The shown high score climbs with the score and never falls here.
    if (sh.ShownHighScore < player.score) sh.ShownHighScore = player.score;
    // Scores are shown times ten; the 64-bit product keeps a large score from overflowing.
    DrawDigitsRight(res.digitsWhite, 622, 15, static_cast<int64_t>(sh.ShownHighScore) * 10, 9);
    DrawDigitsRight(res.digitsWhite, 622, 32, static_cast<int64_t>(player.score) * 10, 9);

    if (whole && play.BetweenStagesFlag) SetDrawBlend(rdv::kBlendAlpha, play.StageFade);

    if (player.lives > kMaxLives) player.lives = kMaxLives;
    // The life in play gets no icon: 3 lives draw two, at x 570 and 575.
    for (int i = 1; i <= player.lives - 1; ++i) DrawGraphAt(570 + 5 * (i - 1), 103, res.lifeGraph, 1);

    const bool atCap = player.powerPoints >= player.powerCap;
    const int* powerSet = atCap ? res.digitsRed : res.digitsWhite;
    DrawDigitsRight(powerSet, 584, 125, player.powerPoints, 3);
    DrawDigitsRight(powerSet, 618, 125, player.powerCap, 3);
    DrawSlash(594, 124, atCap ? res.colourRed : res.colourWhite);

    DrawShotLevel(player);

    DrawDigitsRight(player.bombs == 6 ? res.digitsRed : res.digitsWhite, 568, 172, player.bombs, 1);

    if (whole) SetDrawBlend(rdv::kBlendAlpha, play.PanelFade);
    DrawDigitsRight(res.digitsWhite, 576, 197, play.BombFragments, 2);
    DrawSlash(588, 196, res.colourWhite);
    // The bomb fragments are shown out of a fixed 90.
    DrawDigitsRight(res.digitsWhite, 605, 197, 90, 2);
    DrawDigitsRight(res.digitsWhite, 576, 222, play.ItemChain, 2);
    DrawSlash(588, 221, res.colourWhite);
    DrawDigitsRight(res.digitsWhite, 605, 222, play.BestItemChain, 2);

    if (whole) SetDrawBlend(rdv::kBlendAlpha, play.PanelFade + 100);
    DrawDigitsRight(res.digitsWhite, 600, 245, play.GrazeCount, 5);
    // Money takes a fourth digit from 1000.
    DrawDigitsRight(res.digitsWhite, 584, 269, player.money, player.money >= 1000 ? 4 : 3);
    if (play.MoneyEarned >= 1000)
        DrawDigitsRight(res.digitsWhite, 624, 269, play.MoneyEarned, 4);
    else
        DrawDigitsRight(res.digitsWhite, 616, 269, play.MoneyEarned, 3);
    DrawSlash(593, 268, res.colourWhite);
    DrawGraphAt(13, 56, res.difficultyGraph, 1);
    if (whole) SetDrawBlend(rdv::kBlendNone, 0);

    DrawWeaponRows(player);
    DrawLevelRow(play, player);
    // The boss line stays while phases remain or the phase wait runs.
    if (play.BossPhaseCount > 0 || play.PhaseWaitTimer > 0) DrawBossLine(play);
    if (play.BossGaugeShown && play.BossPhaseCount > 1) DrawBossPlates(play);
}
