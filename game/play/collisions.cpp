// The collision step: player shots against enemies, the player's death, every shot block in use with
// its bullets (bomb cancelling, drawing, leaving the field, hits, grazes), the lost stake, the items;
// the power level, and the still draw of items and bullets.
#include "game/play/gamemath.h"
#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/shell/resources.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace {

using namespace rdv;

// --- Player shots against enemies ---

// The hit radius of a shot on an enemy, in tenths of a pixel, before the enemy's own size: the beams
// test one axis only on alternate frames.
struct ShotReach {
    int64_t dx, dy;
    int64_t radius;
};

ShotReach Reach(const PlayerShot& s, const EnemyRecord& e, int g, int k) {
    const PlayState& p = Play();
    const PlayerState& pl = Player();
    ShotReach r{(static_cast<int64_t>(s.x) - e.x) / 10, (static_cast<int64_t>(s.y) - e.y) / 10, 60};
    const bool even = Mod(p.StageFrame, 2) == 0;
    const bool leadActive = Shot(0, 0).active != 0;
    if (pl.PlayerCharacter == 0 && pl.weapon == 1 && g == 0 && (k == 0 || k == 1) && leadActive && NoDialogue()) {
        if (even && e.y < pl.y) {
            r.dy = 0;
            r.radius = 0;
        } else {
            r.radius = 4;
        }
    }
    if (pl.PlayerCharacter == 1 && (pl.weapon == 1 || pl.weapon == 4) && leadActive && g == 0 && NoDialogue()) {
        if (k == 0 || k == 1) {
            if (even) {
                r.dx = 0;
                r.radius = 0;
            } else {
                r.radius = 40;
            }
        }
        if (pl.weapon == 4 && (k == 2 || k == 3) && even) {
            r.dy = 0;
            r.radius = 0;
        }
    }
    return r;
}

// Extra damage of a hit and whether the shot flies on (beam pieces) or stops with its spark.
void ApplyHit(PlayerShot& s, EnemyRecord& e, int g, int k) {
    const PlayerState& pl = Player();
    e.hp -= 1;
    bool stays = false;
    if (pl.PlayerCharacter == 0) {
        if ((pl.weapon == 0 || pl.weapon == 2) && g > 8) e.hp -= 1;
        if (pl.weapon == 4 && (g == 0 || g > 6)) e.hp -= 1;
        stays = pl.weapon == 1 && g == 0 && (k == 0 || k == 1) && (Shot(0, 0).active || Shot(0, 1).active);
    } else {
        const bool steady = pl.deathTimer == 0 || pl.deathTimer > 200;
        if (pl.weapon == 3) {
            if (steady && k % 7 < 4) {
                if (s.counter < 120) e.hp -= 1;
                if (s.counter < 68) e.hp -= 1;
            }
            if (steady && s.counter < 6 && k % 5 == 2) e.hp -= 1;
        }
        if (pl.weapon == 1)
            stays = g == 0 && (k == 0 || k == 1) && (Shot(0, 0).active || Shot(0, 1).active);
        if (pl.weapon == 4) {
            bool anyLead = false;
            for (int i = 0; i < 4; ++i) anyLead = anyLead || Shot(0, i).active;
            stays = g == 0 && k < 4 && anyLead;
        }
    }
    if (!stays) s.hitTimer = 94;
    if (NoDialogue()) Player().score += 1;
}

void KillEnemy(int slot) {
    EnemyRecord& e = Enemy(slot);
    Player().score += 50;
    e.alive = 0;
    e.deathSeq = 1;
    DropItemsByCode(slot);
    const int32_t flag = Play().BossKillSoundFlag;
    if (flag == 0 || slot > 2)
        PlayGameSound(Res().soundEnemyDeath);
    else if (flag == 1)
        PlayGameSound(Res().soundBossDeath);
}

void ShotsAgainstEnemies() {
    for (int g = 0; g < kPlayerShotGroups; ++g) {
        for (int k = 0; k < kPlayerShotsPerGroup; ++k) {
            PlayerShot& s = Shot(g, k);
            // Tested once before the pass, so a shot hits every enemy it overlaps in its frame.
            if (!s.active || s.hitTimer != 0) continue;
            for (int i = 0; i < kEnemySlots; ++i) {
                EnemyRecord& e = Enemy(i);
                if (!e.alive || !e.hittable) continue;
                ShotReach r = Reach(s, e, g, k);
                int64_t radius = r.radius + e.hitSize / 10;
                if (r.dx * r.dx + r.dy * r.dy >= radius * radius) continue;
                ApplyHit(s, e, g, k);
                if (e.hp < 1 && (Play().BossPhaseCount < 1 || i > 2)) KillEnemy(i);
            }
        }
    }
}

