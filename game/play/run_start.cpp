// The start of a run, recorded or played back: the replay file, the run's starting values by
// difficulty and practice stage (or a stage-start snapshot of the replay), the character's pictures.
#include <cstdio>
#include <cstring>

#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/shell/replay.h"
#include "game/shell/resources.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace {

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// What the snapshot taken when stage s was left (s = 1..6 for a playback) can hold. A counter that
// grows during play may hold at most its start plus `perStage` for each of the s stages behind it;
// a snapshot outside these is not a run's and is refused like any damaged slot. (Whatever a snapshot
// holds, the counters stop at the int32 top rather than overflow: SatAdd.)
struct SnapshotBound {
    int field; // by-stage array of the header
    int32_t low, high, perStage;
};
// Per stage:
// - score: the stored whole run gains under 4,000,000 in any stage. 300,000,000 a stage is far
//   beyond what kills, grazes, items, phase bonuses and the clear bonus can pay, and seven stages of
//   it stay below the int32 top, so a snapshot within it leaves room for every stage still to come.
// - graze count: a graze needs a bullet passing within a few dozen pixels of the ship and counts once
//   per bullet; even a ship that stays in the thick of every pattern gathers a few thousand a stage
//   (the stored run: under a thousand).
// - money earned (and money, which never exceeds it): only money items raise it, one each; a stage
//   drops a few hundred at most (enemies that carry one, a boss's fan of up to twenty, a mid-boss's
//   six, and each captured phase's stake paid back, at most twenty a phase). Starts at 10. The bound
//   is ten times that, as refusing a slot a player recorded would be the worse fault, and is still
//   far from where 200 + 2 x money earned could overflow.
constexpr int32_t kStageScore = 300000000, kStageGraze = 30000, kStageMoney = 5000;
constexpr SnapshotBound kSnapshotBounds[] = {
    // The status panel cuts lives to 15 every frame, and nothing between stages adds one.
    {kHeaderLives, 0, 15, 0},
    // A bomb piece never lifts the stock past 6; a death sets 2.
    {kHeaderBombs, 0, 6, 0},
    // Nine score thresholds give a life each.
    {kHeaderExtends, 0, 9, 0},
    // Ninety pieces make a bomb at once.
    {kHeaderBombFragments, 0, 89, 0},
    // The shop raises the cap to 20 x (level - 1) for levels up to 10.
    {kHeaderPowerCap, 0, 180, 0},
    {kHeaderScore, 0, 0, kStageScore},
    {kHeaderGrazeCount, 0, 0, kStageGraze},
    {kHeaderMoneyEarned, 0, 10, kStageMoney},
    {kHeaderMoney, 0, 10, kStageMoney},
};
static_assert(int64_t{7} * kStageScore < INT32_MAX, "seven stages of score fit in int32");

// Practice presets for stages 2..7: power points, power level, money.
struct PracticePreset {
    int32_t power, powerLevel, money;
};
constexpr PracticePreset kPracticePresets[8] = {
    {}, {}, {100, 6, 90}, {160, 10, 185}, {180, 10, 300}, {180, 10, 450}, {180, 10, 610}, {180, 10, 800},
};

constexpr int32_t kDifficultyFactor[5] = {0, 8, 10, 12, 15};
constexpr const char* kDifficultyPictures[5] = {nullptr, "Data/img/back/EasyLevel.png", "Data/img/back/NormalLevel.png",
                                                "Data/img/back/HardLevel.png", "Data/img/back/NightmareLevel.png"};

// Deletes what a slot held, then loads the picture into it.
void Reload(int& slot, const char* path) {
    DeleteGraphHandle(slot, 0);
    slot = LoadGraphFromFile(path, 0);
}

