// What the stage runs share: the practice start, the way through the between-stage shop, and the
// invariants checked on every pass of play.
#pragma once

#include <set>
#include <string>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/game/harness/harness.h"

namespace stage_run {

constexpr int kScenePlay = 101;

// Leaves the between-stage shop by its next-stage row: Down to row 5, then Z pressed anew.
inline void ThroughTheShop(gh::Game& game, std::set<int>& keys) {
    if (Play().BetweenStagesFlag != 1) return;
    keys.clear();
    if (Play().ShopCursor != 5) keys.insert(rdv::kKeyDown);
    else if (game.Passes() % 4 < 2) keys.insert(rdv::kKeyZ);
}

// Checks every pass of play: slot 0 holds only a boss, no pool ran full, the boss count follows its
// protocol, the fade stays in range.
class Invariants : public gh::Driver {
  public:
    void AfterPass(gh::Game& game) override {
        if (game.Scene() != kScenePlay) return;
        const int type = Enemy(0).BehaviourType;
        const bool bossType = type == 0 || (type >= 1000 && type <= 1011) || (type >= 10001 && type <= 80012);
        if (!bossType) game.Fail("slot 0 runs behaviour " + std::to_string(type));
        const int shown = Shell().ShownHighScore;
        if (shown == 98700 || shown == 645000 || shown == 77777777)
            game.Fail("a pool ran full: " + std::to_string(shown) + " at frame " + std::to_string(Play().StageFrame));
        for (int b = 0; b < kShotBlocks; ++b)
            if (Block(b).emitter.inUse > 1) game.Fail("block " + std::to_string(b) + " holds a stray in-use byte");
        if (Play().StageFade < -5 || Play().StageFade > 252) game.Fail("fade " + std::to_string(Play().StageFade));
        const int count = Play().BossPhaseCount;
        if (count < 0 || count > Play().BossPhaseCountMax) game.Fail("boss count " + std::to_string(count));
        if (count != lastCount_) {
            // Down by one (a phase start or end), up while a boss arrives, 0 after the final step.
            const bool ok = count == lastCount_ - 1 || count > lastCount_ || count == 0;
            if (!ok) game.Fail("boss count " + std::to_string(lastCount_) + " -> " + std::to_string(count));
            lastCount_ = count;
        }
    }

  private:
    int lastCount_ = 0;
};

// The practice select's start of a recorded run.
inline void StartPractice(int stage, int difficulty, int character) {
    Play().Difficulty = difficulty;
    Player().PlayerCharacter = character;
    Play().practiceStage = stage;
    Shell().ReplayPlayback = 0;
    StartGameSession();
    Shell().SceneNumber = kScenePlay;
}

} // namespace stage_run
