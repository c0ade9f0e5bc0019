// The whole game played with keys from the title: the menus, the pilot of a story run, the name
// entry, the save screen and the replay list.
#include "tests/app/e2e_player.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/play/shop.h"
#include "game/play/state.h"
#include "game/shell/screens.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace e2e {

using namespace rdv;

bool Press(gh::Game& game, int key, int times) {
    for (int i = 0; i < times; ++i) {
        // The key is read at the end of one pass; the scene acts on it in the next.
        game.Tap(key);
        if (game.Run(2) != 2) return false;
    }
    return true;
}

bool RunToScene(gh::Game& game, std::initializer_list<int> scenes, int maxPasses) {
    auto reached = [&] {
        for (int s : scenes)
            if (game.Scene() == s) return true;
        return false;
    };
    return reached() || game.RunUntil(reached, maxPasses);
}

bool StartStoryRun(gh::Game& game, int character, int difficulty) {
    if (!RunToScene(game, {0}, 10)) return false;
    // The title's cursor is where the last visit left it: up to the top item, story.
    Press(game, kKeyUp, Screens().TitleCursor);
    if (!Press(game, kKeyZ) || game.Scene() != 1) return false;
    if (Player().PlayerCharacter != character) Press(game, kKeyRight);
    const int target = difficulty - 1;
    while (Screens().DifficultyCursor != target)
        if (!Press(game, Screens().DifficultyCursor < target ? kKeyDown : kKeyUp)) return false;
    return Press(game, kKeyZ) && game.Scene() == 101 && Player().PlayerCharacter == character &&
           Play().Difficulty == difficulty;
}

bool TypeName(gh::Game& game, const std::vector<int>& cells) {
    auto moveTo = [&](int cell) {
        const int column = cell % 16, row = cell / 16;
        for (int guard = 0; guard < 40 && Shell().NameCursorColumn != column; ++guard)
            Press(game, Shell().NameCursorColumn < column ? kKeyRight : kKeyLeft);
        for (int guard = 0; guard < 20 && Shell().NameCursorRow != row; ++guard)
            Press(game, Shell().NameCursorRow < row ? kKeyDown : kKeyUp);
        return Shell().NameCursorColumn == column && Shell().NameCursorRow == row;
    };
    for (int cell : cells)
        if (!moveTo(cell) || !Press(game, kKeyZ)) return false;
    return moveTo(kGlyphEnd) && Press(game, kKeyZ);
}

bool ChooseSaveSlot(gh::Game& game, int slot) {
    const int row = slot % 10, page = slot / 10;
    for (int guard = 0; guard < 10 && Shell().ReplayListPage != page; ++guard) Press(game, kKeyRight);
    for (int guard = 0; guard < 20 && Shell().ReplayListRow != row; ++guard)
        Press(game, Shell().ReplayListRow < row ? kKeyDown : kKeyUp);
    if (Shell().ReplayListRow != row || Shell().ReplayListPage != page) return false;
    return Press(game, kKeyZ) && Screens().ReplayMenuMode == 1;
}

bool PlaySlotFromTitle(gh::Game& game, int slot, int stage) {
    if (!RunToScene(game, {0}, 10)) return false;
    while (Screens().TitleCursor != 2)
        if (!Press(game, Screens().TitleCursor < 2 ? kKeyDown : kKeyUp)) return false;
    // Scene 5 scans the slots and gives way to the list in the same pass.
    if (!Press(game, kKeyZ) || !RunToScene(game, {6}, 3)) return false;
    const int row = slot % 10, page = slot / 10;
    for (int guard = 0; guard < 10 && Shell().ReplayListPage != page; ++guard) Press(game, kKeyRight);
    for (int guard = 0; guard < 20 && Shell().ReplayListRow != row; ++guard)
        Press(game, Shell().ReplayListRow < row ? kKeyDown : kKeyUp);
    if (!Press(game, kKeyZ) || Screens().ReplayMenuMode != 1) return false;
    if (!Press(game, kKeyDown, stage - 1)) return false;
    return Press(game, kKeyZ) && game.Scene() == 101 && Shell().ReplayPlayback == 1;
}

