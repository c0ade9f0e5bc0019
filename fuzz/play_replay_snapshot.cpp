// Fuzz target: a story replay whose stage-start snapshot (the values a playback from stage 2..7
// restores) comes from the input, played back from that stage as the replay list starts it. A
// snapshot the run start refuses ends the input; one it takes is played for two hundred frames in
// which the ship grazes a bullet, collects a cancelled one, picks an item up and kills an enemy every
// frame, so that every counter the snapshot holds grows. The counters never leave their ranges and
// the score never falls (a counter that overflowed or wrapped would).
#include "play_fuzz_common.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "game/play/objects.h"
#include "game/shell/replay.h"

namespace {

constexpr int kFrames = 200;

// The snapshot's fields, in the input's order: one little-endian int32 each.
constexpr int kSnapshotFields[] = {
    kHeaderScore, kHeaderLives, kHeaderExtends, kHeaderPowerPoints, kHeaderPowerCap, kHeaderBombs,
    kHeaderBombFragments, kHeaderGrazeCount, kHeaderMoney, kHeaderMoneyEarned, kHeaderWeapon,
};
constexpr size_t kSnapshotWords = std::size(kSnapshotFields) + 10; // and the upgrade and stock rows
constexpr size_t kPrefix = 2 + 4 * kSnapshotWords;

// The slot: a story run of the input's difficulty and character that reached stage 7, its snapshot
// of stage start - 1 from the input, the stream of that stage's frames after it.
std::vector<uint8_t> SlotFile(const uint8_t* data, size_t size, int start) {
    std::vector<uint8_t> h(kReplayHeaderSize, 0);
    SetHeaderWord(h.data(), kHeaderVersion, kReplayVersion);
    SetHeaderWord(h.data(), kHeaderDifficulty, 1 + (data[1] & 3));
    SetHeaderWord(h.data(), kHeaderCharacter, (data[1] >> 2) & 1);
    SetHeaderWord(h.data(), HeaderByStage(kHeaderScore, 0), 6);
    for (int k = 0; k <= 6; ++k) SetHeaderWord(h.data(), HeaderByStage(kHeaderLevel, k), 3);
    SetHeaderWord(h.data(), kHeaderContinueFlags, (data[1] >> 4) & 1 ? 0x7F : 0);
    const int s = start - 1;
    const uint8_t* word = data + 2;
    for (int field : kSnapshotFields) {
        SetHeaderWord(h.data(), HeaderByStage(field, s), HeaderWord(word, 0));
        word += 4;
    }
    for (int row : {kHeaderUpgrades, kHeaderWeaponStocks})
        for (int w = 0; w < 5; ++w, word += 4) SetHeaderWord(h.data(), HeaderRow(row, s, w), HeaderWord(word, 0));
    // The stage starts after the frame that left the shop, the stream's first.
    SetHeaderWord(h.data(), HeaderByStage(kHeaderStageStreamLength, s), 0);
    h.push_back(0);
    h.push_back(0);
    h.insert(h.end(), data + kPrefix, data + size);
    SetHeaderWord(h.data(), kHeaderStreamLength, static_cast<int32_t>(h.size()) - kReplayHeaderSize);
    return h;
}

// This frame's contacts around the ship, chosen by `pick`.
void Contacts(int frame, uint8_t pick) {
    const PlayerState& pl = Player();
    // A bullet passing 25 px to the side grazes; a cancelled one 6 px away is collected. Each is a new
    // bullet in the same record, so that the field stays light.
    BulletRecord& graze = Bullet(90, 0);
    graze = BulletRecord{};
    graze.kind = 10 + pick % 100;
    graze.x = pl.x + 2500;
    graze.y = pl.y;
    graze.reserved = 1;
    graze.grazable = 1;
    BulletRecord& collected = Bullet(91, 0);
    collected = BulletRecord{};
    collected.kind = 190;
    collected.x = pl.x - 600;
    collected.y = pl.y;
    collected.reserved = 1;
    for (int b : {90, 91}) {
        Block(b).emitter.inUse = 1;
        Block(b).emitter.ShotPatternId = -1;
    }
    // An item on the ship: power, points, cap, a life, money or bomb pieces.
    static constexpr int kKinds[] = {0, 1, 4, 5, 7, 7, 2, 10};
    DropItemAt(pl.x, pl.y, kKinds[pick % 8]);
    // An enemy of one hit point on a shot.
    if (pick & 0x80) return;
    EnemyRecord& e = Enemy(60);
    if (e.alive) return;
    e = EnemyRecord{};
    e.x = pl.x;
    e.y = pl.y - 10000;
    e.hp = 1;
    e.alive = 1;
    e.hittable = 1;
    e.hitSize = 1550;
    e.itemDrop = pick % 3;
    PlayerShot& shot = Shot(5, frame % 24);
    shot.x = e.x;
    shot.y = e.y;
    shot.active = 1;
    shot.hitTimer = 0;
}

void CheckCounters(int32_t scoreBefore) {
    const PlayerState& pl = Player();
    const PlayState& p = Play();
    CHECK_INVARIANT(pl.score >= scoreBefore);
    CHECK_INVARIANT(p.GrazeCount >= 0 && p.MoneyEarned >= 0 && pl.money >= 0);
    CHECK_INVARIANT(p.ItemChain >= 0 && p.BestItemChain >= 0 && p.BulletBonusValue >= 0);
    CHECK_INVARIANT(pl.lives <= 15);
    CHECK_INVARIANT(pl.extends >= 0 && pl.extends <= 9);
    CHECK_INVARIANT(pl.bombs >= 0 && pl.bombs <= 6);
    CHECK_INVARIANT(p.BombFragments >= 0 && p.BombFragments < 90);
    CHECK_INVARIANT(pl.weapon >= 0 && pl.weapon <= 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kPrefix) return 0;
    const int start = 2 + data[0] % 6;
    play_fuzz::EnterFolder();
    g_testKeepPlayerAlive = (data[1] >> 3) & 1;
    if (play_fuzz::StartPlayback(SlotFile(data, size, start), start)) {
        const size_t frames = size - kPrefix;
        for (int frame = 0; frame < kFrames && Shell().SceneNumber == 101; ++frame) {
            const int32_t score = Player().score;
            const PlayState& p = Play();
            if (p.PauseState < 2 && p.GameOverState == 0 && !p.BetweenStagesFlag)
                Contacts(frame, frames ? data[kPrefix + size_t(frame) % frames] : 0);
            PlaySceneFrame();
            CheckCounters(score);
        }
    }
    g_testKeepPlayerAlive = 0;
    play_fuzz::LeaveFolder();
    return 0;
}
