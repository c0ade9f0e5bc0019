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

// How a shot reaches an enemy: the beams test one axis only on alternate frames.
enum class Beam : uint8_t {
    kNone,
    kRisingThin,  // the first character's beam: on even frames a column above the ship, else a dot
    kColumn,      // the second character's vertical beam: a column on even frames, radius 40 on odd ones
    kRow,         // its cross beam: a row on even frames
};

struct ShotRule {
    Beam beam;
    bool stays; // a beam piece goes on through what it hits; every other shot stops with its spark
};

// Depends on the shot and the frame only, not on the enemy: worked out once a shot.
ShotRule RuleOf(int g, int k) {
    const PlayState& p = Play();
    const PlayerState& pl = Player();
    const bool lead = Shot(0, 0).active != 0;
    const bool leadPair = lead || Shot(0, 1).active;
    const bool beamPiece = g == 0 && (k == 0 || k == 1);
    const bool even = Mod(p.StageFrame, 2) == 0;
    ShotRule rule{Beam::kNone, false};
    if (pl.PlayerCharacter == 0) {
        if (pl.weapon == 1 && beamPiece && lead && NoDialogue()) rule.beam = Beam::kRisingThin;
        rule.stays = pl.weapon == 1 && beamPiece && leadPair;
    } else {
        const bool beams = (pl.weapon == 1 || pl.weapon == 4) && lead && NoDialogue();
        if (beams && beamPiece) rule.beam = Beam::kColumn;
        if (beams && pl.weapon == 4 && g == 0 && (k == 2 || k == 3) && even) rule.beam = Beam::kRow;
        if (pl.weapon == 1) rule.stays = beamPiece && leadPair;
        if (pl.weapon == 4) {
            bool anyLead = false;
            for (int i = 0; i < 4; ++i) anyLead = anyLead || Shot(0, i).active;
            rule.stays = g == 0 && k < 4 && anyLead;
        }
    }
    return rule;
}

// Whether the shot reaches the enemy: the distance in tenths of a pixel, cut toward zero, against the
// shot's radius plus a tenth of the enemy's hit size.
bool Reaches(const PlayerShot& s, const EnemyRecord& e, Beam beam, bool even) {
    int64_t rawX = static_cast<int64_t>(s.x) - e.x;
    int64_t rawY = static_cast<int64_t>(s.y) - e.y;
    int64_t radius = 60;
    switch (beam) {
    case Beam::kNone: break;
    case Beam::kRisingThin:
        if (even && e.y < Player().y) {
            rawY = 0;
            radius = 0;
        } else {
            radius = 4;
        }
        break;
    case Beam::kColumn:
        if (even) {
            rawX = 0;
            radius = 0;
        } else {
            radius = 40;
        }
        break;
    case Beam::kRow:
        rawY = 0;
        radius = 0;
        break;
    }
    radius += e.hitSize / 10;
    // Far off on one axis is out of reach whatever the other (a tenth cut toward zero loses under 1).
    const int64_t far = (radius + 1) * 10;
    if (rawX >= far || rawX <= -far || rawY >= far || rawY <= -far) return false;
    const int64_t dx = rawX / 10, dy = rawY / 10;
    return dx * dx + dy * dy < radius * radius;
}

// Extra damage of a hit, the shot's spark and the point for it.
void ApplyHit(PlayerShot& s, EnemyRecord& e, int g, int k, bool stays) {
    const PlayerState& pl = Player();
    e.hp -= 1;
    if (pl.PlayerCharacter == 0) {
        if ((pl.weapon == 0 || pl.weapon == 2) && g > 8) e.hp -= 1;
        if (pl.weapon == 4 && (g == 0 || g > 6)) e.hp -= 1;
    } else if (pl.weapon == 3) {
        const bool steady = pl.deathTimer == 0 || pl.deathTimer > 200;
        if (steady && k % 7 < 4) {
            if (s.counter < 120) e.hp -= 1;
            if (s.counter < 68) e.hp -= 1;
        }
        if (steady && s.counter < 6 && k % 5 == 2) e.hp -= 1;
    }
    if (!stays) s.hitTimer = 94;
    if (NoDialogue()) Player().score = SatAdd(Player().score, 1);
}