void StoryPilot::BeforePass(gh::Game& game) {
    if (!on) return;
    const int scene = game.Scene();
    if (scene == 30 || scene == 31) {
        game.DriverKeys().insert(kKeyLeftCtrl);
        return;
    }
    if (scene != 101) return;
    const PlayState& p = Play();
    if (p.BetweenStagesFlag == 1 && p.stage < 7) {
        Shop(game);
        return;
    }
    Fly(game);
}

namespace {

// The field the ship is kept in (1/100 px), as the ship's move clamps it.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

struct Candidate {
    int dx, dy;
    bool focus;
};

} // namespace

void StoryPilot::Fly(gh::Game& game) {
    const PlayState& p = Play();
    const PlayerState& pl = Player();
    std::set<int>& keys = game.DriverKeys();
    const bool dialogue = p.DialogueStep >= 1 && p.DialogueStep <= 9999;
    if (dialogue) keys.insert(kKeyLeftCtrl);

    // Shoot, except for half a second in every five of the stage: the items fly to a ship that does not.
    if (dialogue || p.StageFrame % 300 < 270) keys.insert(kKeyZ);

    // The level staked on the boss's phases: as high as the money allows, raised outside a boss.
    if (!pressedLast_ && p.BossPhaseCount == 0 && pl.level < 5 && pl.level + 1 <= pl.money && !dialogue) {
        keys.insert(kKeyC);
        pressedLast_ = true;
    } else {
        pressedLast_ = false;
    }

    // Where the ship would like to be: under the boss while one is fought, else sweeping the field.
    int32_t targetX;
    const int target = p.BossTargetSlot >= 0 && p.BossTargetSlot < 3 ? p.BossTargetSlot : 0;
    if (p.BossPhaseCount > 1 && Enemy(target).alive) {
        targetX = Enemy(target).x;
    } else {
        if (pl.x <= 17000) goingRight_ = true;
        if (pl.x >= 47000) goingRight_ = false;
        targetX = goingRight_ ? 48500 : 15600;
    }
    const int32_t targetY = 40000;

    // The bullets near the ship, with the speed each had since the last frame.
    struct Near {
        int32_t x, y, vx, vy, r;
    };
    static Near near[kShotBlocks * kBulletsPerBlock];
    int count = 0;
    for (int b = 0; b < kShotBlocks; ++b) {
        const bool inUse = Block(b).emitter.inUse != 0;
        for (int i = 0; i < kBulletsPerBlock; ++i) {
            const BulletRecord& u = Bullet(b, i);
            Seen& s = seen_[b][i];
            const bool live = inUse && u.reserved && u.kind < 190 && BulletHitRadius(u.kind) > 0;
            if (live && std::abs(u.x - pl.x) < 15000 && std::abs(u.y - pl.y) < 15000) {
                int32_t vx = 0, vy = 0;
                if (s.valid && s.kind == u.kind && std::abs(u.x - s.x) < 2500 && std::abs(u.y - s.y) < 2500) {
                    vx = u.x - s.x;
                    vy = u.y - s.y;
                }
                near[count++] = {u.x, u.y, vx, vy, BulletHitRadius(u.kind)};
            }
            s = {u.x, u.y, u.kind, live};
        }
    }

    // Every move held for the next frames against the bullets' straight paths: the safest, then the
    // one that gets nearest to where the ship would like to be.
    constexpr int kHorizon = 14;
    Candidate best{0, 0, false};
    int64_t bestCost = INT64_MAX;
    int64_t bestSoonHits = 0;
    for (int focus = 0; focus < 2; ++focus)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int32_t speed = focus ? p.PlayerFocusSpeed : p.PlayerSpeed;
                int32_t sx = dx * speed, sy = dy * speed;
                if (dx != 0 && dy != 0) {
                    sx = sx * 100 / 141;
                    sy = sy * 100 / 141;
                }
                int64_t danger = 0, soonHits = 0;
                for (int t = 1; t <= kHorizon; ++t) {
                    const int32_t px = Clamp(pl.x + sx * t, 15600, 48500);
                    const int32_t py = Clamp(pl.y + sy * t, 4500, 44400);
                    for (int k = 0; k < count; ++k) {
                        const Near& n = near[k];
                        const int64_t r = n.r + 45;
                        if (TenthsDistanceSquared(n.x + n.vx * t, n.y + n.vy * t, px, py) < r * r) {
                            danger += int64_t(kHorizon + 1 - t) * (kHorizon + 1 - t);
                            if (t <= 2) ++soonHits;
                        }
                    }
                }
                const int32_t nx = Clamp(pl.x + sx, 15600, 48500), ny = Clamp(pl.y + sy, 4500, 44400);
                const int64_t cost = danger * 1000000 + std::abs(nx - targetX) + std::abs(ny - targetY) + focus * 50;
                if (cost < bestCost) {
                    bestCost = cost;
                    best = {dx, dy, focus != 0};
                    bestSoonHits = soonHits;
                }
            }
    if (best.dx < 0) keys.insert(kKeyLeft);
    if (best.dx > 0) keys.insert(kKeyRight);
    if (best.dy < 0) keys.insert(kKeyUp);
    if (best.dy > 0) keys.insert(kKeyDown);
    if (best.focus) keys.insert(kKeyLeftShift);
    // No way out: a bomb, while the ship can be hit and has one.
    if (bestSoonHits > 0 && pl.deathTimer == 0 && pl.bombTimer <= 0 && pl.bombs > 0 && pl.money > 1 && !dialogue) {
        keys.insert(kKeyX);
        ++bombs;
    }
}

