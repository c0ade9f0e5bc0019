// Scene 101: one frame of play in its fixed order (the playing frame and the paused frame), the pause
// and game-over menus, the weapon and level keys, and the replay's read and write of each frame.
#include <cstdio>
#include <initializer_list>

#include "game/content/content.h"
#include "game/play/gamemath.h"
#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/shell/replay.h"
#include "game/shell/resources.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace {

using namespace rdv;

// The pause menu's cursor values.
constexpr int kCursorResume = 0;
constexpr int kCursorQuit = 1;
constexpr int kCursorConfirmYes = 21;
constexpr int kCursorConfirmNo = 22;

bool LiveKeyHeld(int key) { return Shell().LiveKeyBuffer[key] == 1; }

// A menu key acts on the frame its repeat counter stands at 30; acting takes 1 off so that nothing
// else acts on it in the same frame.
bool TakeMenuKey(MenuRepeatKey key) {
    if (Shell().menuRepeat[key] != 30) return false;
    Shell().menuRepeat[key] -= 1;
    return true;
}

// Up and Down move a menu cursor by one, with the cursor sound.
void MoveCursorByKeys(int32_t& cursor) {
    if (TakeMenuKey(kRepeatUp)) {
        cursor -= 1;
        PlayGameSound(Res().moveSound);
    }
    if (TakeMenuKey(kRepeatDown)) {
        cursor += 1;
        PlayGameSound(Res().moveSound);
    }
}

int CurrentMusicHandle() {
    int track = Shell().CurrentBgm;
    return track >= 0 && track < 19 ? Res().bgm[track] : -1;
}

void DrawAt(int x, int y, int graph) { DrawGraphAt(x, y, graph, 1); }

void DrawBlended(int x, int y, int graph, int alpha) {
    SetDrawBlend(kBlendAlpha, alpha);
    DrawAt(x, y, graph);
    SetDrawBlend(kBlendNone, 0);
}

// The pause and game-over menus' backdrop, faded in.
void DrawMenuBackdrop(int fade) {
    SetDrawBlend(kBlendAlpha, fade);
    if (Play().wholeScreen)
        DrawAt(0, 0, Res().pauseBackdropWhole);
    else
        DrawAt(145, 22, Res().pauseBackdrop);
}

int RaiseFade(int fade) { return fade + 10 > 255 ? 255 : fade + 10; }

const int* Words() { return Res().pauseWords; } // poseSelect1..6 at 0..5

void DrawShip() {
    const PlayerState& pl = Player();
    if (Mod(pl.deathTimer, 10) >= 5) return;
    int frame = Play().PlayerSpriteFrame;
    if (frame < 0 || frame > 5) return;
    DrawAt(pl.x / 100 - 32, pl.y / 100 - 24, Res().playerGraph[frame]);
}

void DrawWarning(int deathTimer) {
    int alpha = 255 - Trunc(255 * Sin((deathTimer - 240) * kGamePi / 20));
    if (Play().wholeScreen)
        DrawBlended(0, 0, Res().warningGraphWhole, alpha);
    else
        DrawBlended(145, 22, Res().fieldWarningGraph, alpha);
}

bool WarningTimersShow() {
    const PlayerState& pl = Player();
    return pl.deathTimer >= 101 && pl.deathTimer <= 238 && pl.bombTimer < -29;
}

// The weapon check: a story run keeps weapon 4 only on its last life, and a weapon out of stock gives
// way to the lowest weapon with stock (weapon 4 on the last life, or when it alone has any).
void CheckWeapon() {
    PlayerState& pl = Player();
    PlayState& p = Play();
    if (pl.weapon == 4 && pl.lives > 1 && p.practiceStage == 0) pl.weapon = 0;
    if (pl.weapon < 0 || pl.weapon > 4 || pl.weaponStock[pl.weapon] > 0) return;
    p.ShotAnchorX = pl.x;
    p.ShotAnchorY = pl.y;
    int lowest = -1;
    for (int w = 0; w < 4 && lowest < 0; ++w)
        if (pl.weaponStock[w] > 0) lowest = w;
    if (pl.weaponStock[4] > 0 && (pl.lives == 1 || lowest < 0))
        pl.weapon = 4;
    else if (lowest >= 0)
        pl.weapon = lowest;
}

