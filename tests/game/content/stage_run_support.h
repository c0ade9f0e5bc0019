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

// Checks every pass of play: slot 0 holds only a boss's types, no pool ran full, no block holds a
// stray in-use byte, the fade stays in range, the boss count stays within its stage's maximum and
// follows its protocol, and the stage clock runs forward within a stage (stage 7's final phase sets
// it back to 100000, after the stage boss's death sequence has moved it on; a stage started again,
// as by a playback after its recording, starts at or below 0). The first failure is reported.
class Invariants : public gh::Driver {
  public:
    void AfterPass(gh::Game& game) override {
        if (game.Scene() != kScenePlay || failed_) return;
        const PlayState& p = Play();
        const int type = Enemy(0).BehaviourType;
        const bool bossType = type == 0 || (type >= 1000 && type <= 1011) || (type >= 10001 && type <= 81210);
        if (Enemy(0).alive && !bossType) return Fail(game, "slot 0 runs behaviour " + std::to_string(type));
        const int shown = Shell().ShownHighScore;
        if (shown == 98700 || shown == 645000 || shown == 77777777)
            return Fail(game, "a pool ran full: " + std::to_string(shown));
        for (int b = 0; b < kShotBlocks; ++b)
            if (Block(b).emitter.inUse > 1) return Fail(game, "block " + std::to_string(b) + " holds a stray in-use byte");
        if (p.StageFade < -5 || p.StageFade > 252) return Fail(game, "fade " + std::to_string(p.StageFade));
        if (p.stage == lastStage_ && p.StageFrame < lastFrame_ && p.StageFrame != 100000 && p.StageFrame > 0)
            return Fail(game, "StageFrame went back from " + std::to_string(lastFrame_));
        lastStage_ = p.stage;
        lastFrame_ = p.StageFrame;
        const int count = p.BossPhaseCount;
        if (count < 0 || count > p.BossPhaseCountMax) return Fail(game, "boss count " + std::to_string(count));
        if (count != lastCount_) {
            // Down by one (a phase start or end), up while a boss arrives, 0 after the final step.
            const bool ok = count == lastCount_ - 1 || count > lastCount_ || count == 0;
            if (!ok) return Fail(game, "boss count " + std::to_string(lastCount_) + " -> " + std::to_string(count));
            lastCount_ = count;
        }
    }
    bool Failed() const { return failed_; }

  private:
    void Fail(gh::Game& game, const std::string& why) {
        failed_ = true;
        game.Fail(why + " (stage " + std::to_string(Play().stage) + ", StageFrame " +
                  std::to_string(Play().StageFrame) + ")");
    }
    int lastCount_ = 0, lastStage_ = -1, lastFrame_ = 0;
    bool failed_ = false;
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
