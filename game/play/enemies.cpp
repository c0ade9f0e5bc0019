// The enemy table: the enemy kinds, creating an enemy into a given or a free slot, the free-slot
// search, and emptying the table.
#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/shell/state.h"

namespace {

// How an enemy kind fills its record. Image kCodeImage takes the image from the item-drop code (1 and
// 2 give their own number, anything else 0); kDropImage takes the drop code itself.
constexpr int kCodeImage = -1;
constexpr int kDropImage = -2;

struct EnemyKind {
    int32_t kind;
    int32_t hp[4]; // by Difficulty 1..4
    int32_t hitSize;
    int32_t image;
    int32_t drawKind;
    bool hittable;
    int32_t startAge;
    int32_t gauge; // the boss gauge maximum the kind sets; 0 sets none
};

constexpr EnemyKind kKinds[] = {
    {0, {2, 2, 2, 2}, 1550, kCodeImage, 2, true, 0, 0},
    {1, {11, 12, 12, 12}, 3650, 11, 2, true, 0, 0},
    {2, {3, 3, 3, 3}, 1550, kCodeImage, 2, true, 0, 0},
    {3, {20, 20, 20, 20}, 1550, 11, 2, true, 0, 0},
    {4, {5, 5, 5, 5}, 1550, kCodeImage, 2, true, 0, 0},
    {5, {16, 20, 20, 20}, 3650, 11, 2, true, 0, 0},
    {6, {39, 49, 49, 49}, 1550, 21, 2, true, 0, 0},
    {7, {39, 49, 49, 49}, 1550, 22, 2, true, 0, 0},
    {8, {65, 75, 75, 75}, 3650, 3, 2, true, 0, 0},
    {9, {6, 7, 7, 7}, 1550, kCodeImage, 2, true, 0, 0},
    {10, {18, 18, 18, 18}, 2000, 4, 13, true, 0, 0},
    {11, {18, 18, 18, 18}, 2000, 21, 5, false, 0, 0},
    {12, {60, 70, 70, 70}, 3650, 3, 2, true, 0, 0},
    {13, {49, 49, 49, 49}, 1550, 22, 11, false, 0, 0},
    {14, {18, 18, 18, 18}, 2000, 21, 12, false, -30, 0},
    {15, {15, 15, 15, 15}, 2000, 4, 14, true, 0, 0},
    {16, {49, 49, 49, 49}, 1550, 22, 16, false, 0, 0},
    {20, {4, 6, 7, 8}, 1550, kCodeImage, 2, true, 0, 0},
    {21, {90, 90, 90, 90}, 3650, 3, 2, true, 0, 0},
    {22, {10, 12, 13, 14}, 1550, kCodeImage, 2, true, 0, 0},
    {23, {400, 400, 400, 400}, 3650, 3, 2, true, 0, 0},
    {24, {9, 12, 13, 14}, 1550, kCodeImage, 2, true, 0, 0},
    {25, {60, 85, 90, 95}, 3650, 3, 2, true, 0, 0},
    {26, {9, 12, 13, 13}, 1550, 21, 5, false, 0, 0},
    {27, {11, 14, 14, 14}, 1550, kDropImage, 2, true, 0, 0},
    {28, {80, 100, 100, 100}, 5000, 3, 2, true, 0, 0},
    {29, {6, 8, 9, 10}, 1550, kCodeImage, 2, true, 0, 0},
    {30, {24, 24, 24, 24}, 1550, 0, 2, true, 0, 0},
    {31, {20, 24, 28, 32}, 1550, 21, 5, false, 0, 0},
    {32, {110, 111, 112, 113}, 1550, 21, 12, false, 0, 0},
    {40, {50, 150, 200, 200}, 1550, 1, 12, true, 0, 0},
    {42, {120, 200, 240, 240}, 5000, 3, 2, true, 0, 0},
    {43, {6, 10, 12, 14}, 1550, 0, 2, true, 0, 0},
    {100, {50, 50, 50, 50}, 7550, 12, 1001, true, 0, 50},
    {101, {0, 0, 0, 0}, 2400, 20, 1000, true, 0, 2000},
    {102, {50, 50, 50, 50}, 7500, 12, 1, true, 0, 50},
    {104, {0, 0, 0, 0}, 7550, 12, 15, true, 0, 2000},
    {106, {0, 0, 0, 0}, 5000, 12, 1, true, 0, 2000},
    {108, {50, 50, 50, 50}, 7500, 13, 1, true, 0, 50},
    {110, {0, 0, 0, 0}, 5000, 4, 1, true, 0, 0},
    {112, {0, 0, 0, 0}, 5000, 12, 13, true, 0, 0},
    {122, {0, 0, 0, 0}, 7500, 20, 1000, true, 0, 2000},
    {220, {7, 8, 9, 9}, 1550, kCodeImage, 2, true, 0, 0},
};

const EnemyKind* FindKind(int kind) {
    for (const EnemyKind& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

bool IsBossKind(int kind) { return kind >= 100 && kind <= 200; }

// A record that takes a new enemy: alive and hittable, its age counted from 0, kept only inside the field.
void Enliven(int slot) {
    EnemyRecord& e = Enemy(slot);
    e.alive = 1;
    e.hittable = 1;
    e.age = 0;
    e.behaviourFlag = 0;
    Play().lastEnemySlot = slot;
}

bool SlotFree(const EnemyRecord& e) { return e.alive == 0 && e.deathSeq == 0; }

} // namespace

int FindFreeEnemySlot() {
    int found = -1;
    for (int i = Play().lastEnemySlot + 1; i < kEnemySlots && found < 0; ++i)
        if (i >= 1 && SlotFree(Enemy(i))) found = i;
    for (int i = 1; i < kEnemySlots && found < 0; ++i)
        if (SlotFree(Enemy(i))) found = i;
    if (found < 0) {
        Shell().ShownHighScore = 645000;
        return -1;
    }
    Enliven(found);
    Enemy(found).deathSeq = 0;
    return found;
}

void CreateEnemy(int kind, int slot, int behaviourType, int itemDrop, int xPixels, int yPixels) {
    if (slot < -1 || slot >= kEnemySlots) return;
    if (slot == -1 && !IsBossKind(kind)) {
        slot = FindFreeEnemySlot();
        if (slot < 0) return;
    } else if (slot == -1) {
        // A boss body takes slot 0; the script has set its flags before the call.
        slot = 0;
    } else {
        // The death and lock-on counters of a given slot are kept.
        Enliven(slot);
    }

    EnemyRecord& e = Enemy(slot);
    if (const EnemyKind* k = FindKind(kind)) {
        int d = Play().Difficulty;
        e.hp = k->hp[(d >= 1 && d <= 4) ? d - 1 : 0];
        e.hitSize = k->hitSize;
        if (k->image == kCodeImage)
            e.EnemyImageType = (itemDrop == 1 || itemDrop == 2) ? itemDrop : 0;
        else if (k->image == kDropImage)
            e.EnemyImageType = itemDrop;
        else
            e.EnemyImageType = k->image;
        e.drawKind = k->drawKind;
        if (!k->hittable) e.hittable = 0;
        if (k->startAge != 0) e.age = k->startAge;
        if (k->gauge != 0) Play().BossGaugeMax = k->gauge;
    }
    e.x = xPixels * 100;
    e.y = yPixels * 100;
    e.itemDrop = itemDrop;
    e.BehaviourType = behaviourType;
}

void ClearEnemies() {
    for (EnemyRecord& e : g_enemies) e.alive = 0;
}

void ResetGameObjects() {
    Play().StageFrame = 0;
    for (ItemRecord& item : g_items) item.inUse = 0;
    for (int i = 0; i < kEnemySlots; ++i) {
        EnemyRecord& e = Enemy(i);
        e.age = 0;
        e.EnemyImageType = 0;
        e.deathSeq = 0;
        e.alive = 0;
        ShotBlock& b = Block(i);
        b.emitter.ShotPatternId = 0;
        b.emitter.frame = 0;
        b.emitter.inUse = 0;
        for (BulletRecord& u : b.bullets) {
            u.kind = 0;
            u.counter = 0;
            u.glow = 0;
            u.protectedFlag = 0;
            u.reserved = 0;
        }
    }
}