void RunLevelKey() {
    PlayerState& pl = Player();
    PlayState& p = Play();
    if (pl.level > pl.money) pl.level = pl.money;
    if (PlayKeyHeld(kKeyC) && p.GameOverState == 0 && !p.levelKeyLocked) {
        if (!p.levelKeyLatch) {
            pl.level += 1;
            PlayGameSound(Res().soundLevelKey);
        }
        p.levelKeyLatch = 1;
        if (pl.level > 5 || pl.level > pl.money) pl.level = 1;
    } else {
        p.levelKeyLatch = 0;
    }
}

// A sound that many objects may start in one frame plays at most once until its flag is cleared here.
void ClearSoundFlags() {
    PlayState& p = Play();
    if (Mod(p.StageFrame, 4) == 0) {
        p.enemyShotSoundPlayed[0] = p.enemyShotSoundPlayed[1] = p.enemyShotSoundPlayed[4] = 0;
        p.playerShotSoundPlayed = 0;
        p.hitSoundPlayed[0] = p.hitSoundPlayed[1] = 0;
    }
    if (Mod(p.StageFrame, 10) == 0) p.enemyShotSoundPlayed[2] = p.enemyShotSoundPlayed[3] = 0;
}

void RecordFrame() {
    ShellState& sh = Shell();
    if (sh.ReplayPlayback || Play().PauseState >= 2 || Play().GameOverState != 0) return;
    AppendReplayFrame(sh.ReplayByteA, sh.ReplayByteB);
}

// The pause opens when Esc is released, so the frame of the release is still played and recorded.
void RunPauseKeys() {
    PlayState& p = Play();
    if (!LiveKeyHeld(kKeyEscape) && p.PauseState == 1) {
        p.PauseState = 2;
        SetSoundHandleFrequency(100, CurrentMusicHandle());
        SetSoundHandleVolume(1, CurrentMusicHandle());
        p.PauseFade = 0;
        p.PauseCursor = kCursorResume;
    } else if (LiveKeyHeld(kKeyEscape) && p.PauseState == 0) {
        p.PauseState = 1;
    }
}

void Continue() {
    PlayState& p = Play();
    PlayerState& pl = Player();
    pl.powerPoints = pl.powerCap;
    pl.money = 10;
    p.MoneyEarned = 10;
    pl.lives = 5;
    p.ItemChain = 0;
    p.BestItemChain = 0;
    p.GameOverState = 0;
    pl.score = 0;
    pl.powerLevel = pl.powerCap / 20 + 1;
    p.ContinueUsed = 1;
    pl.level = ScoreFile().startingLevel;
    p.PhaseStake = pl.level;
    pl.extends = 0;
    p.GrazeCount = 0;
    for (int w = 0; w < 5; ++w) pl.weaponStock[w] = w == 4 ? 1 : 2;
}

void GiveUp() {
    PlayState& p = Play();
    int table = (p.Difficulty - 1) + 4 * Player().PlayerCharacter;
    if (table >= 0 && table < 8 && ScoreFile().bestMoneyEarned[table] < p.MoneyEarned)
        ScoreFile().bestMoneyEarned[table] = p.MoneyEarned;
    PlayGameSound(Res().decideSound);
    Shell().rankingPage = p.Difficulty - 1;
    ResetGameObjects();
    Shell().SceneNumber = 112;
}

void RunGameOverMenu() {
    PlayState& p = Play();
    const PlayerState& pl = Player();
    UpdateMenuKeyRepeat();
    if (!p.noContinue) MoveCursorByKeys(p.GameOverCursor);

    p.GameOverFade = RaiseFade(p.GameOverFade);
    DrawMenuBackdrop(p.GameOverFade);
    SetDrawBlend(kBlendAlpha, 100);
    DrawAt(170, 182, Words()[3]);
    DrawAt(258, 182, Words()[2]);
    DrawAt(293, 230, Words()[4]);
    DrawAt(280, 280, Words()[5]);
    SetDrawBlend(kBlendAlpha, 255);
    if (pl.lives < 1) DrawAt(150, 380, Res().gameOverNotes[0]);
    if (pl.money < 1) DrawAt(150, 410, Res().gameOverNotes[1]);
    if (pl.lives > 0 && pl.money > 0) DrawAt(150, 440, Res().gameOverNotes[2]);
    SetDrawBlend(kBlendNone, 0);

    if (p.GameOverCursor < 0) p.GameOverCursor = 0;
    if (p.GameOverCursor > 2) p.GameOverCursor = 2;
    if (p.noContinue) p.GameOverCursor = 2;
    if (p.GameOverCursor == 0) {
        DrawAt(170, 182, Words()[3]);
        DrawAt(258, 182, Words()[2]);
    } else if (p.GameOverCursor == 1) {
        DrawAt(293, 230, Words()[4]);
    } else {
        DrawAt(280, 280, Words()[5]);
    }

    if (p.GameOverCursor == 1 && TakeMenuKey(kRepeatZ))
        Continue();
    else if (p.GameOverCursor == 2 && TakeMenuKey(kRepeatZ))
        GiveUp();
}