void LoadCharacterPictures(int character) {
    GameResources& r = Res();
    char path[64];
    static const char* const kShots[2][6] = {
        {"1.png", "2.png", "laser.png", "3.png", nullptr, nullptr},
        {"laser3.png", "2.png", "laser2.png", "4.png", "3.png", "5.png"},
    };
    for (int i = 0; i < 6; ++i) {
        if (!kShots[character][i]) continue;
        std::snprintf(path, sizeof path, "Data/img/shot/player/%s", kShots[character][i]);
        Reload(r.PlayerShotGraph[i], path);
    }
    for (int i = 0; i < 5; ++i) {
        std::snprintf(path, sizeof path, "Data/img/back/weapon%d-%d.png", character + 1, i + 1);
        Reload(r.weaponIcon[i], path);
    }
    for (int& h : r.playerGraph) DeleteGraphHandle(h, 0);
    LoadDivGraphFromFile(character == 0 ? "Data/img/player/player1.png" : "Data/img/player/player2.png", 6, 3, 2, 64,
                         48, r.playerGraph, 0);
    int portraits = character == 0 ? 8 : 9;
    for (int i = 0; i < portraits; ++i) {
        std::snprintf(path, sizeof path, "Data/img/char/Player%d-%d.png", character + 1, i + 1);
        Reload(r.playerPortrait[i], path);
    }
    Reload(r.RightPanelGraph[0], character == 0 ? "Data/img/back/backsub1-2.png" : "Data/img/back/backsub1-4.png");
    Reload(r.RightPanelGraph[1], character == 0 ? "Data/img/back/backsub1-1.png" : "Data/img/back/backsub1-3.png");
    Reload(r.SubUnitGraph, character == 0 ? "Data/img/player/sub.png" : "Data/img/player/sub2.png");
    Reload(r.ShopBackdropGraph, character == 0 ? "Data/img/back/backextend.png" : "Data/img/back/backextend2.png");
}

// Opens the slot of the replay list's row and page for a playback: the run starts only from a header
// that passes the checks. False (no file kept open) otherwise.
bool OpenPlayback() {
    ShellState& sh = Shell();
    uint8_t kept[kReplayHeaderSize];
    std::memcpy(kept, sh.ReplayHeaderBuffer, sizeof kept);
    if (OpenReplayPlayback() != 0) return false;
    if (ReplayHeaderValid(sh.ReplayHeaderBuffer, sh.PlaybackStartStage)) return true;
    // Refused: as if the slot had not been opened.
    CloseReplayFile();
    std::memcpy(sh.ReplayHeaderBuffer, kept, sizeof kept);
    return false;
}

// The level entry of the header for the stage that starts.
int LevelEntry(int stage) { return HeaderByStage(kHeaderLevel, stage - 1); }

// A story playback from stage n >= 2 starts from the snapshot taken when stage n - 1 was left.
void RestoreSnapshot(int n) {
    PlayState& p = Play();
    PlayerState& pl = Player();
    const int s = n - 1;
    pl.lives = ReplayHeaderGet(HeaderByStage(kHeaderLives, s));
    pl.score = ReplayHeaderGet(HeaderByStage(kHeaderScore, s));
    pl.powerPoints = ReplayHeaderGet(HeaderByStage(kHeaderPowerPoints, s));
    pl.extends = ReplayHeaderGet(HeaderByStage(kHeaderExtends, s));
    pl.bombs = ReplayHeaderGet(HeaderByStage(kHeaderBombs, s));
    pl.powerCap = ReplayHeaderGet(HeaderByStage(kHeaderPowerCap, s));
    p.GrazeCount = ReplayHeaderGet(HeaderByStage(kHeaderGrazeCount, s));
    p.BombFragments = ReplayHeaderGet(HeaderByStage(kHeaderBombFragments, s));
    p.MoneyEarned = ReplayHeaderGet(HeaderByStage(kHeaderMoneyEarned, s));
    pl.money = ReplayHeaderGet(HeaderByStage(kHeaderMoney, s));
    for (int w = 0; w < 5; ++w) {
        pl.upgradeLevel[w] = ReplayHeaderGet(HeaderRow(kHeaderUpgrades, s, w));
        pl.weaponStock[w] = ReplayHeaderGet(HeaderRow(kHeaderWeaponStocks, s, w));
    }
    pl.weapon = ReplayHeaderGet(HeaderByStage(kHeaderWeapon, s));
    const int32_t length = ReplayHeaderGet(HeaderByStage(kHeaderStageStreamLength, s));
    ReplayHeaderSet(kHeaderStreamLength, length);
    // The stored length ends before the frame in which the shop was left; that frame is skipped too.
    SkipReplayStream(length + kReplayFrameBytes);
    pl.powerLevel = pl.powerPoints / 20 + 1;
    p.stage = n;
}

} // namespace


