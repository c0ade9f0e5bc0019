// The bars (blades, lines, laser lines) and the boss drift shared by the stage 4 and 5 bosses.
#include "game/content/stage4/bullets.h"
#include "game/content/stage4/scripts.h"
#include "game/shell/resources.h"
#include "library/redivuv.h"

namespace content {

void FormBladeFollower(int block, int k, int32_t distance) {
    BulletRecord& leader = Bullet(block, k - k % kBladeSize);
    BulletRecord& b = Bullet(block, k);
    b.kind = kHitBulletKind;
    b.reserved = 1;
    b.grazable = static_cast<uint8_t>(k % 2);
    PlaceOnBar(b, k, leader.x, leader.y, leader.angle, distance);
}

void FormLineFollower(int block, int k, int32_t cx, int32_t cy) {
    const BulletRecord& leader = Bullet(block, k - k % 25);
    BulletRecord& b = Bullet(block, k);
    b.kind = kHitBulletKind;
    b.reserved = 1;
    b.angle = leader.angle;
    PlaceOnBar(b, k, cx, cy, leader.angle, 250 * (k % 25));
}

void LayLaserLine(int block, int last) {
    const BulletRecord& head = Bullet(block, 0);
    for (int k = 1; k <= last; ++k) PlaceOnBar(Bullet(block, k), k, head.x, head.y, head.angle, 300 * k);
}

int32_t AimToBlockPoint(int block, int32_t x, int32_t y, bool alwaysLower) {
    const ShotEmitter& em = Block(block).emitter;
    int32_t dy = WrapSub(em.aimY, y);
    if (alwaysLower || dy == 0) dy = WrapAdd(dy, 1);
    return AimAngle(dy, WrapSub(em.aimX, x));
}

void DriftInBox(int slot, int32_t period, const DriftBox& box, int32_t moving, int32_t speed) {
    EnemyRecord& e = Enemy(slot);
    if (At(e.age, period, 1)) PickAngleInsideBox(slot, box.xMin, box.xMax, box.yMin, box.yMax, box.radius);
    if (Mod(e.age, period) < moving) {
        double dir = Play().BossDriftAngle * kGamePi / 100.0;
        e.x = WrapAdd(e.x, Trunc(Sin(dir) * speed));
        e.y = WrapAdd(e.y, Trunc(Cos(dir) * speed));
    }
}

const FanDrop kSixItemFan[6] = {{0, 40, 7}, {10, 20, 7}, {-10, 20, 7}, {20, 0, 7}, {0, 0, 10}, {-20, 0, 7}};

const FanDrop kTwentyItemFan[20] = {
    {0, 80, 7},                                                                           //
    {10, 60, 7},   {-10, 60, 7},                                                          //
    {20, 40, 7},   {0, 40, 7},    {-20, 40, 7},                                           //
    {30, 20, 7},   {10, 20, 7},   {-10, 20, 7},  {-30, 20, 7},                            //
    {40, 0, 7},    {20, 0, 7},    {0, 0, 7},     {-20, 0, 7},   {-40, 0, 7},              //
    {40, -20, 7},  {20, -20, 7},  {0, -20, 7},   {-20, -20, 7}, {-40, -20, 7},
};


void PlayBossDeathSound() { PlaySoundHandle(Res().BossDeathSound, rdv::kPlayBack, 1); }

void DropFan(int slot, const FanDrop* drops, int count, int32_t finalDx, int32_t finalDy) {
    EnemyRecord& e = Enemy(slot);
    const int32_t x0 = e.x, y0 = e.y;
    for (int i = 0; i < count; ++i) {
        e.x = WrapAdd(x0, drops[i].dx * 100);
        e.y = WrapAdd(y0, drops[i].dy * 100);
        e.itemDrop = drops[i].code;
        DropItemFromEnemy(slot);
    }
    e.x = WrapAdd(x0, finalDx * 100);
    e.y = WrapAdd(y0, finalDy * 100);
}

} // namespace content