void QuitRun() {
    PlayGameSound(Res().decideSound);
    ResetGameObjects();
    SaveScoreFile();
    Shell().SceneNumber = 0;
    Play().PauseState = 0;
    Shell().RequestedBgm = 0;
    PlayRequestedBgm();
}

void RunPauseMenu() {
    PlayState& p = Play();
    UpdateMenuKeyRepeat();
    MoveCursorByKeys(p.PauseCursor);

    p.PauseFade = RaiseFade(p.PauseFade);
    DrawMenuBackdrop(p.PauseFade);
    SetDrawBlend(kBlendAlpha, 100);
    if (p.PauseCursor < 10) {
        DrawAt(214, 182, Words()[0]);
        DrawAt(214, 224, Words()[1]);
    }
    if (p.PauseCursor > 20) {
        DrawAt(293, 230, Words()[4]);
        DrawAt(280, 280, Words()[5]);
    }
    SetDrawBlend(kBlendNone, 0);

    if (p.PauseCursor < 10) {
        if (p.PauseCursor < 0) p.PauseCursor = kCursorQuit;
        if (p.PauseCursor > 1) p.PauseCursor = kCursorResume;
        if (p.PauseCursor == kCursorResume)
            DrawAt(214, 182, Words()[0]);
        else
            DrawAt(214, 224, Words()[1]);
        if (p.PauseCursor == kCursorResume && TakeMenuKey(kRepeatZ)) {
            p.PauseState = 3;
            SetSoundHandleFrequency(-1, CurrentMusicHandle());
            PlayGameSound(Res().decideSound);
        } else if (p.PauseCursor == kCursorQuit && TakeMenuKey(kRepeatZ)) {
            PlayGameSound(Res().decideSound);
            p.PauseCursor = kCursorConfirmNo;
        }
    }

    if (p.PauseCursor >= 20 && p.PauseCursor <= 29) {
        if (p.PauseCursor < kCursorConfirmYes) p.PauseCursor = kCursorConfirmNo;
        if (p.PauseCursor > kCursorConfirmNo) p.PauseCursor = kCursorConfirmYes;
        DrawAt(170, 127, Words()[3]);
        DrawAt(258, 125, Words()[1]);
        if (p.PauseCursor == kCursorConfirmYes)
            DrawAt(293, 230, Words()[4]);
        else
            DrawAt(280, 280, Words()[5]);
        if (p.PauseCursor == kCursorConfirmYes && TakeMenuKey(kRepeatZ)) {
            QuitRun();
            return;
        }
        if (p.PauseCursor == kCursorConfirmNo && TakeMenuKey(kRepeatZ)) {
            PlayGameSound(Res().soundCancel);
            p.PauseCursor = kCursorQuit;
        }
    }

    if (TakeMenuKey(kRepeatEsc)) {
        if (p.PauseCursor < 10 && p.PauseState == 2) {
            p.PauseState = 3;
        } else if (p.PauseCursor > 20) {
            PlayGameSound(Res().soundCancel);
            p.PauseCursor = kCursorQuit;
        }
    }

    if (!LiveKeyHeld(kKeyEscape) && p.PauseState == 3) {
        PlayGameSound(Res().soundCancel);
        p.PauseState = 0;
        SetSoundHandleVolume(ScoreFile().musicVolume * 25, CurrentMusicHandle());
        SetSoundHandleFrequency(-1, CurrentMusicHandle());
    }
}

// Nothing moves; the field is drawn as it stands and the pause menu runs.
void PausedFrame() {
    DrawStageBackground();
    DrawLargeEnemies();
    DrawShip();
    RunStageFrame();
    UpdatePlayerShots();
    DrawItemsAndBullets();
    RunStageOverlays();
    DrawStatusPanel();
    if (Player().lives == 1 && WarningTimersShow()) DrawWarning(Player().deathTimer);
    RunPauseMenu();
}