bool ReplayHeaderValid(const uint8_t* h, int startStage) {
    if (!ReplayHeaderUsable(h)) return false;
    const int32_t practice = HeaderWord(h, kHeaderPracticeStage);
    // The level entry the run starts with.
    const int levelStage = practice != 0 ? practice : startStage;
    if (!InRange(levelStage, 1, 7) || !InRange(HeaderWord(h, LevelEntry(levelStage)), 0, 5)) return false;
    if (practice != 0 || startStage < 2) return true;

    // A story playback from a later stage: the stage must have been reached, and the snapshot's values
    // stay inside what a run can hold.
    const int32_t lastStage = HeaderWord(h, kHeaderScore) + 1;
    if (startStage > lastStage + 1) return false;
    const int s = startStage - 1;
    auto at = [&](int base) { return HeaderWord(h, HeaderByStage(base, s)); };
    for (const SnapshotBound& b : kSnapshotBounds)
        if (!InRange(at(b.field), b.low, b.high + b.perStage * s)) return false;
    if (!InRange(at(kHeaderWeapon), 0, 4)) return false;
    if (!InRange(at(kHeaderPowerPoints), 0, at(kHeaderPowerCap))) return false;
    // (Where the snapshot's frames end in the stream, the opening of the slot has checked.)
    for (int w = 0; w < 5; ++w)
        if (!InRange(HeaderWord(h, HeaderRow(kHeaderUpgrades, s, w)), 1, 10)) return false;
    return true;
}

void ResetStagePlayState() {
    PlayState& p = Play();
    const PlayState run = p;
    std::memset(&p, 0, sizeof p);
    // The run's values: its settings, the counters a stage's snapshot carries, and the menus, which
    // follow live keys.
    p.Difficulty = run.Difficulty;
    p.stage = run.stage;
    p.practiceStage = run.practiceStage;
    p.ContinueUsed = run.ContinueUsed;
    p.noContinue = run.noContinue;
    p.MoneyEarned = run.MoneyEarned;
    p.DifficultyFactor = run.DifficultyFactor;
    p.BonusDecay = run.BonusDecay;
    p.ItemBaseValue = run.ItemBaseValue;
    p.GrazeCount = run.GrazeCount;
    p.BombFragments = run.BombFragments;
    p.PlayerSpeed = run.PlayerSpeed;
    p.PlayerFocusSpeed = run.PlayerFocusSpeed;
    p.BetweenStagesFlag = run.BetweenStagesFlag;
    p.StageFrame = run.StageFrame;
    p.PauseState = run.PauseState;
    p.PauseCursor = run.PauseCursor;
    p.PauseFade = run.PauseFade;
    p.GameOverState = run.GameOverState;
    p.GameOverCursor = run.GameOverCursor;
    p.GameOverFade = run.GameOverFade;
}

