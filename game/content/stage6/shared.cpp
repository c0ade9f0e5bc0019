// The helpers shared by the bosses of stages 6 and 7.
#include "game/content/stage6/shared.h"

#include "game/play/play.h"

void ReleaseRun(int block, int first, int count, int sound) {
    for (int i = first; i < first + count; ++i) FireEnemyBullet(sound, block, i);
}

void LayBar(int block, int leader, int size) {
    BulletRecord& head = Bullet(block, leader);
    head.grazable = 0;
    // Sides follow the parity of k, the absolute index, not of j, so with an even leader the first
    // follower (odd k) goes behind it.
    for (int j = 1; j < size; ++j) {
        const int k = leader + j;
        BulletRecord& b = Bullet(block, k);
        b.kind = 8;
        b.reserved = 1;
        b.angle = head.angle;
        // 250 per step: j = 3 gives 750, i.e. 7.5 px.
        const float d = static_cast<float>(250 * j);
        const int32_t dx = AlongX(head.angle, d), dy = AlongY(head.angle, d);
        if (k % 2 == 0) {
            b.x = head.x + dx;
            b.y = head.y + dy;
            b.grazable = 0;
        } else {
            b.x = head.x - dx;
            b.y = head.y - dy;
            b.grazable = 1;
        }
    }
}

// StageFrame 1 gives 325932 / 4 = 81483, then 81483 / 720 = 113.
int32_t Stage6BaseAngle() { return Div(Div(WrapMul(325932, Play().StageFrame), 4), 720); }

void DropFan(int slot, const Drop* fan, int count) {
    EnemyRecord& e = Enemy(slot);
    // Offsets apply to this saved spot rather than to the previous item's point, and the slot is
    // put back here afterwards.
    const int32_t x = e.x, y = e.y;
    for (int i = 0; i < count; ++i) {
        e.x = x + fan[i].dx;
        e.y = y + fan[i].dy;
        e.itemDrop = fan[i].code;
        DropItemFromEnemy(slot);
    }
    e.x = x;
    e.y = y;
}
