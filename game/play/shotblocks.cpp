// The shot-block table's operations: an ordinary enemy's shot start into its own block, a boss
// phase's start into a stream block, and the release of one bullet with its shot sound.
#include "game/play/shotblocks.h"

#include "game/play/play.h"
#include "game/shell/resources.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace {

// cosf and sinf of every angle in -kTurnTableReach..kTurnTableReach - 1 (1/100 rad), made at start-up.
constexpr int32_t kTurnTableReach = 16384;
struct TurnTable {
    TurnTable() {
        for (int32_t a = -kTurnTableReach; a < kTurnTableReach; ++a) {
            const float radians = static_cast<float>(a) / 100.0f;
            cosines[a + kTurnTableReach] = Cosf(radians);
            sines[a + kTurnTableReach] = Sinf(radians);
        }
    }
    float cosines[2 * kTurnTableReach];
    float sines[2 * kTurnTableReach];
};
const TurnTable kTurnTable;

bool InTurnTable(int32_t angle) { return angle >= -kTurnTableReach && angle < kTurnTableReach; }

} // namespace

float BulletCos(int32_t angle) {
    if (InTurnTable(angle)) return kTurnTable.cosines[angle + kTurnTableReach];
    return Cosf(static_cast<float>(angle) / 100.0f);
}
float BulletSin(int32_t angle) {
    if (InTurnTable(angle)) return kTurnTable.sines[angle + kTurnTableReach];
    return Sinf(static_cast<float>(angle) / 100.0f);
}

void StartEnemyShot(int slot, int patternId, int bulletKind) {
    // A block number outside the table would write past it; such a start is lost.
    if (!ValidBlock(slot)) return;
    ShotBlock& block = Block(slot);
    // Re-armed even while running: the bullets already out keep flying under the new pattern.
    ShotEmitter& em = block.emitter;
    em.ShotPatternId = patternId;
    em.frame = 0;
    em.originX = Enemy(slot).x;
    em.originY = Enemy(slot).y;
    em.aimX = Player().x;
    em.aimY = Player().y;
    em.inUse = 1;
    for (BulletRecord& b : block.bullets) {
        b.protectedFlag = 0; // every record scanned loses its protection, reserved or not
        if (b.reserved == 0) {
            // Waits just off the top-left corner until the pattern fires it.
            b.kind = bulletKind;
            b.counter = 0;
            b.x = -100;
            b.y = -100;
            b.reserved = 1;
            return;
        }
    }
    Shell().ShownHighScore = kBulletPoolFullMarker;
}

void StartBossShot(int block, int originSlot, int bulletKind, int patternId) {
    // A running block keeps its pattern; the caller moves its stream on all the same. A block or
    // origin outside the tables is lost the same way (streams can step past their wrap values).
    if (!ValidBlock(block) || originSlot < 0 || originSlot >= kEnemySlots) return;
    ShotBlock& b = Block(block);
    if (b.emitter.inUse) return;
    for (BulletRecord& r : b.bullets) {
        // Angle, speed, glow and grazable keep what they held.
        r.kind = bulletKind;
        r.counter = 0;
        r.x = 0;
        r.y = 0;
        r.reserved = 0;
        r.protectedFlag = 0;
    }
    ShotEmitter& em = b.emitter;
    em.originX = Enemy(originSlot).x;
    em.originY = Enemy(originSlot).y;
    em.aimX = Player().x;
    em.aimY = Player().y;
    em.frame = 0;
    em.inUse = 1;
    em.ShotPatternId = patternId;
}

void FireEnemyBullet(int soundIndex, int slot, int bulletIndex) {
    if (slot != -1 && ValidBlock(slot) && bulletIndex >= 0 && bulletIndex < kBulletsPerBlock) {
        ShotBlock& block = Block(slot);
        BulletRecord& b = block.bullets[bulletIndex];
        b.reserved = 1;
        b.grazable = 1;
        b.x = block.emitter.originX;
        b.y = block.emitter.originY;
    }
    if (soundIndex < 0 || soundIndex >= kEnemyShotSounds) return;
    // However many bullets fire, the sound restarts once until the play frame clears its flag.
    int32_t& played = Play().enemyShotSoundPlayed[soundIndex];
    if (played != 0) return;
    const int handle = Res().EnemyShotSoundTable[soundIndex];
    StopSoundHandle(handle);
    PlaySoundHandle(handle, rdv::kPlayBack, 1);
    played += 1;
}
