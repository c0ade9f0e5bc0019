// The start of a stage: the per-stage play state back to its start values, the stage's pictures
// loaded, every object table cleared and the ship put at its start point.
#include <cstring>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"

namespace {

void (*const kStageLoaders[7])() = {LoadStage1Resources, LoadStage2Resources, LoadStage3Resources,
                                    LoadStage4Resources, LoadStage5Resources, LoadStage6Resources,
                                    LoadStage7Resources};

void ClearObjectTables() {
    for (auto& group : g_playerShots) {
        for (PlayerShot& shot : group) {
            std::memset(&shot, 0, sizeof shot);
            shot.target = kNoTarget;
        }
    }
    std::memset(g_items, 0, sizeof g_items);
    std::memset(g_enemies, 0, sizeof g_enemies);
    for (ShotBlock& block : g_shotBlocks) {
        std::memset(&block.emitter, 0, sizeof block.emitter);
        for (BulletRecord& bullet : block.bullets) {
            std::memset(&bullet, 0, sizeof bullet);
            // A bullet fired from here on glows through its first frames.
            bullet.glow = 1;
        }
    }
}

} // namespace

void StartStage() {
    PlayState& play = Play();
    PlayerState& player = Player();
    ResetStagePlayState();

    play.DialogueStep = 0;
    play.DialogueLeftPortrait = play.DialogueRightPortrait = -1;
    play.BackgroundFade = 100;
    play.DialogueFade = 0;

    if (player.powerPoints > player.powerCap) player.powerPoints = player.powerCap;
    player.powerLevel = player.powerPoints / 20 + 1;

    play.BossShotStream = 0;
    Screens().MusicPreviousTrack = 0;
    play.BossShotStream2 = play.BossShotStream3 = play.BossShotStream4 = play.BossShotStream5 = 0;
    play.StageScroll = 0.0;
    play.BossPhaseTimer = 0;
    player.bombTimer = 0;
    player.deathTimer = 0;

    if (play.stage >= 1 && play.stage <= 7) kStageLoaders[play.stage - 1]();
    // Stage 7 ends in a fade from the start value down.
    if (play.stage == 7) play.BackgroundFade = 255;

    // The stage-7 loader's no-continue flag is left as the loader set it.
    play.PhaseWaitTimer = 0;
    play.BonusDisplayTimer = 0;
    play.Stage3Dim = 255;
    play.wholeScreen = 0;
    play.lastEnemySlot = 1;
    play.StakeActive = 0;
    play.BossDriftAngle = 0;
    play.ItemChain = play.BestItemChain = 0;
    play.itemChainTimer = 0;
    play.levelKeyLocked = 0;
    play.BossTargetSlot = 0;
    player.x = 32000;
    player.y = 40000;

    ClearObjectTables();

    // No boss, warning or bonus of the stage before goes on into this one.
    play.WarningFlag = 0;
    play.BossGaugeShown = 0;
    play.BossKillSoundFlag = 0;
    play.PhaseBonusIntact = 0;
    play.DialogueWait = 0;
    // A key still held from before does not act until it has been held 30 frames more or pressed again.
    for (int32_t& counter : Shell().menuRepeat) counter = 29;
    for (int32_t& counter : Shell().playRepeat) counter = 29;
    play.PhaseRate = 1;
    play.PanelFade = 255;
    play.BossPlateY = 208;
    // The background's values: stage 3's dimming and the panels start full; the cross-fade value
    // starts at 100 (stage 6 runs it down and up), stage 7 holds it at 255 until its closing fade.
    play.Stage3Dim = 255;
    play.PanelFade = 255;
    play.BackgroundFade = play.stage == 7 ? 255 : 100;
}
