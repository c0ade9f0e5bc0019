// The falling background of the menu screens: the shell runs it on block 0 and draws its bullets.
#include "game/content/boss_model.h"

void ShotPattern100000(int b, int k) {
    ShotBlock& block = Block(b);
    const int32_t f = block.emitter.frame;
    for (int i = 0; i < kBulletsPerBlock; ++i) {
        if (f != 10 * i) continue;
        BulletRecord& r = block.bullets[i];
        r.kind = 90;
        r.reserved = 1;
        r.glow = 0;
        // The bullet's own counter (the shell raises it by 10 a frame) spreads the columns.
        const int32_t column = WrapAdd(WrapAdd(Play().StageFrame, 24 * i), WrapMul(10, r.counter));
        r.x = Mod(column, 640) * 100;
        r.y = -1000;
        if (i == 0) r.angle = 31400 / (Mod(Player().score, 360) + 1);
        else r.angle = block.bullets[0].angle + (i + 20 * k) * 100;
    }
    for (BulletRecord& r : block.bullets) {
        const float a = static_cast<float>(r.angle) / 100.0f;
        r.x += Trunc(Cosf(a) * 50.0f);
        r.y += Trunc(Sinf(a) * 80.0f);
    }
}