bool StartGameSession() {
    // The callers set the difficulty, the character and the practice stage; everything else starts fresh.
    const int32_t difficulty = Play().Difficulty;
    const int32_t character = Player().PlayerCharacter;
    const int32_t practiceStage = Play().practiceStage;
    ResetPlayState();
    PlayState& p = Play();
    PlayerState& pl = Player();
    ShellState& sh = Shell();
    p.Difficulty = difficulty;
    pl.PlayerCharacter = character;
    p.practiceStage = practiceStage;

    const bool playback = sh.ReplayPlayback != 0;
    if (!playback) {
        if (!InRange(difficulty, 1, 4) || !InRange(character, 0, 1) || !InRange(practiceStage, 0, 7)) {
            sh.SceneNumber = 0;
            return false;
        }
        // When "replay00.dat" cannot be made, the run plays on unrecorded.
        OpenReplayRecording();
    } else {
        if (!OpenPlayback()) {
            // The replay list stays where it is; whatever called us falls back to the title.
            sh.SceneNumber = 0;
            return false;
        }
        p.Difficulty = ReplayHeaderGet(kHeaderDifficulty);
        pl.PlayerCharacter = ReplayHeaderGet(kHeaderCharacter);
        p.practiceStage = ReplayHeaderGet(kHeaderPracticeStage);
        int levelStage = p.practiceStage != 0 ? p.practiceStage : sh.PlaybackStartStage;
        pl.level = ReplayHeaderGet(LevelEntry(levelStage));
        ReplayHeaderSet(kHeaderStreamLength, 0);
    }
    const bool practice = p.practiceStage != 0;

    LoadScoreFile();
    const int table = (p.Difficulty - 1) + 4 * pl.PlayerCharacter;
    sh.ShownHighScore = ScoreFile().ranking[table][0].score;
    pl.lives = practice ? 15 : 5;
    pl.bombs = practice ? 6 : 2;
    pl.powerCap = 100;
    p.PlayerSpeed = pl.PlayerCharacter == 0 ? 500 : 400;
    p.PlayerFocusSpeed = pl.PlayerCharacter == 0 ? 100 : 150;

    LoadCharacterPictures(pl.PlayerCharacter);
    p.noContinue = practice ? 1 : 0;
    p.stage = practice ? p.practiceStage : 1;
    if (!playback) pl.level = ScoreFile().startingLevel;

    pl.money = 10;
    p.MoneyEarned = 10;
    sh.CommonStateReady = 0;
    // The pending replay frame starts empty: keys pressed in the menus were packed into it too, and
    // they are not the keys of the run's first frame.
    sh.ReplayByteA = sh.ReplayByteB = 0;
    for (int w = 0; w < 5; ++w) {
        pl.weaponStock[w] = practice ? 9 : (w == 4 ? 1 : 2);
        pl.upgradeLevel[w] = 6;
    }

    Reload(Res().difficultyGraph, kDifficultyPictures[p.Difficulty]);
    p.ItemBaseValue = 5000;
    p.DifficultyFactor = kDifficultyFactor[p.Difficulty];
    p.BonusDecay = p.DifficultyFactor * 6 / 10;

    if (!playback)
        for (int t = 1; t <= 7; ++t) ReplayHeaderSet(LevelEntry(t), pl.level);
    const bool fromSnapshot = playback && !practice && sh.PlaybackStartStage >= 2;
    if (fromSnapshot) RestoreSnapshot(sh.PlaybackStartStage);

    StartStage();

    if (practice && p.practiceStage >= 2) {
        const PracticePreset& preset = kPracticePresets[p.practiceStage];
        pl.powerPoints = preset.power;
        pl.powerLevel = preset.powerLevel;
        pl.money = preset.money;
        p.MoneyEarned = preset.money;
        p.stage = p.practiceStage - 1;
        p.BetweenStagesFlag = 1;
        p.ShopCursor = 0;
        p.StageFrame = 1000000;
    }
    p.GameOverState = 0;
    // A snapshot also says whether a continue had been used before it (the stage 6 gate reads it).
    p.ContinueUsed = fromSnapshot ? (ReplayHeaderGet(kHeaderContinueFlags) >> (sh.PlaybackStartStage - 1)) & 1 : 0;
    if (practice) pl.bombs = 6;
    // The status panel sets the shot level at the end of each frame; the first frame fires with it too.
    pl.shotLevel = pl.powerLevel < pl.upgradeLevel[pl.weapon] ? pl.powerLevel : pl.upgradeLevel[pl.weapon];
    return true;
}
