// The bars (blades, lines, laser lines), the boss drift and the part fans shared by the stage 4 and 5
// bosses.
#include "game/content/stage4/bullets.h"

namespace content {

// The leader is the first bullet of k's group of kBladeSize; odd k are grazable, even ones not.
void FormBladeFollower(int block, int k, int32_t distance) {
    BulletRecord& leader = Bullet(block, k - k % kBladeSize);
    BulletRecord& b = Bullet(block, k);
    b.kind = kHitBulletKind;
    b.reserved = 1;
    b.grazable = static_cast<uint8_t>(k % 2);
    PlaceOnBar(b, k, leader.x, leader.y, leader.angle, distance);
}

// Groups of 25 share their leader's angle but lie on a bar through (cx, cy): k 53 follows bullet
// 50 at distance 750.
void FormLineFollower(int block, int k, int32_t cx, int32_t cy) {
    const BulletRecord& leader = Bullet(block, k - k % 25);
    BulletRecord& b = Bullet(block, k);
    b.kind = kHitBulletKind;
    b.reserved = 1;
    b.angle = leader.angle;
    PlaceOnBar(b, k, cx, cy, leader.angle, 250 * (k % 25));
}

// Bullet 0, the head, is left as it is; bullet k sits 300k along its angle.
void LayLaserLine(int block, int last) {
    const BulletRecord& head = Bullet(block, 0);
    for (int k = 1; k <= last; ++k) PlaceOnBar(Bullet(block, k), k, head.x, head.y, head.angle, 300 * k);
}

int32_t AimToBlockPoint(int block, int32_t x, int32_t y, bool alwaysLower) {
    const ShotEmitter& em = Block(block).emitter;
    int32_t dy = WrapSub(em.aimY, y);
    // A zero dy becomes 1: aimY 24000 and y 24000 give dy 1.
    if (alwaysLower || dy == 0) dy = WrapAdd(dy, 1);
    return AimAngle(dy, WrapSub(em.aimX, x));
}

// A new angle is picked on each period's first frame; movement runs only in its first moving
// frames.
void DriftInBox(int slot, int32_t period, const DriftBox& box, int32_t moving, int32_t speed) {
    EnemyRecord& e = Enemy(slot);
    if (Every(e.age, period, 1)) PickAngleInsideBox(slot, box.xMin, box.xMax, box.yMin, box.yMax, box.radius);
    if (Mod(e.age, period) < moving) {
        double dir = Play().BossDriftAngle * kGamePi / 100.0;
        e.x = WrapAdd(e.x, Trunc(Sin(dir) * speed));
        e.y = WrapAdd(e.y, Trunc(Cos(dir) * speed));
    }
}

// Each drop is placed from the saved start, then the enemy ends at start plus (endX, endY).
void DropFan(int slot, const Drop* fan, int count, int32_t endX, int32_t endY) {
    EnemyRecord& e = Enemy(slot);
    const int32_t x0 = e.x, y0 = e.y;
    for (int i = 0; i < count; ++i) {
        e.x = WrapAdd(x0, fan[i].dx);
        e.y = WrapAdd(y0, fan[i].dy);
        e.itemDrop = fan[i].code;
        DropItemFromEnemy(slot);
    }
    e.x = WrapAdd(x0, endX);
    e.y = WrapAdd(y0, endY);
}

} // namespace content
