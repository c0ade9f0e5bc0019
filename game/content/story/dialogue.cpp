// The story dialogue players of both characters: each frame they draw the portraits, the message
// window and the current step's words, run the step's events and advance on Z or Ctrl.
#include "game/content/story/dialogue.h"

#include <cstring>

#include "game/content/content.h"
#include "game/content/stage7/stage7.h"
#include "game/content/story/words.h"
#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace {

constexpr int kRightPortraitX = 400;
constexpr int kPortraitY = 83;
constexpr int kWindowX = 70, kWindowY = 350;
constexpr int kNameX = 75, kNameY = 360;
constexpr int kLineX = 70, kLineY[3] = {385, 410, 435};
constexpr int kMaxLine = 128;

// Blend parameters beyond 0..255 (the stage 3 portrait fade runs far below 0, the scene fade up to
// 404) are clamped here so that they never wrap into a visible value.
int BlendParam(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Portrait i (1..10) of the other party is slot i of the stage's table; the character's portrait i is
// slot i - 1 of the run's (eight or nine of them). Other indexes hide the portrait.
int LeftPortrait(int index) { return index >= 1 && index <= 10 ? Res().BossPortraitTable[index] : -1; }
int RightPortrait(int index) { return index >= 1 && index <= 9 ? Res().playerPortrait[index - 1] : -1; }

void DrawPortraits() {
    PlayState& p = Play();
    SetDrawBrightness(100, 100, 100);
    if (p.stage == 3 && p.Stage3Dim < 91) {
        SetDrawBlend(rdv::kBlendAlpha, BlendParam(4 * p.Stage3Dim + 15));
        p.Stage3Dim -= 1;
    }
    const int left = LeftPortrait(p.DialogueLeftPortrait);
    const int leftLevel = p.DialogueSpeaker == kOther ? 255 : 100;
    SetDrawBrightness(leftLevel, leftLevel, leftLevel);
    DrawGraphAt(p.BossPortraitX, p.BossPortraitY, left, 1);
    SetDrawBlend(rdv::kBlendNone, 0);
    const int right = RightPortrait(p.DialogueRightPortrait);
    const int rightLevel = p.DialogueSpeaker == kCharacter ? 255 : 100;
    SetDrawBrightness(rightLevel, rightLevel, rightLevel);
    DrawGraphAt(kRightPortraitX, kPortraitY, right, 1);
    SetDrawBrightness(255, 255, 255);
    DrawGraphAt(kWindowX, kWindowY, Res().MessageWindowGraph, 1);
}

// The name line and up to three lines of a step, separated by line feeds in the words.
void DrawWords(const char* key) {
    const char* text = StoryWords(key);
    char line[kMaxLine];
    for (int row = 0; row < 4 && *text; ++row) {
        const char* end = std::strchr(text, '\n');
        size_t n = end ? static_cast<size_t>(end - text) : std::strlen(text);
        if (n >= sizeof line) n = sizeof line - 1;
        std::memcpy(line, text, n);
        line[n] = '\0';
        const int x = row == 0 ? kNameX : kLineX;
        const int y = row == 0 ? kNameY : kLineY[row - 1];
        if (n > 0) DrawStringWithFontHandle(x, y, line, Res().colourWhite, Res().font20, 0, 0);
        if (!end) break;
        text = end + 1;
    }
}

void ReplaceGraph(int& slot, const char* path) {
    DeleteGraphHandle(slot, 0);
    slot = LoadGraphFromFile(path, 0);
}

void StartFinalPhase() {
    PlayState& p = Play();
    EnemyRecord& body = Enemy(0);
    p.BossPhaseTimer = 1500;
    p.BossPhaseTimerStart = 1500;
    body.hp = (p.Difficulty + 5) * 100;
    p.BossGaugeMax = body.hp;
    p.BossPhaseCount = 3;
    body.BehaviourType = 70014;
    body.age = 0;
    body.hitSize *= 3;
    body.deathSeq = 0;
    Enemy(2).x = -3; // the rotation counter of the final laser lines, kept in this field
    Enemy(2).y = -3;
    FinalPhaseLevel() = 0;
    p.StakeActive = 1;
    p.BossKillSoundFlag = 1;
    p.BossGaugeShown = 1;
    p.PhaseBonusIntact = 1;
    p.PhaseBonusValue = 360000;
    p.BossShotStream = 1;
    p.BossPlateFirst = 13;
    p.BossPlateBase = 13;
    p.BossPlateEnd = 14;
    p.wholeScreen = 1;
    p.BackgroundFade = 255;
    Shell().RequestedBgm = 16;
    p.DialogueStep = 30000;
    p.StageFrame = 100000;
}

// Runs one row's event. `entered` is true on the first frame a step runs, for the events that must
// not repeat while the step waits for a key.
void RunEvent(const DialogueRow& r, bool entered) {
    PlayState& p = Play();
    switch (r.event) {
    case DialogueEvent::kNone:
        break;
    case DialogueEvent::kSpawnBoss:
        Enemy(0).alive = 1;
        Enemy(0).hittable = 1;
        Enemy(0).age = 0;
        CreateEnemy(r.a, -1, r.b, 0, r.c, r.d);
        p.DialogueStep += 1;
        Enemy(0).hp = 100000;
        p.BossGaugeMax = 100000;
        break;
    case DialogueEvent::kPreBossEnd:
        p.DialogueStep = 10000;
        Shell().RequestedBgm = r.a;
        p.BossGaugeShown = 1;
        p.PhaseBonusIntact = 1;
        break;
    case DialogueEvent::kPostBossEnd:
        p.DialogueStep = 77777;
        p.StageFrame = 100000;
        break;
    case DialogueEvent::kStage6Parts:
        CreateEnemy(110, 1, 1011, 0, 50, 120);
        CreateEnemy(110, 2, 1011, 0, 590, 120);
        p.BossIndicatorFlags[1] = 1;
        p.BossIndicatorFlags[2] = 1;
        Enemy(1).hp = 100000;
        if (r.a) Enemy(2).hp = 100000;
        if (r.b) p.DialogueWait = r.b;
        p.DialogueStep += 1;
        break;
    case DialogueEvent::kPartsLeave:
        for (int slot = 1; slot <= 2; ++slot) {
            Enemy(slot).BehaviourType = 1009;
            Enemy(slot).age = 0;
        }
        break;
    case DialogueEvent::kStage6Branch:
        if (RunEndsAfterStage6()) p.DialogueStep = 200;
        break;
    case DialogueEvent::kSound5:
        PlaySoundHandle(Res().EnemyShotSoundTable[5], rdv::kPlayBack, 1);
        p.DialogueStep += 1;
        break;
    case DialogueEvent::kStage3Fade:
        p.Stage3Dim = 80;
        p.DialogueStep += 1;
        break;
    case DialogueEvent::kReloadPlayerPortrait5:
        if (entered) ReplaceGraph(Res().playerPortrait[4], "Data/img/char/Player1-5.png");
        break;
    case DialogueEvent::kStage7Warning:
        p.WarningFlag = 1;
        PlaySoundHandle(Res().warningSound, rdv::kPlayBack, 1);
        p.DialogueLeftPortrait = 7;
        p.BossPortraitX = -152;
        break;
    case DialogueEvent::kFadeUp: {
        // The flash climbs in steps of 4 and is read with >= so that it cannot step past its marks.
        const int before = p.DialogueFade;
        p.DialogueFade += 4;
        p.DialogueWait = 2000;
        if (before < 40 && p.DialogueFade >= 40) PlaySoundHandle(Res().BossDeathSound, rdv::kPlayBack, 1);
        if (p.DialogueFade >= 401) {
            p.DialogueFade = 300;
            p.DialogueStep += 1;
        }
        break;
    }
    case DialogueEvent::kReloadBossImages:
        if (entered)
            for (int f = 0; f < 3; ++f) ReplaceGraph(Res().EnemyGraphTable[20 * 4 + f], "Data/img/enemy/7boss2.png");
        break;
    case DialogueEvent::kFadeDown:
        p.DialogueLeftPortrait = 10;
        p.DialogueFade -= 3;
        if (p.DialogueFade <= 0) {
            p.DialogueWait = 0;
            p.DialogueStep += 1;
        }
        break;
    case DialogueEvent::kFinalPhase:
        StartFinalPhase();
        break;
    }
}

void RunStep(int character) {
    PlayState& p = Play();
    const int step = p.DialogueStep;
    const bool entered = step != p.dialogueStepSeen;
    p.dialogueStepSeen = step;
    // Each scene starts with nobody bright, no wait and no flash left from the one before.
    if (entered && (step == 1 || step == 100)) {
        p.DialogueSpeaker = kNeither;
        p.DialogueWait = 0;
        p.DialogueFade = 0;
    }
    const DialogueScene scene = GetDialogueScene(character, p.stage);
    for (int i = 0; i < scene.count; ++i) {
        const DialogueRow& r = scene.rows[i];
        if (r.step != step) continue;
        if (r.speaker >= 0) p.DialogueSpeaker = r.speaker;
        if (r.left >= 0) p.DialogueLeftPortrait = r.left;
        if (r.right >= 0) p.DialogueRightPortrait = r.right;
        if (r.text) DrawWords(r.text);
        RunEvent(r, entered);
    }
}

void Advance() {
    PlayState& p = Play();
    UpdatePlayKeyRepeat();
    const ShellState& s = Shell();
    const bool key = s.playRepeat[kPlayRepeatZ] == 30 || s.PlayKeyBuffer[rdv::kKeyLeftCtrl] ||
                     s.PlayKeyBuffer[rdv::kKeyRightCtrl];
    if (key && p.DialogueStep < 10000) {
        if (p.DialogueWait > 0)
            p.DialogueWait -= 1;
        else
            p.DialogueStep += 1;
    } else if (p.DialogueWait > 0) {
        p.DialogueWait -= 1;
    }
}

} // namespace

bool RunEndsAfterStage6() { return Play().ContinueUsed == 1 || Play().MoneyEarned < 300; }

void RunStoryDialogue(int character) {
    // Bombs and beams stop while people talk.
    Player().bombTimer = -1;
    Shot(0, 0).x = -10;
    Shot(0, 1).x = -10;
    DrawPortraits();
    RunStep(character);
    Advance();
    if (Play().DialogueFade > 0) {
        SetDrawBlend(rdv::kBlendAlpha, BlendParam(Play().DialogueFade));
        DrawBoxShape(0, 0, 640, 480, Res().colourWhite, 1);
        SetDrawBlend(rdv::kBlendNone, 0);
    }
}

int StoryDialoguePlayer1() {
    RunStoryDialogue(0);
    return 0;
}

int StoryDialoguePlayer2() {
    RunStoryDialogue(1);
    return 0;
}