void StoryPilot::Shop(gh::Game& game) {
    const PlayState& p = Play();
    const PlayerState& pl = Player();
    // The keys act once the shop has faded in, each on the frame of its press.
    if (p.StageFrame < 100123 || pressedLast_) {
        pressedLast_ = false;
        return;
    }
    // The cheapest upgrade that leaves the ten units that can never be spent, else the next stage.
    int target = 5;
    int32_t cheapest = kNotForSale;
    for (int r = 0; r < 4; ++r) {
        const int32_t price = UpgradePrice(pl.upgradeLevel[r]);
        if (price < cheapest && pl.money - price >= 10) {
            cheapest = price;
            target = r + 1;
        }
    }
    const int cursor = p.ShopCursor;
    int key = kKeyZ;
    if (cursor < target) key = kKeyDown;
    if (cursor > target) key = kKeyUp;
    if (key == kKeyZ) (target == 5 ? stagesLeft : purchases) += 1;
    game.DriverKeys().insert(key);
    pressedLast_ = true;
}

void RunRecorder::BeforePass(gh::Game& game) {
    if (on) gh::HashRecorder::BeforePass(game);
}

void RunRecorder::AfterPass(gh::Game& game) {
    if (!on) return;
    const size_t before = hashes.size();
    gh::HashRecorder::AfterPass(game);
    if (hashes.size() == before) return;
    const long position = hashes.rbegin()->first;
    // The frame that ends the run is not compared: after it a recording goes on to the ending and a
    // playback to the title, each clearing the play state its own way.
    if (game.Scene() != playScene) {
        hashes.erase(position);
        return;
    }
    stageAt[position] = Play().stage;
    bulletsAt[position] = LiveBullets();
}

std::vector<HardSecond> HardestSeconds(const RunRecorder& run) {
    std::map<int, HardSecond> best;
    std::map<std::pair<int, long>, long> sums; // (stage, second) -> bullets
    for (const auto& [position, bullets] : run.bulletsAt) {
        const auto stage = run.stageAt.find(position);
        if (stage == run.stageAt.end()) continue;
        sums[{stage->second, (position - 2) / 120}] += bullets;
    }
    for (const auto& [key, bullets] : sums) {
        HardSecond& b = best[key.first];
        if (b.stage == 0 || bullets > b.bullets) b = {key.first, key.second * 120 + 2, bullets};
    }
    std::vector<HardSecond> out;
    for (const auto& [stage, second] : best) out.push_back(second);
    return out;
}

