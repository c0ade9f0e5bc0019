// The animated background of every menu screen: the demonstration bullet pattern of the shot blocks,
// restarted every 12001 frames, drawn faintly behind the menu items.
#include "game/play/gamemath.h"
#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

namespace {

constexpr int kMenuPattern = 100000;
constexpr int kCycleEnd = 12000;

} // namespace

void DrawMenuBackground() {
    PlayState& play = Play();
    play.StageFrame += 1;
    SetDrawBlend(rdv::kBlendAlpha, 30 - Trunc(10 * Sin(play.StageFrame * kGamePi / 240)));
    for (int i = 0; i < kShotBlocks; ++i) {
        ShotEmitter& emitter = Block(i).emitter;
        emitter.ShotPatternId = kMenuPattern;
        if (play.StageFrame == 1 + 2000 * i) {
            emitter.inUse = 1;
            emitter.frame = 0;
        }
        // Tested inside the loop, at block 0, so blocks 0..5 start once a cycle and no later block does.
        if (play.StageFrame > kCycleEnd) play.StageFrame = 0;
        if (!emitter.inUse) continue;
        RunShotPattern(i);
        emitter.frame += 1;
        for (BulletRecord& bullet : Block(i).bullets) {
            if (!bullet.reserved) continue;
            bullet.counter += 10;
            const int graph = bullet.kind >= 0 && bullet.kind < 192 ? Res().BulletGraphTable[bullet.kind] : -1;
            // Angles are kept in hundredths of a radian, as everywhere else bullets are drawn.
            DrawGraphRotated(bullet.x / 100, bullet.y / 100, 1.0, bullet.angle / 100.0, graph, 1, 0);
            if (bullet.x < -1000 || bullet.x > 65000 || bullet.y < -1000 || bullet.y > 49000) bullet.reserved = 0;
        }
    }
    DrawItemsAndBullets();
    SetDrawBlend(rdv::kBlendNone, 0);
}
