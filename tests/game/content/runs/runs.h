// Drivers for playing stages 6 and 7 and the story through the game harness: starting a run, keeping
// the scripted player strong, walking the shop to the next stage, and the checks that hold over every
// frame of a run.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/game/content/stage_run_support.h"
#include "tests/game/harness/harness.h"

namespace runs {

// The longest a boss count stands still in these stages: the final phase's five levels of 1500
// frames at count 2, and the wait and arrival around a phase.
constexpr int kLongestBossCount = 5 * 1500 + 180 + 400;

// Starts a run from the title as the difficulty select (practice 0) or the practice select does.
inline void StartRun(gh::Game& game, int difficulty, int character, int practiceStage) {
    game.Run(3);
    gh::StartRecordedRun(difficulty, character, practiceStage);
}

// Plays like the harness's scripted player, but follows the boss: while a boss part or body is alive
// the ship keeps under it, so that phases end by hit points rather than by time.
inline void FollowBoss(gh::ScriptedPlayer& player) {
    player.extra = [](gh::Game&, std::set<int>& keys) {
        if (Play().BossPhaseCount < 1) return;
        int target = -1;
        for (int s : {Play().BossTargetSlot, 0, 1, 2})
            if (s >= 0 && s <= 2 && Enemy(s).alive && Enemy(s).hittable && Enemy(s).y > 0) {
                target = s;
                break;
            }
        if (target < 0) return;
        keys.erase(rdv::kKeyLeft);
        keys.erase(rdv::kKeyRight);
        const int dx = Enemy(target).x - Player().x;
        if (dx > 600) keys.insert(rdv::kKeyRight);
        if (dx < -600) keys.insert(rdv::kKeyLeft);
    };
}

// Keeps the scripted player at full power with every weapon at its top level, so that boss phases end
// by their hit points sooner than by their time (a death under the keep-alive seam still costs power),
// and MoneyEarned at 300 or more so that a story run goes on to stage 7. It acts only on the play
// state, the same way in a recording and in its playback.
class Sustain : public gh::Driver {
  public:
    bool keepMoneyEarned = true;
    void BeforePass(gh::Game& game) override {
        if (game.Scene() != 101) return;
        PlayerState& pl = Player();
        for (int32_t& level : pl.upgradeLevel) level = 10;
        pl.powerCap = 180;
        pl.powerPoints = 180;
        if (keepMoneyEarned && Play().MoneyEarned < 300) Play().MoneyEarned = 300;
    }
};

// Between stages: moves the shop's cursor to the next-stage row and takes it; after stage 7, Z on the
// final results. Taps (every other pass) so that each press acts once.
class ShopWalker : public gh::Driver {
  public:
    void BeforePass(gh::Game& game) override {
        if (game.Scene() != 101 || Play().BetweenStagesFlag != 1) return;
        std::set<int>& keys = game.DriverKeys();
        keys.erase(rdv::kKeyZ);
        if (++tick_ % 2) return;
        keys.insert(Play().stage == 7 || Play().ShopCursor == 5 ? rdv::kKeyZ : rdv::kKeyDown);
    }

  private:
    int tick_ = 0;
};


// A long run's options: the keep-alive seam on, nothing drawn.
inline gh::Options LongRun() {
    gh::Options o;
    o.keepPlayerAlive = true;
    o.draw = false;
    return o;
}

// The drivers that play a run, in their order: the player kept strong, the scripted player following
// the boss, the shop walked to the next stage, the watchdog and the run checks.
struct Playing {
    Sustain sustain;
    gh::ScriptedPlayer player;
    ShopWalker shop;
    gh::Watchdog watchdog;
    stage_run::Invariants invariants;
    Playing() {
        FollowBoss(player);
        watchdog.bossPhasePasses = kLongestBossCount;
    }
    std::vector<gh::Driver*> Drivers() { return {&sustain, &player, &shop, &watchdog, &invariants}; }
};

} // namespace runs