std::vector<int> NameCells(const std::string& text) {
    std::vector<int> cells;
    for (char ch : text) {
        if (ch >= 'A' && ch <= 'Z') cells.push_back(ch - 'A');
        if (ch >= '0' && ch <= '9') cells.push_back(kGlyphDigit0 + (ch - '0'));
    }
    return cells;
}

void PlayStoryRun(gh::Game& game, int character, int difficulty, const std::vector<int>& name, int slot,
                  StoryRun& run) {
    run.character = character;
    run.difficulty = difficulty;
    game.Add(&run.pilot);
    game.Add(&run.recording);
    game.Add(&run.watchdog);
    run.pilot.on = run.recording.on = true;
    ASSERT_TRUE(StartStoryRun(game, character, difficulty)) << "the menus did not start a story run";

    // Seven stages at most, each well under 30 000 frames with the pilot.
    RunToScene(game, {30, 112, 0}, 300000);
    run.pilot.on = run.recording.on = false;
    run.lastStage = Play().stage;
    run.endingScene = game.Scene();
    run.score = Player().score;
    run.moneyEarned = Play().MoneyEarned;
    ASSERT_FALSE(game.Failed()) << game.Failure();
    ASSERT_EQ(game.Scene(), 30) << "the run ended in stage " << Play().stage << " without its ending";

    // The ending runs a line a frame with Ctrl held, then the run ends (scene 112).
    game.Hold(kKeyLeftCtrl);
    const bool ended = RunToScene(game, {112, 113, 114}, 20000);
    game.Release(kKeyLeftCtrl);
    game.Run(1);
    ASSERT_TRUE(ended) << "the ending did not hand over to the run's end";
    ASSERT_EQ(game.Scene(), 113) << "the run's score did not enter the ranking";
    run.rankingRow = Screens().NewEntryRow;

    ASSERT_TRUE(TypeName(game, name)) << "the name could not be typed";
    ASSERT_EQ(game.Scene(), 114) << "the name entry did not go on to the replay save";
    game.Run(1);
    ASSERT_TRUE(ChooseSaveSlot(game, slot)) << "slot " << slot << " could not be chosen";
    // The keyboard's cursor is still on the end cell: the name typed for the ranking is kept.
    ASSERT_TRUE(Press(game, kKeyZ));
    ASSERT_TRUE(RunToScene(game, {0}, 10)) << "the save did not return to the title";
    run.slotFile = game.ReadFile(SlotFileName(slot));
}

void PlayBackSlot(gh::Game& game, int slot, int stage, RunRecorder& playback, int maxPasses) {
    game.Add(&playback);
    playback.on = true;
    ASSERT_TRUE(PlaySlotFromTitle(game, slot, stage)) << "the replay list did not play slot " << slot;
    RunToScene(game, {0}, maxPasses);
    playback.on = false;
    ASSERT_FALSE(game.Failed()) << game.Failure();
    EXPECT_EQ(game.Scene(), 0) << "the playback did not end at the title";
}

Comparison Compare(const gh::HashRecorder& a, const gh::HashRecorder& b, long from) {
    Comparison c;
    for (const auto& [position, hash] : a.hashes) {
        if (position < from) continue;
        const auto it = b.hashes.find(position);
        if (it == b.hashes.end()) continue;
        ++c.common;
        if (c.firstDifference < 0 && it->second != hash) c.firstDifference = position;
    }
    return c;
}

std::string SlotFileName(int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "replay%02d.dat", slot + 1);
    return name;
}

int LiveBullets() {
    int n = 0;
    for (const ShotBlock& b : g_shotBlocks) {
        if (!b.emitter.inUse) continue;
        for (const BulletRecord& u : b.bullets) n += u.reserved != 0 && u.kind < 190;
    }
    return n;
}

} // namespace e2e