// --- The player's death ---

void DeathStep() {
    PlayState& p = Play();
    PlayerState& pl = Player();
    pl.powerPoints = pl.powerPoints - 10 < 0 ? 0 : pl.powerPoints - 10;
    if (pl.weapon >= 0 && pl.weapon <= 4) pl.weaponStock[pl.weapon] -= 1;
    // The keep-alive seam of scripted test runs: the death costs no life and never ends the run.
    const bool keepAlive = g_testKeepPlayerAlive != 0;
    if (!keepAlive) pl.lives -= 1;
    if (p.StakeActive) {
        pl.money = pl.money - p.PhaseStake < 0 ? 0 : pl.money - p.PhaseStake;
        p.MoneyEarned = p.MoneyEarned - p.PhaseStake < 0 ? 0 : p.MoneyEarned - p.PhaseStake;
        p.lostStakeCounter = p.PhaseStake * 20 - 19;
        if (pl.money < p.PhaseStake) p.PhaseStake = pl.money;
    }
    bool noStock = true;
    for (int32_t stock : pl.weaponStock) noStock = noStock && stock < 1;
    if (!keepAlive && (pl.lives < 1 || pl.money < 1 || noStock)) {
        if (!Shell().ReplayPlayback) {
            p.GameOverState = 2;
            p.GameOverCursor = 0;
            p.GameOverFade = 0;
        } else {
            // A played-back run ends where the recorded one reached its game-over menu.
            Shell().rankingPage = p.Difficulty - 1;
            ResetGameObjects();
            Shell().SceneNumber = 0;
        }
    }
    UpdatePowerLevel();
    pl.bombs = 2;
    p.BombFragments = 0;
}

// --- Bullets ---

void PlayOnceInFourFrames(int32_t& played, int handle) {
    if (played) return;
    played = 1;
    PlayGameSound(handle);
}

// Hit or collection, then the graze, of one bullet against the player.
void TouchPlayer(BulletRecord& u) {
    PlayState& p = Play();
    PlayerState& pl = Player();
    const int64_t d2 = TenthsDistanceSquared(u.x, u.y, pl.x, pl.y);
    const int64_t r = BulletHitRadius(u.kind);
    if (d2 < r * r) {
        if (u.kind < 190 && pl.deathTimer == 0) {
            p.PhaseBonusIntact = 0;
            p.PhaseBonusValue = 0;
            pl.deathTimer = 249;
            PlayGameSound(Res().soundPlayerDeath);
        } else if (u.kind == 190) {
            int32_t points = p.GrazeCount / 40 + 30;
            pl.score = WrapAdd(pl.score, points);
            p.BulletBonusValue = WrapAdd(p.BulletBonusValue, points);
            u.reserved = 0;
            PlayOnceInFourFrames(p.hitSoundPlayed[1], Res().soundItem);
        }
    }
    if (d2 < (r + 200) * (r + 200) && u.grazable == 1 && u.kind != 190 && u.kind != 191) {
        p.GrazeCount += 1;
        pl.score = WrapAdd(pl.score, 200 + 2 * p.MoneyEarned);
        u.grazable = 0;
        if (p.PhaseBonusIntact == 1) p.PhaseBonusValue += 400;
        PlayOnceInFourFrames(p.hitSoundPlayed[0], Res().soundGraze);
    }
}

void RunBlock(int b) {
    PlayerState& pl = Player();
    ShotBlock& block = Block(b);
    RunShotPattern(b);
    if (pl.bombTimer > 0) {
        for (BulletRecord& u : block.bullets)
            if (u.reserved && !u.protectedFlag) u.kind = 190;
        // Once per block in use: the player stays unhittable until 120 frames after the bomb.
        pl.deathTimer = pl.bombTimer + 120;
    }
    block.emitter.frame += 1;
    bool anyReserved = false;
    for (BulletRecord& u : block.bullets) {
        if (!u.reserved) continue;
        anyReserved = true;
        if (u.kind == 190) HomeToward(u.x, u.y, pl.x, pl.y);
        u.counter += 1;
        // A fresh hit clears the screen of every unprotected bullet.
        if (pl.deathTimer >= 201 && pl.deathTimer <= 249 && !u.protectedFlag) u.reserved = 0;
        DrawBullet(u, true);
        if (!BulletInsideField(u)) u.reserved = 0;
        // A bullet released just now still meets the player in this frame.
        TouchPlayer(u);
    }
    if (!anyReserved && pl.bombTimer < -29) block.emitter.inUse = 0;
}

} // namespace

