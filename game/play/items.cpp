// Items: drops by the enemies' drop codes and the special money items, and each frame's flight, fall,
// pickup with its value, the item chain and the bomb pieces.
#include "game/play/gamemath.h"
#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/shell/resources.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace {

// The money kind does not touch the item chain in PickUp, and in RunItem it falls to y 54000
// instead of 50000 before it is removed.
constexpr int kMoneyItem = 7;
constexpr int kItemFullMarker = 77777777;

// The first free record, or null with the full-table marker shown.
ItemRecord* TakeItem() {
    // A linear scan from the first record, where inUse 0 means free; a full table shows
    // kItemFullMarker and the drop is lost.
    for (ItemRecord& item : g_items)
        if (item.inUse == 0) return &item;
    Shell().ShownHighScore = kItemFullMarker;
    return nullptr;
}

// The mode sets the flight in RunItem: 1 homes on the player, 2 on the boss target slot. With vy
// 0, a money item that later falls starts at 1300.
void SpawnMoneyItem(int32_t x, int32_t y, int32_t mode) {
    ItemRecord* item = TakeItem();
    if (!item) return;
    item->inUse = 1;
    item->mode = mode;
    item->vy = 0;
    item->x = x;
    item->y = y;
    item->ItemKind = kMoneyItem;
}

// The shown value of the items that only count: (Ch x 5 + 45) x 2 / 10.
int32_t ChainShownValue(int32_t chain) { return Saturate((static_cast<int64_t>(chain) * 5 + 45) * 2 / 10); }

// The points of a point item (divisor 1000) or a cap item (divisor 2000) picked up at height y.
int32_t PointValue(int32_t y, int64_t divisor) {
    const PlayState& p = Play();
    int64_t base = p.ItemBaseValue;
    // Worked example: at y 20000, (200 - 150) x 3 = 150 per mille, so 15% of base is taken off; at
    // y 48400, 334 x 3 exceeds 1000 and base clamps to 0.
    if (y >= 15001) {
        // Lower on the screen a point item is worth less, down to nothing.
        base -= (static_cast<int64_t>(y / 100 - 150) * base * 3) / 1000;
        if (base < 0) base = 0;
    }
    // A chain of 0 multiplies by 9, and each link adds one more. Each 10 money earned adds 1% to
    // base. Example: base 100, chain 1, nothing earned gives 100 x 100 x 10 / 1000 = 100 before
    // the difficulty factor and the /10.
    const int64_t chain = static_cast<int64_t>(p.ItemChain) + 9;
    const int64_t value = SatMul(base * (p.MoneyEarned / 10 + 100), chain) / divisor;
    return Saturate(SatMul(value, p.DifficultyFactor) / 10);
}

void CollectBombPieces() {
    PlayState& p = Play();
    PlayerState& pl = Player();
    // Each 90 fragments become one bomb. At a seventh bomb the 90 are still spent, but bombs drop
    // back to 6 with no sound or notice.
    while (p.BombFragments >= 90) {
        p.BombFragments -= 90;
        pl.bombs += 1;
        if (pl.bombs < 7) {
            PlayGameSound(Res().soundBombUp);
            p.NoticeTimer[2] = 60;
        } else {
            pl.bombs = 6;
        }
    }
}

void PickUp(ItemRecord& item) {
    PlayState& p = Play();
    PlayerState& pl = Player();
    // If itemChainTimer has fallen below 1, the chain restarts, so this pickup makes it 1.
    if (item.ItemKind != kMoneyItem) {
        if (p.itemChainTimer < 1) p.ItemChain = 0;
        p.ItemChain = SatAdd(p.ItemChain, 1);
        p.itemChainTimer = 30;
    }
    // This leaves both 0 (free) and 1 (running), so RunItems skips the record and TakeItem will
    // not reuse it while inUse stays above 1.
    item.inUse += 10060;
    PlayGameSound(Res().soundItem);
    // This is read after the chain step: a chain of 3 shows (15 + 45) x 2 / 10 = 12.
    const int32_t shown = ChainShownValue(p.ItemChain);
    switch (item.ItemKind) {
    case 0:
        pl.score = SatAdd(pl.score, 1);
        pl.powerPoints = pl.powerPoints + 1 > pl.powerCap ? pl.powerCap : pl.powerPoints + 1;
        UpdatePowerLevel();
        item.shownValue = shown;
        break;
    case 1:
    case 4: {
        const bool point = item.ItemKind == 1;
        const bool high = item.y < 15001;
        const int32_t value = PointValue(item.y, point ? 1000 : 2000);
        // The value was already taken at the original height; only the kind changes, to 8 or 9.
        if (high) item.ItemKind = point ? 8 : 9;
        if (!point) p.BombFragments += 1;
        pl.score = SatAdd(pl.score, value);
        item.shownValue = value;
        break;
    }
    case 2:
    case 3:
    case 10:
        // Kind 2 gives 3 fragments, 3 gives 1, and 10 gives a whole bomb.
        p.BombFragments += item.ItemKind == 2 ? 3 : item.ItemKind == 3 ? 1 : 90;
        item.shownValue = shown;
        break;
    case 5:
        pl.lives = SatAdd(pl.lives, 1);
        PlayGameSound(Res().soundLifeUp);
        p.NoticeTimer[0] = 60;
        item.shownValue = shown;
        break;
    case kMoneyItem:
        pl.money = SatAdd(pl.money, 1);
        p.MoneyEarned = SatAdd(p.MoneyEarned, 1);
        PlayGameSound(Res().soundGetMoney);
        item.shownValue = 0;
        break;
    default:
        // Kinds no drop makes on purpose: collected without effect.
        item.shownValue = 0;
        break;
    }
    CollectBombPieces();
}