void PlayingFrame() {
    PlayState& p = Play();
    PlayerState& pl = Player();

    // 1. A played-back replay replaces the keys.
    if (Shell().ReplayPlayback) ReadReplayFrame();
    // 2..4. The weapon check, the weapon key and the level key.
    CheckWeapon();
    if (PlayKeyHeld(kKeyV) && p.GameOverState == 0)
        CyclePlayerWeapon();
    else
        p.weaponKeyLatch = 0;
    RunLevelKey();
    // 5, 6. Sound flags, then the stage clock.
    ClearSoundFlags();
    if (NoDialogue() && p.GameOverState < 2) p.StageFrame += 1;
    // 7, 8. The field: large enemies under the ship, then the ship, the enemies, the stage, shots, hits.
    DrawStageBackground();
    if (!p.BetweenStagesFlag) {
        DrawLargeEnemies();
        if (NoDialogue() && p.GameOverState == 0) FirePlayerShots();
        DrawShip();
        if (p.GameOverState < 2) {
            MovePlayer();
            if (p.GameOverState < 2) RunEnemyBehaviours();
        }
        RunStageFrame();
        UpdatePlayerShots();
        if (p.GameOverState < 2) ResolveCollisions();
    }
    // 9, 10. Overlays, the panel (which sets the next frame's shot level), the story.
    RunStageOverlays();
    DrawStatusPanel();
    if (p.DialogueStep >= 1 && p.DialogueStep <= 9999) {
        if (pl.PlayerCharacter == 0)
            StoryDialoguePlayer1();
        else if (pl.PlayerCharacter == 1)
            StoryDialoguePlayer2();
    }
    // 11, 12. The frame's keys go to the replay being recorded.
    RecordFrame();
    Shell().ReplayByteA = 0;
    Shell().ReplayByteB = 0;
    // 13..15. Pause keys, the warning, the game-over menu.
    RunPauseKeys();
    bool endangered = pl.lives == 1 || (p.StakeActive == 1 && pl.money <= p.PhaseStake) ||
                      (pl.weaponStock[0] < 1 && pl.weaponStock[1] < 1 && pl.weaponStock[2] < 1 &&
                       pl.weaponStock[3] < 1);
    if (endangered && WarningTimersShow()) {
        if (pl.deathTimer == 238) PlayGameSound(Res().warningSound);
        DrawWarning(pl.deathTimer);
    }
    if (p.GameOverState == 2) RunGameOverMenu();
}

} // namespace

void PlaySceneFrame() {
    if (Play().PauseState >= 2)
        PausedFrame();
    else
        PlayingFrame();
}

void ReadReplayFrame() {
    // Past the end of the stream the run goes on without keys.
    uint8_t a = 0, b = 0;
    ReadReplayFrameBytes(&a, &b);
    uint8_t* keys = Shell().PlayKeyBuffer;
    for (int key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyZ, kKeyX, kKeyLeftShift, kKeyRightShift, kKeyV, kKeyC,
                    kKeyLeftCtrl, kKeyRightCtrl})
        keys[key] = 0;
    keys[kKeyUp] = a & 1;
    keys[kKeyDown] = (a >> 1) & 1;
    keys[kKeyLeft] = (a >> 2) & 1;
    keys[kKeyRight] = (a >> 3) & 1;
    keys[kKeyZ] = b & 1;
    keys[kKeyX] = (b >> 1) & 1;
    keys[kKeyLeftShift] = (b >> 2) & 1;
    keys[kKeyV] = (b >> 3) & 1;
    keys[kKeyC] = (b >> 4) & 1;
    keys[kKeyLeftCtrl] = (b >> 5) & 1;
}

void CyclePlayerWeapon() {
    PlayState& p = Play();
    PlayerState& pl = Player();
    p.ShotAnchorX = pl.x;
    p.ShotAnchorY = pl.y;
    p.ShotAnchorHold = 0;
    if (pl.PlayerCharacter == 1 && pl.weapon == 2) p.ShotAnchorX = 0;

    // One pass over the five weapons at most: a run in which no weapon it may take has stock keeps
    // the weapon it had instead of searching for ever.
    const int32_t start = pl.weapon;
    bool found = false;
    for (int step = 0; step < 5 && !found; ++step) {
        if (!p.weaponKeyLatch) {
            pl.weapon += 1;
            PlayGameSound(Res().soundWeaponKey);
        }
        bool lastLifeWeapon = pl.weapon == 4 && pl.lives < 2;
        if (!lastLifeWeapon && ((pl.weapon == 4 && p.practiceStage == 0) || pl.weapon >= 5 || pl.weapon < 0))
            pl.weapon = 0;
        found = pl.weaponStock[pl.weapon] > 0;
    }
    if (!found) pl.weapon = start;

    p.weaponKeyLatch = 1;
    for (auto& group : g_playerShots)
        for (PlayerShot& s : group) s.active = 0;
}