int BulletHitRadius(int32_t kind) {
    static constexpr int kByShape[19] = {40, 60, 90, 140, 200, 40, 0, 40, 70, 50, 60, 0, 0, 0, 0, 35, 55, 85, 140};
    if (kind >= 0 && kind < 190) return kByShape[kind / 10];
    if (kind == 190 || kind == 191) return 120;
    return 0;
}

bool BulletInsideField(const BulletRecord& u) {
    const bool xInside = Play().wholeScreen ? (u.x > -1000 && u.x <= 65000) : (u.x >= 10000 && u.x <= 54000);
    return xInside && u.y > -4000 && u.y < 52001;
}

void DrawBullet(BulletRecord& u, bool spin) {
    const int* table = Res().BulletGraphTable;
    auto graph = [&](int32_t kind) { return kind >= 0 && kind < 192 ? table[kind] : -1; };
    const int x = u.x / 100, y = u.y / 100;
    const double angle = u.angle / 100.0;
    const bool glow = u.counter < 6 && u.glow;
    if (u.kind >= 150 && u.kind <= 189) {
        // The stars spin by their own turn, kept in the speed field.
        if (glow) {
            DrawGraphRotated(x, y, 3.0, angle, graph(u.kind % 10), 1, 0);
            DrawGraphRotated(x, y, 1.0, angle, graph(u.kind), 1, 0);
        } else {
            DrawGraphRotated(x, y, 1.0, u.speed / 100.0, graph(u.kind), 1, 0);
            if (spin) u.speed += 5;
        }
        return;
    }
    if (u.kind >= 0 && u.kind <= 9) {
        if (glow && u.kind != 8) {
            SetDrawBlend(kBlendAdd, 200);
            DrawGraphRotated(x, y, 3.0, angle, graph(u.kind), 1, 0);
            SetDrawBlend(kBlendNone, 0);
        }
    } else if (glow) {
        SetDrawBlend(kBlendAdd, 200);
        DrawGraphRotated(x, y, u.kind >= 10 && u.kind <= 19 ? 2.0 : 1.1, angle, graph(u.kind), 1, 0);
        SetDrawBlend(kBlendNone, 0);
    }
    DrawGraphRotated(x, y, 1.0, angle, graph(u.kind), 1, 0);
}

void ResolveCollisions() {
    PlayState& p = Play();
    ShotsAgainstEnemies();
    if (Player().deathTimer == 240) DeathStep();
    for (int b = 0; b < kShotBlocks; ++b)
        if (Block(b).emitter.inUse) RunBlock(b);
    if (p.lostStakeCounter > 0) {
        p.lostStakeCounter -= 1;
        if (p.lostStakeCounter % 20 == 0) SpawnSpecialItemMode2((p.lostStakeCounter + 376) * 100);
    }
    RunItems();
}

void UpdatePowerLevel() {
    PlayerState& pl = Player();
    const int32_t old = pl.powerLevel;
    if (pl.powerPoints < 180)
        pl.powerLevel = (pl.powerPoints < 0 ? 0 : pl.powerPoints) / 20 + 1;
    else if (pl.powerPoints == 180)
        pl.powerLevel = 10;
    if (pl.powerLevel >= 2 && pl.powerLevel > old) {
        PlayGameSound(Res().soundPowerUp);
        Play().NoticeTimer[1] = 60;
    }
}

void DrawItemsAndBullets() {
    for (const ItemRecord& item : g_items)
        if (item.inUse == 1) DrawItem(item);
    // Drawing only: the field test skips what has left, but releases nothing, so that a paused frame
    // changes no bullet.
    for (ShotBlock& block : g_shotBlocks) {
        if (!block.emitter.inUse) continue;
        for (BulletRecord& u : block.bullets)
            if (u.reserved && BulletInsideField(u)) DrawBullet(u, false);
    }
}