void RunItem(ItemRecord& item) {
    PlayState& p = Play();
    const PlayerState& pl = Player();
    // Once notFiringCounter passes 10, every item not bound for the boss switches to homing on the
    // player for good; nothing here sets the mode back.
    if (p.notFiringCounter > 10 && item.mode != 2) item.mode = 1;
    if (item.mode == 2) {
        const int slot = p.BossTargetSlot;
        const bool targetAlive = slot >= 0 && slot < kEnemySlots && Enemy(slot).alive;
        const EnemyRecord* target = targetAlive ? &Enemy(slot) : nullptr;
        const int64_t dx = static_cast<int64_t>(target ? target->x : 0) - item.x;
        const int64_t dy = static_cast<int64_t>(target ? target->y : 0) - item.y;
        // With the target gone, or within 1000 units of it, the item is removed with the boss
        // death sound and scores nothing.
        if (!target || dx * dx + dy * dy < 1000000) {
            item.inUse = 0;
            PlayGameSound(Res().BossDeathSound);
            return;
        }
        HomeToward(item.x, item.y, target->x, target->y);
    } else if (item.mode == 1) {
        HomeToward(item.x, item.y, pl.x, pl.y);
    } else {
        // A drop starts at -5500, so it rises first (-366 on the first frame) and gains 100 per
        // frame. When vy reaches exactly 0, it jumps to 1300; the cap is 4500.
        if (item.vy == 0) item.vy = 1300;
        if (item.vy < 4500) item.vy += 100;
        item.y += item.vy / 15;
    }
    DrawItem(item);
    // Removal is tested before pickup, so an item that leaves the field this frame cannot be
    // collected.
    if (item.y > (item.ItemKind == kMoneyItem ? 54000 : 50000)) {
        item.inUse = 0;
        return;
    }
    if (item.mode != 2 && TenthsDistanceSquared(item.x, item.y, pl.x, pl.y) < 57600) PickUp(item);
}

} // namespace

void DrawItem(const ItemRecord& item) {
    // Kinds outside 0..15 have no entry in ItemGraphTable and are not drawn.
    if (item.ItemKind < 0 || item.ItemKind >= 16) return;
    DrawGraphAt((item.x - 650) / 100, (item.y - 650) / 100, Res().ItemGraphTable[item.ItemKind], 1);
}

void DropItemAt(int32_t x, int32_t y, int32_t kind) {
    ItemRecord* item = TakeItem();
    if (!item) return;
    item->inUse = 1;
    item->mode = 0;
    item->vy = -5500;
    // Power (kind 0) turns into a cap item (kind 4) once power is full.
    item->x = x < 12000 ? 12000 : x > 52000 ? 52000 : x;
    item->y = y;
    item->ItemKind = kind == 0 && Player().powerPoints >= Player().powerCap ? 4 : kind;
}

void DropItemFromEnemy(int slot) {
    if (slot < 0 || slot >= kEnemySlots) return;
    const EnemyRecord& e = Enemy(slot);
    if (e.itemDrop < 0) return;
    DropItemAt(e.x, e.y, e.itemDrop);
}

void DropItemsByCode(int slot) {
    const EnemyRecord& e = Enemy(slot);
    const int32_t x = e.x, y = e.y, code = e.itemDrop;
    if (code < 0) return;
    if (code < 100) {
        DropItemAt(x, y, code);
        return;
    }
    // Codes 100..102: a few bomb pieces side by side (x offset, kind).
    static constexpr int32_t kRows[3][3][2] = {
        {{0, 2}, {2000, 3}, {-2000, 3}},
        {{1000, 2}, {-1000, 2}, {0, -1}},
        {{0, 2}, {2000, 2}, {-2000, 2}},
    };
    if (code <= 102) {
        // Entries with kind -1 are skipped, so code 101 drops two pieces.
        for (const auto& piece : kRows[code - 100])
            if (piece[1] >= 0) DropItemAt(x + piece[0], y, piece[1]);
        return;
    }
    if (code > 105) return;
    // Codes 103..105: eight around a centre piece: bomb pieces and a whole bomb, power and a whole
    // bomb, or points and an extra life.
    const int32_t ring = code == 103 ? 2 : code == 104 ? 0 : 1;
    const int32_t centre = code == 105 ? 5 : 10;
    static constexpr int32_t kRing[4][2] = {{1000, 0}, {3000, -2000}, {3000, -4000}, {1000, -6000}};
    // The offsets are mirrored left and right: eight ring items, then the centre item 3000 above.
    for (const auto& offset : kRing) {
        DropItemAt(x + offset[0], y + offset[1], ring);
        DropItemAt(x - offset[0], y + offset[1], ring);
    }
    DropItemAt(x, y - 3000, centre);
}

void SpawnSpecialItemMode1(int x) { SpawnMoneyItem(x, 300, 1); }
void SpawnSpecialItemMode2(int x) { SpawnMoneyItem(x, 20, 2); }

void RunItems() {
    // Only records with inUse exactly 1 are flown; picked records (above 1) are not.
    for (ItemRecord& item : g_items)
        if (item.inUse == 1) RunItem(item);
}
