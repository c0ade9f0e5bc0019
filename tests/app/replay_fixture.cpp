// The stored replay of a whole story run and its per-frame hash list: reading, writing, comparing.
#include "tests/app/replay_fixture.h"

#include <cstdio>


#ifndef SV_TEST_SOURCE_DIR
#error "SV_TEST_SOURCE_DIR names the test folder in the source tree"
#endif

namespace e2e {

namespace {

// Reads and writes the hash list stored beside the fixture replay: a little-endian header (tag,
// version, frame count, stage count), 12 bytes for each stage's hardest second, the last full hash
// in 8 bytes, then 2 bytes per frame. Each frame's 64-bit hash is kept folded to 16 bits.
// WriteFixture builds the list from a recording and writes both files. ReadHashList checks the
// file's size against its counts before reading. CompareWithList turns playback stream positions
// into frame indices and compares the folded hashes.
constexpr uint32_t kVersion = 1;

// Appends v as four bytes, least significant first.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    bool ok = true;
    // Reads size bytes little-endian. A read past the end returns 0 and clears ok for good, so a
    // caller can check ok once after all reads.
    uint64_t Get(int size) {
        if (at + size_t(size) > bytes.size()) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < size; ++i) v |= uint64_t(bytes[at + size_t(i)]) << (8 * i);
        at += size_t(size);
        return v;
    }
};

} // namespace

// XORs the hash's four 16-bit quarters together.
uint16_t Fold(uint64_t hash) { return uint16_t(hash ^ (hash >> 16) ^ (hash >> 32) ^ (hash >> 48)); }

std::string FixturePath(const std::string& name) { return std::string(SV_TEST_SOURCE_DIR) + "/fixture/" + name; }

std::vector<uint8_t> ReadFixtureReplay() { return gh::ReadBytes(FixturePath("story_run.dat")); }

bool ReadHashList(HashList& out) {
    const std::vector<uint8_t> bytes = gh::ReadBytes(FixturePath("story_run.hashes"));
    Reader r{bytes};
    if (r.Get(4) != 0x48525653u /* "SVRH" */ || r.Get(4) != kVersion) return false;
    const uint64_t frames = r.Get(4), stages = r.Get(4);
    // The size must match the counts exactly. For example, 7 stages and 1000 frames need 16 + 84 +
    // 8 + 2000 = 2108 bytes.
    if (!r.ok || stages > 7 || bytes.size() != 16 + stages * 12 + 8 + frames * 2) return false;
    out.hardest.clear();
    for (uint64_t s = 0; s < stages; ++s) {
        HardSecond h;
        h.stage = int(r.Get(4));
        h.firstPosition = long(r.Get(4));
        h.bullets = long(r.Get(4));
        out.hardest.push_back(h);
    }
    out.lastHash = r.Get(8);
    out.frames.resize(frames);
    for (uint16_t& f : out.frames) f = uint16_t(r.Get(2));
    return r.ok;
}

bool WriteFixture(const std::vector<uint8_t>& replay, const RunRecorder& recording) {
    std::vector<uint8_t> out;
    Put32(out, 0x48525653u);
    Put32(out, kVersion);
    Put32(out, uint32_t(recording.hashes.size()));
    const std::vector<HardSecond> hardest = HardestSeconds(recording);
    Put32(out, uint32_t(hardest.size()));
    for (const HardSecond& h : hardest) {
        Put32(out, uint32_t(h.stage));
        Put32(out, uint32_t(h.firstPosition));
        Put32(out, uint32_t(h.bullets));
    }
    // Stored as two 32-bit halves, low half first, which ReadHashList reads back as one 8-byte
    // value.
    const uint64_t last = recording.hashes.empty() ? 0 : recording.hashes.rbegin()->second;
    Put32(out, uint32_t(last));
    Put32(out, uint32_t(last >> 32));
    // Positions start at 2 and step by 2, so frame index is position / 2 - 1. A gap returns false
    // before either file is written.
    long expected = 2;
    for (const auto& [position, hash] : recording.hashes) {
        if (position != expected) return false; // the list needs every frame, in order
        expected += 2;
        const uint16_t f = Fold(hash);
        out.push_back(uint8_t(f));
        out.push_back(uint8_t(f >> 8));
    }
    gh::WriteBytes(FixturePath("story_run.dat"), replay);
    gh::WriteBytes(FixturePath("story_run.hashes"), out);
    return true;
}

ListComparison CompareWithList(const HashList& list, const gh::HashRecorder& playback, long firstFrame) {
    ListComparison c;
    for (const auto& [position, hash] : playback.hashes) {
        // For example, position 2 is frame 0 and position 10 is frame 4. Frames before firstFrame
        // or past the list are neither counted nor compared.
        const long frame = position / 2 - 1;
        if (frame < firstFrame || frame >= long(list.frames.size())) continue;
        ++c.compared;
        // Only the first mismatch is kept, while compared counts every frame in range.
        if (c.firstDifference < 0 && Fold(hash) != list.frames[size_t(frame)]) c.firstDifference = frame;
    }
    return c;
}

gh::Options FixtureOptions(gh::RenderPath path, bool draw) {
    gh::Options o;
    o.path = path;
    o.keepPlayerAlive = true;
    o.draw = draw;
    return o;
}

void InstallFixture(gh::Game& game, const std::vector<uint8_t>& replay) {
    game.WriteFile(SlotFileName(kFixtureSlot), replay);
}

} // namespace e2e