void KillEnemy(int slot) {
    EnemyRecord& e = Enemy(slot);
    Player().score = SatAdd(Player().score, 50);
    e.alive = 0;
    e.deathSeq = 1;
    DropItemsByCode(slot);
    const int32_t flag = Play().BossKillSoundFlag;
    if (flag == 0 || slot > 2)
        PlayGameSound(Res().EnemyDeathSound);
    else if (flag == 1)
        PlayGameSound(Res().BossDeathSound);
}

void ShotsAgainstEnemies() {
    const bool even = Mod(Play().StageFrame, 2) == 0;
    for (int g = 0; g < kPlayerShotGroups; ++g) {
        for (int k = 0; k < kPlayerShotsPerGroup; ++k) {
            PlayerShot& s = Shot(g, k);
            // Tested once before the pass, so a shot hits every enemy it overlaps in its frame.
            if (!s.active || s.hitTimer != 0) continue;
            const ShotRule rule = RuleOf(g, k);
            for (int i = 0; i < kEnemySlots; ++i) {
                EnemyRecord& e = Enemy(i);
                if (!e.alive || !e.hittable || !Reaches(s, e, rule.beam, even)) continue;
                ApplyHit(s, e, g, k, rule.stays);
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
    // A weapon without stock has none to lose. In play the run has ended by then; a run kept alive
    // by the seam below goes on, and its snapshots must hold stocks a run can have.
    if (pl.weapon >= 0 && pl.weapon <= 4 && pl.weaponStock[pl.weapon] > 0) pl.weaponStock[pl.weapon] -= 1;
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
    const int64_t r = BulletHitRadius(u.kind);
    // Beyond the graze distance on one axis nothing happens.
    const int64_t far = (r + 201) * 10;
    const int64_t rawX = static_cast<int64_t>(u.x) - pl.x, rawY = static_cast<int64_t>(u.y) - pl.y;
    if (rawX >= far || rawX <= -far || rawY >= far || rawY <= -far) return;
    const int64_t d2 = TenthsDistanceSquared(u.x, u.y, pl.x, pl.y);
    if (d2 < r * r) {
        if (u.kind < 190 && pl.deathTimer == 0) {
            p.PhaseBonusIntact = 0;
            p.PhaseBonusValue = 0;
            pl.deathTimer = 249;
            PlayGameSound(Res().soundPlayerDeath);
        } else if (u.kind == 190) {
            const int32_t points = p.GrazeCount / 40 + 30;
            pl.score = SatAdd(pl.score, points);
            p.BulletBonusValue = SatAdd(p.BulletBonusValue, points);
            u.reserved = 0;
            PlayOnceInFourFrames(p.hitSoundPlayed[1], Res().soundItem);
        }
    }
    if (d2 < (r + 200) * (r + 200) && u.grazable == 1 && u.kind != 190 && u.kind != 191) {
        p.GrazeCount = SatAdd(p.GrazeCount, 1);
        pl.score = SatAdd(pl.score, 200 + 2 * static_cast<int64_t>(p.MoneyEarned));
        u.grazable = 0;
        if (p.PhaseBonusIntact == 1) p.PhaseBonusValue = SatAdd(p.PhaseBonusValue, 400);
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
        const bool star = u.kind >= 150 && u.kind <= 189;
        if (!star) DrawBullet(u, true);
        if (!BulletInsideField(u)) u.reserved = 0;
        // The stars are drawn, and turn, only while they stay.
        if (star && u.reserved) DrawBullet(u, true);
        // A bullet released just now still meets the player in this frame.
        TouchPlayer(u);
    }
    if (!anyReserved && pl.bombTimer < -29) block.emitter.inUse = 0;
}

} // namespace

void DrawBullet(BulletRecord& u, bool spin) {
    const int* table = Res().BulletGraphTable;
    auto graph = [&](int32_t kind) { return kind >= 0 && kind < 192 ? table[kind] : -1; };
    // A kind without an image draws nothing (the stars still turn).
    if (graph(u.kind) < 0) {
        if (spin && u.kind >= 150 && u.kind <= 189 && !(u.counter < 6 && u.glow)) u.speed += 5;
        return;
    }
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
