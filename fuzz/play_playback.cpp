// Fuzz target: a replay of any key stream is played back for up to a few thousand frames over a busy
// field, with the pause keys pressed by the same bytes; after every frame the pools' invariants hold
// and the score record is untouched (the pool-full markers reach the shown high score only).
#include "play_fuzz_common.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/play/objects.h"
#include "library/redivuv.h"

namespace {

using play_fuzz::Wrap;

// A crowded field: enemies enough to fill the table, bullets and drops enough to fill theirs.
void Crowd() {
    const int32_t sf = Play().StageFrame;
    if (Wrap(sf, 3) == 0)
        CreateEnemy(Wrap(sf, 2) ? 0 : 27, -1, Wrap(sf, 5) == 0 ? 67 : 103, Wrap(sf, 7) == 0 ? 103 : Wrap(sf, 11),
                    100 + Wrap(sf, 440), 20 + Wrap(sf, 300));
    for (int i = 1; i < kEnemySlots; i += 1 + Wrap(sf, 3)) {
        if (!Enemy(i).alive) continue;
        ShotBlock& b = Block(i);
        b.emitter.inUse = 1;
        b.emitter.ShotPatternId = -1;
        BulletRecord& u = b.bullets[Wrap(sf * 7 + i, kBulletsPerBlock)];
        u.reserved = 1;
        u.grazable = 1;
        u.kind = Wrap(sf + i, 192);
        u.x = Enemy(i).x;
        u.y = Enemy(i).y;
        u.protectedFlag = Wrap(sf + i, 13) == 0;
    }
    if (Wrap(sf, 50) == 0) DropItemAt(20000 + Wrap(sf, 20000), 10000, Wrap(sf, 12));
}

void CheckInvariants(const ScoreRecord& before) {
    const PlayerState& pl = Player();
    const PlayState& p = Play();
    CHECK_INVARIANT(pl.weapon >= 0 && pl.weapon <= 4);
    CHECK_INVARIANT(p.PlayerSpriteFrame >= 0 && p.PlayerSpriteFrame <= 5);
    CHECK_INVARIANT(p.lastEnemySlot >= 0 && p.lastEnemySlot < kEnemySlots);
    CHECK_INVARIANT(pl.extends >= 0 && pl.extends <= 9);
    CHECK_INVARIANT(p.BombFragments >= 0 && p.BombFragments < 90);
    CHECK_INVARIANT(pl.bombs >= 0 && pl.bombs <= 6);
    for (const EnemyRecord& e : g_enemies) CHECK_INVARIANT(e.deathSeq >= 0 && e.deathSeq <= 350);
    for (const ItemRecord& item : g_items) CHECK_INVARIANT(item.inUse == 0 || item.inUse == 1 || item.inUse >= 10000);
    for (const ShotBlock& b : g_shotBlocks) CHECK_INVARIANT(b.emitter.frame >= 0);
    // The pool-full markers go to the shown high score only; playback enters nothing in the rankings.
    const ScoreRecord& now = ScoreFile();
    CHECK_INVARIANT(std::memcmp(before.ranking, now.ranking, sizeof now.ranking) == 0);
    CHECK_INVARIANT(std::memcmp(before.bestMoneyEarned, now.bestMoneyEarned, sizeof now.bestMoneyEarned) == 0);
    for (size_t o = 0; o + 4 <= sizeof now; o += 4) {
        int32_t was, is;
        std::memcpy(&was, reinterpret_cast<const uint8_t*>(&before) + o, 4);
        std::memcpy(&is, reinterpret_cast<const uint8_t*>(&now) + o, 4);
        for (int32_t marker : {98700, 645000, 77777777}) CHECK_INVARIANT(is != marker || was == marker);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    play_fuzz::EnterFolder();
    // The first four bytes choose the run; the rest is the frame stream.
    std::vector<uint8_t> file(kReplayHeaderSize, 0);
    auto put = [&](int offset, int32_t v) { std::memcpy(&file[offset], &v, 4); };
    put(kHeaderVersion, kReplayVersion);
    put(kHeaderStreamLength, static_cast<int32_t>(size - 4));
    put(kHeaderDifficulty, 1 + data[0] % 4);
    put(kHeaderCharacter, data[1] % 2);
    put(kHeaderPracticeStage, data[2] % 8);
    for (int t = 1; t <= 7; ++t) put(HeaderByStage(kHeaderLevel, t - 1), data[3] % 6);
    file.insert(file.end(), data + 4, data + size);
    if (!play_fuzz::StartPlayback(file, 1)) abort(); // a header written here always passes
    Player().x = 32000;
    Player().y = 40000;
    Play().lastEnemySlot = 1;
    Player().powerLevel = 1;
    const ScoreRecord before = ScoreFile();

    const size_t frames = (size - 4) / 2 + 30 < 3000 ? (size - 4) / 2 + 30 : 3000;
    for (size_t i = 0; i < frames && Shell().SceneNumber == 101; ++i) {
        // The live keys come from the stream's bytes too: Esc, and the menu's arrows and Z.
        const uint8_t live = size > 4 ? data[4 + (i * 2) % (size - 4)] : 0;
        std::memset(Shell().LiveKeyBuffer, 0, 256);
        Shell().LiveKeyBuffer[rdv::kKeyEscape] = (live & 0xC0) == 0xC0;
        Shell().LiveKeyBuffer[rdv::kKeyDown] = (live & 0x30) == 0x30;
        Shell().LiveKeyBuffer[rdv::kKeyZ] = (live & 0x0C) == 0x0C && Play().PauseState >= 2;
        if (Play().PauseState < 2 && Play().GameOverState == 0) Crowd();
        PlaySceneFrame();
        CheckInvariants(before);
    }
    play_fuzz::LeaveFolder();
    return 0;
}
