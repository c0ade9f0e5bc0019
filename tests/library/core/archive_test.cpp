// Data archives: key building and scrambling, the LZ decoder on hand-made vectors and damaged
// input, name folding, opening and refusing small archives, and directory walks.
#include "library/core/archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "library/core/threadedfile.h"

namespace {

// Fills a buffer of kArchiveKeySize bytes with what BuildArchiveKey derives from s, so that keys
// compare as vectors.
std::vector<uint8_t> Key(const char* s) {
    std::vector<uint8_t> k(kArchiveKeySize);
    BuildArchiveKey(s, k.data());
    return k;
}

TEST(ArchiveKey, BuildsFromKeyString) {
    // "Wild7Ferns" repeated to 57 69 6C 64 37 46 65 72 6E 73 57 69, then transformed byte by byte.
    EXPECT_EQ(Key("Wild7Ferns"),
              (std::vector<uint8_t>{0xA8, 0x96, 0xE6, 0xB9, 0xC8, 0xEA, 0x9A, 0xB1, 0x73, 0x0C, 0xA3, 0xA5}));
    EXPECT_EQ(Key("abcde"), Key("abcdeabcdeab"));   // a short string repeats
    EXPECT_EQ(Key("abcdeabcdeabXYZ"), Key("abcde")); // only the first 12 bytes count
    EXPECT_NE(Key("abcdf"), Key("abcde"));
    EXPECT_EQ(Key(nullptr), Key(""));                // empty means the default source
    // The default source goes through the transform: "not" of its first byte.
    EXPECT_EQ(Key(nullptr)[0], static_cast<uint8_t>(~kArchiveDefaultKeySource[0]));
}

// Checks ApplyArchiveKey against the plain rule that byte j at stream position p is XORed with
// key[(p + j) % 12], for every length from 0 to 40 and for starts inside and across a period.
TEST(ArchiveKey, ApplyEqualsByteRuleAtAnyPhase) {
    const std::vector<uint8_t> key = Key("Wild7Ferns");
    std::vector<uint8_t> data(64);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 5);
    // 11, 12 and 13 sit around a period boundary, and 1000003 (remainder 7 after dividing by 12)
    // checks that a far position keeps its phase.
    for (uint64_t position : {0ull, 1ull, 5ull, 11ull, 12ull, 13ull, 1000003ull}) {
        for (size_t length = 0; length <= 40; ++length) {
            std::vector<uint8_t> fast(data.begin(), data.begin() + length);
            ApplyArchiveKey(length, fast.data(), position, key.data());
            for (size_t j = 0; j < length; ++j)
                ASSERT_EQ(fast[j], data[j] ^ key[(position + j) % 12]) << position << " " << length;
            // A second pass at the same position must give back the input, since XOR with the same
            // key byte undoes itself.
            ApplyArchiveKey(length, fast.data(), position, key.data());
            ASSERT_TRUE(std::equal(fast.begin(), fast.end(), data.begin()));
        }
    }
}

// Bytes 0 to 3 hold the full unpacked size, 4 to 7 the total packed size including this 9-byte
// header, byte 8 the key byte, then the tokens. With 5 tokens the size field is 14; sizeAdjust
// makes it lie for the damaged-header rows. Both sizes are copied in host byte order.
std::vector<uint8_t> Packed(uint32_t full, uint8_t key, const std::vector<uint8_t>& tokens, int sizeAdjust = 0) {
    std::vector<uint8_t> p(9);
    uint32_t size = static_cast<uint32_t>(9 + tokens.size() + sizeAdjust);
    std::memcpy(p.data(), &full, 4);
    std::memcpy(p.data() + 4, &size, 4);
    p[8] = key;
    p.insert(p.end(), tokens.begin(), tokens.end());
    return p;
}

// The decoder runs twice: first with no destination to learn the full size, then into a buffer of
// exactly that size. A negative first answer leaves the buffer empty, and *result gets the second
// call's return.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& packed, int64_t* result) {
    int64_t full = DecodeArchiveData(packed.data(), packed.size(), nullptr, 0);
    std::vector<uint8_t> out(full > 0 ? static_cast<size_t>(full) : 0);
    *result = DecodeArchiveData(packed.data(), packed.size(), out.data(), out.size());
    return out;
}

TEST(ArchiveDecode, HandMadeVectors) {
    struct Case {
        uint8_t key;
        std::vector<uint8_t> tokens;
        std::string out;
    } cases[] = {
        {0x80, {0x41, 0x42, 0x80, 0x20, 0x01}, "ABABABABAB"},
        {0x10, {0x41, 0x42, 0x10, 0x21, 0x01}, "ABABABABAB"}, // code above the key is lowered
        {0x10, {0x41, 0x10, 0x25, 0x01, 0x00, 0x10, 0x10}, std::string(41, 'A') + "\x10"},
        {0x41, {0x41, 0x41, 0x42, 0x41, 0x38, 0x00}, "ABBBBBBBBBBBB"}, // K K literal; length 11 at distance 1
    };
    for (const Case& c : cases) {
        int64_t result;
        // Each row's full size is its expected output length, so a correct decode returns exactly
        // that count.
        std::vector<uint8_t> out = Decode(Packed(static_cast<uint32_t>(c.out.size()), c.key, c.tokens), &result);
        EXPECT_EQ(result, static_cast<int64_t>(c.out.size()));
        EXPECT_EQ(std::string(out.begin(), out.end()), c.out);
    }
    // Two- and three-byte distances back to the first bytes of a run of literals.
    for (size_t run : {300u, 70000u}) {
        std::vector<uint8_t> tokens;
        // Literals range from 2 to 251, so none equals the key byte 0x01 and every one is taken
        // literally.
        for (size_t i = 0; i < run; ++i) tokens.push_back(static_cast<uint8_t>(2 + i % 250));
        size_t field = run - 1;
        // A run of 300 gives field 299, which fits in two bytes; 70000 gives 69999, which needs a
        // third, so the width code changes at 65537 as written.
        uint8_t code = run < 65537 ? 0x01 : 0x02; // length 4, width 2 or 3
        tokens.push_back(0x01);                   // the key
        // The byte pushed here is therefore 0x02 for the run of 300 and 0x03 for the run of 70000.
        tokens.push_back(static_cast<uint8_t>(code + 1)); // codes at or above the key skip it
        tokens.push_back(static_cast<uint8_t>(field));
        tokens.push_back(static_cast<uint8_t>(field >> 8));
        if (run >= 65537) tokens.push_back(static_cast<uint8_t>(field >> 16));
        std::vector<uint8_t> expected(tokens.begin(), tokens.begin() + run);
        expected.insert(expected.end(), tokens.begin(), tokens.begin() + 4);
        int64_t result;
        // The full size is run + 4, so 304 and 70004 bytes are expected back.
        std::vector<uint8_t> out = Decode(Packed(static_cast<uint32_t>(run + 4), 0x01, tokens), &result);
        EXPECT_EQ(result, static_cast<int64_t>(run + 4));
        EXPECT_EQ(out, expected) << run;
    }
}

TEST(ArchiveDecode, DamagedInputIsRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> packed;
        size_t room; // destination bytes
    } cases[] = {
        {"shorter than the header", {1, 0, 0, 0, 8, 0, 0, 0}, 16},
        {"key byte at the end", Packed(2, 0x80, {0x41, 0x80}), 16},
        {"extension byte missing", Packed(40, 0x80, {0x41, 0x80, 0x24}), 64},
        {"distance bytes missing", Packed(10, 0x80, {0x41, 0x42, 0x80, 0x21, 0x01}), 16},
        {"distance before the start", Packed(9, 0x80, {0x41, 0x80, 0x20, 0x01}), 16},
        {"output past the full size", Packed(9, 0x80, {0x41, 0x42, 0x80, 0x20, 0x01}), 9},
        {"literals past the full size", Packed(1, 0x80, {0x41, 0x42}), 1},
        {"output short of the full size", Packed(11, 0x80, {0x41, 0x42, 0x80, 0x20, 0x01}), 16},
        {"no data for a full size", Packed(4, 0x80, {}), 16},
        {"distance width code 3", Packed(10, 0x80, {0x41, 0x42, 0x80, 0x23, 0x01, 0, 0, 0}), 16},
        {"header packed size too large", Packed(10, 0x80, {0x41, 0x42, 0x80, 0x20, 0x01}, 1), 16},
        {"header packed size too small", Packed(10, 0x80, {0x41, 0x42, 0x80, 0x20, 0x01}, -1), 16},
        {"full size beyond the destination", Packed(10, 0x80, {0x41, 0x42, 0x80, 0x20, 0x01}), 9},
    };
    for (const Case& c : cases) {
        // An exactly sized heap copy, so that any read past the input shows under AddressSanitizer.
        std::vector<uint8_t> in(c.packed);
        std::vector<uint8_t> out(c.room);
        // Every row must be refused with -1, whether the header, the tokens or the room in the
        // destination is wrong.
        EXPECT_EQ(DecodeArchiveData(in.data(), in.size(), out.data(), out.size()), -1) << c.what;
    }
    // A control: the same tokens under a correct header decode, and the size-only call returns 10.
    std::vector<uint8_t> ok = Packed(10, 0x80, {0x41, 0x42, 0x80, 0x20, 0x01});
    EXPECT_EQ(DecodeArchiveData(ok.data(), ok.size(), nullptr, 0), 10); // size only
}

// FoldArchiveName upper-cases one path component up to a backslash, pads it with zeros to a
// multiple of 4 bytes, counts its length in 4-byte units, sums its bytes and returns how many
// input bytes it used.
TEST(ArchiveName, Folding) {
    struct Case {
        const char* component;
        int consumed;
        std::vector<uint8_t> bytes; // with the padding
        uint16_t sum;
    } cases[] = {
        {"ab.png", 6, {'A', 'B', '.', 'P', 'N', 'G', 0, 0}, 0x196},
        {"abcd", 4, {'A', 'B', 'C', 'D', 0, 0, 0, 0}, 'A' + 'B' + 'C' + 'D'},
        {"abc", 3, {'A', 'B', 'C', 0}, 'A' + 'B' + 'C'},
        {"img\\a.png", 3, {'I', 'M', 'G', 0}, 'I' + 'M' + 'G'},
        // Shift-JIS pairs are copied whole: a trail byte 0x5C does not end the component and a
        // trail byte 0x61 is not upper-cased.
        {"\x95\x5C\\x", 2, {0x95, 0x5C, 0, 0}, 0x95 + 0x5C},
        {"\x82\x61z", 3, {0x82, 0x61, 'Z', 0}, 0x82 + 0x61 + 'Z'},
        // A lead byte right before the end is taken alone.
        {"a\x95", 2, {'A', 0x95, 0, 0}, 'A' + 0x95},
        {"", 0, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        ArchiveFoldedName f;
        EXPECT_EQ(FoldArchiveName(c.component, &f), c.consumed) << c.component;
        // Padding always leaves at least one zero byte: "abc" takes 4 bytes, "abcd" takes 8,
        // "ab.png" takes 8, and an empty component still takes 4 zero bytes.
        EXPECT_EQ(f.length * 4u, c.bytes.size()) << c.component;
        EXPECT_EQ(std::vector<uint8_t>(f.bytes, f.bytes + f.length * 4), c.bytes) << c.component;
        // The sums are plain byte sums of the folded bytes: 0x196 is 406, the six upper-cased
        // bytes of "ab.png" added up.
        EXPECT_EQ(f.sum, c.sum) << c.component;
    }
    ArchiveFoldedName f;
    // A component of exactly kArchiveNameMax bytes is accepted, and one byte more returns -1.
    EXPECT_EQ(FoldArchiveName(std::string(kArchiveNameMax, 'a').c_str(), &f), static_cast<int>(kArchiveNameMax));
    EXPECT_EQ(FoldArchiveName(std::string(kArchiveNameMax + 1, 'a').c_str(), &f), -1);
}

// Names keep mixed case so that lookups test case folding; the unnamed root holds Img (a.png and
// Sub with B.bmp) and the file c.txt.
ArchivePackNode SmallTree() {
    ArchivePackNode root;
    root.directory = true;
    root.children = {
        DirNode("Img", {FileNode("a.png", Bytes("picture-a")),
                        DirNode("Sub", {FileNode("B.bmp", Bytes("bitmap-b"))})}),
        FileNode("c.txt", Bytes("text-c")),
    };
    return root;
}

// memcpy reads and writes a 32-bit word at any offset, aligned or not, in host byte order.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void Set32(std::vector<uint8_t>* b, size_t at, uint32_t v) { std::memcpy(b->data() + at, &v, 4); }

// Each test gets its own WorkFolder, so "t.dat" is written in a fresh folder; opened_ tracks
// whether state_ holds an archive that must still be closed.
class ArchiveOpen : public ::testing::Test {
  protected:
    // Opens bytes written to a file; 0 or -1. The archive stays open in state_ on success.
    int Open(const std::vector<uint8_t>& image, const char* key) {
        WriteBytes("t.dat", image);
        int r = OpenArchiveStreamed(&state_, "t.dat", key);
        opened_ = r == 0;
        return r;
    }
    void TearDown() override {
        // Closing first and then expecting ThreadFileLiveThreads() to be 0 catches a test that
        // leaves file threads running.
        if (opened_) CloseArchive(&state_);
        EXPECT_EQ(ThreadFileLiveThreads(), 0);
    }
    // Declared first, the folder is built before the other members and destroyed after them, so
    // TearDown still runs inside it.
    WorkFolder folder_;
    ArchiveState state_{};
    bool opened_ = false;
};

TEST_F(ArchiveOpen, OpensUnderEachKeyAndVersion) {
    struct Case {
        const char* what;
        int version;
        bool scramble;
        std::string packKey;
        const char* openKey;
    } cases[] = {
        {"game key", 2, true, "Wild7Ferns", "Wild7Ferns"},
        {"default key", 2, true, "", nullptr},
        {"not scrambled: the fallback key", 2, false, "", "Wild7Ferns"},
        {"version 0", 0, true, "Wild7Ferns", "Wild7Ferns"},
        {"version 1", 1, true, "Wild7Ferns", "Wild7Ferns"},
        {"version 3", 3, true, "Wild7Ferns", "Wild7Ferns"},
    };
    for (const Case& c : cases) {
        // Every image is compressed; scrambling and the pack key vary per row, and the open key
        // must fit for the head block to be read.
        std::vector<uint8_t> image = BuildImage(SmallTree(), c.version, true, c.scramble, c.packKey);
        ASSERT_FALSE(image.empty());
        ASSERT_EQ(Open(image, c.openKey), 0) << c.what;
        EXPECT_EQ(state_.header.version, c.version);
        ArchiveEntry e;
        // The path is upper-case while the tree was built in mixed case, so the lookup also checks
        // folding across two nested directories.
        ASSERT_EQ(FindArchiveFileEntry("IMG\\SUB\\B.BMP", &state_, &e), 0) << c.what;
        std::vector<uint8_t> data(e.size);
        ASSERT_EQ(ReadArchiveMemberData(&state_, e, data.data()), 0) << c.what;
        EXPECT_EQ(data, Bytes("bitmap-b")) << c.what;
        // Closing inside the loop, with opened_ cleared, lets the next Open start from a fresh
        // state and keeps TearDown from closing twice.
        CloseArchive(&state_);
        opened_ = false;
    }
    // A scrambled archive under a wrong key is not an archive.
    EXPECT_EQ(Open(BuildImage(SmallTree(), 2, true, true, "Wild7Ferns"), "other"), -1);
    EXPECT_EQ(Open(BuildImage(SmallTree(), 2, true, true, "Wild7Ferns"), nullptr), -1);
}

TEST_F(ArchiveOpen, DamagedArchivesAreRefused) {
    // An image that is neither compressed nor scrambled lets the test patch header and table words
    // directly; every patched copy must fail to open.
    const std::vector<uint8_t> plain = BuildImage(SmallTree(), 2, false, false);
    ASSERT_FALSE(plain.empty());
    // Header words used here: at 4 the head block's size, at 12 its offset in the file, at 16 and
    // 20 the file and directory tables' offsets inside it.
    const uint32_t headSize = Get32(plain, 4);
    const uint32_t head = Get32(plain, 12);
    const uint32_t fileTable = head + Get32(plain, 16);
    const uint32_t dirTable = head + Get32(plain, 20);
    // Entries of the root: "Img" (a directory) then "c.txt"; directories: root, Img, Sub.
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<Case> cases;
    // Copies the plain image, overwrites one 32-bit word and adds it as a case.
    auto patched = [&](const char* what, size_t at, uint32_t value) {
        std::vector<uint8_t> b = plain;
        Set32(&b, at, value);
        cases.push_back({what, b});
    };
    {
        std::vector<uint8_t> b = plain;
        b[0] = 'X';
        cases.push_back({"wrong magic", b});
    }
    patched("version 4", 0, 0x00045844);
    cases.push_back({"truncated header", std::vector<uint8_t>(plain.begin(), plain.begin() + 20)});
    cases.push_back({"truncated head block", std::vector<uint8_t>(plain.begin(), plain.end() - 5)});
    patched("head beyond the file", 12, head + 8);
    patched("head size beyond the file", 4, headSize + 1);
    patched("head size zero", 4, 0);
    patched("file table beyond the head", 16, headSize + 4);
    patched("directory table beyond the head", 20, headSize - 8);
    // Directory records lie 16 bytes apart, and the patches use a record's parent at +4, its entry
    // count at +8 and its first entry at +12.
    patched("root parent not none", dirTable + 4, 0);
    patched("entry range beyond the file table", dirTable + 8, 1000);
    patched("first entry off an entry boundary", dirTable + 12, 2);
    patched("name offset beyond the head", fileTable + 0, headSize);
    // The word at fileTable + 32 belongs to the first entry, Img, a directory; the values 0, 8 and
    // 0x10000 written there must all be refused.
    patched("directory entry pointing back at the root", fileTable + 32, 0);
    patched("directory entry off a record boundary", fileTable + 32, 8);
    patched("directory entry beyond the table", fileTable + 32, 0x10000);
    // The last directory record ("Sub": count 1, a small first entry) read as a name record: its
    // folded part ends the head block, so the stored name would run off it.
    patched("stored name running off the head block", fileTable + 0, headSize - 8);
    {
        std::vector<uint8_t> b = plain;
        // Every zero byte between the head block's start and the file table becomes 'n', so no
        // stored name keeps its zero padding.
        for (uint32_t i = head; i < fileTable; ++i)
            if (b[i] == 0) b[i] = 'n';
        cases.push_back({"names without zero padding", b});
    }
    {
        std::vector<uint8_t> b = plain;
        // The first name record starts at head plus the first entry's name offset; its first two
        // bytes are set to 0 here and to 0xFF in the next case.
        uint32_t nameOffset = Get32(plain, fileTable);
        b[head + nameOffset] = 0; // folded length 0
        b[head + nameOffset + 1] = 0;
        cases.push_back({"folded name of length 0", b});
    }
    {
        std::vector<uint8_t> b = plain;
        uint32_t nameOffset = Get32(plain, fileTable);
        b[head + nameOffset] = 0xFF; // folded name longer than the head block
        b[head + nameOffset + 1] = 0xFF;
        cases.push_back({"folded name past the head block", b});
    }
    {
        // Two directories claim the same entries.
        std::vector<uint8_t> b = plain;
        // The second directory record, Img, is given the root's first entry and a count of 1, so
        // both directories claim one entry.
        Set32(&b, dirTable + 16 + 12, Get32(plain, dirTable + 12));
        Set32(&b, dirTable + 16 + 8, 1);
        cases.push_back({"entries shared by two directories", b});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(Open(c.image, nullptr), -1) << c.what;
        // A case that wrongly opened is closed here so that the next Open starts clean; the failed
        // expectation above already reports it.
        if (opened_) CloseArchive(&state_);
        opened_ = false;
    }
    // The untouched image must still open, so every refusal above came from its patch.
    EXPECT_EQ(Open(plain, nullptr), 0); // the undamaged one opens
}

TEST_F(ArchiveOpen, DamagedMembersAreRefused) {
    std::vector<uint8_t> noise(300);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 97 + (i >> 3) * 31);
    ArchivePackNode root;
    root.directory = true;
    // p.bin packs well, while the noise bytes stay stored, as the two ASSERTs on the word at +40
    // confirm; an entry's data offset sits at +32, its full size at +36, its packed size at +40.
    root.children = {FileNode("p.bin", GameLikeBytes(4000, 4)), FileNode("s.bin", noise)};
    const std::vector<uint8_t> plain = BuildImage(root, 2, true, false);
    ASSERT_FALSE(plain.empty());
    const uint32_t fileTable = Get32(plain, 12) + Get32(plain, 16);
    const uint32_t packedEntry = fileTable, storedEntry = fileTable + kArchiveEntrySize;
    ASSERT_NE(Get32(plain, packedEntry + 40), kArchiveNotPacked);
    ASSERT_EQ(Get32(plain, storedEntry + 40), kArchiveNotPacked);
    const uint32_t fileSize = static_cast<uint32_t>(plain.size());
    struct Case {
        const char* what;
        const char* name;
        uint32_t at;
        uint32_t value;
    } cases[] = {
        {"stored data past the end", "s.bin", storedEntry + 36, fileSize},
        {"stored data offset past the end", "s.bin", storedEntry + 32, fileSize},
        {"packed size below its header", "p.bin", packedEntry + 40, 8},
        {"packed size past the end", "p.bin", packedEntry + 40, fileSize},
        {"packed size other than its header's", "p.bin", packedEntry + 40, Get32(plain, packedEntry + 40) - 1},
        {"full size other than its header's", "p.bin", packedEntry + 36, 4001},
        {"full size no packed data can reach", "p.bin", packedEntry + 36, 0xFFFFFFF0u},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = plain;
        Set32(&image, c.at, c.value);
        // Only member entries are patched, so the archive must still open and the refusal must
        // come from the member itself.
        ASSERT_EQ(Open(image, nullptr), 0) << c.what; // the head block is sound
        ArchiveEntry e;
        ASSERT_EQ(FindArchiveFileEntry(c.name, &state_, &e), 0) << c.what;
        // A member may be refused when its data address is computed or only when its data is read;
        // either counts.
        bool refused = ArchiveMemberDataAddress(&state_, e) < 0;
        if (!refused) {
            std::vector<uint8_t> out(e.size);
            refused = ReadArchiveMemberData(&state_, e, out.data()) == -1;
        }
        EXPECT_TRUE(refused) << c.what;
        CloseArchive(&state_);
        opened_ = false;
    }
}

TEST_F(ArchiveOpen, DirectoryWalks) {
    ASSERT_EQ(Open(BuildImage(SmallTree(), 2, true, true, "k"), "k"), 0);
    ArchiveDirectory dir;
    // Names the current directory by finding, among its parent's entries, the directory entry
    // whose dataOffset equals the current directory's number; the root has no parent entry and is
    // named "<root>".
    auto currentName = [&]() -> std::string {
        if (state_.currentDir == 0) return "<root>";
        GetArchiveDirectory(&state_, state_.currentDir, &dir);
        ArchiveEntry e;
        ArchiveDirectory parent;
        GetArchiveDirectory(&state_, dir.parent, &parent);
        for (uint32_t i = 0; i < parent.entryCount; ++i) {
            GetArchiveDirectoryEntry(&state_, parent, i, &e);
            if (e.dataOffset == state_.currentDir && (e.attributes & kArchiveAttributeDirectory))
                return GetArchiveStoredName(&state_, e);
        }
        return "?";
    };
    // restore = 1 asks ChangeArchiveDir to go back to the starting directory on failure; with 0 a
    // failed path stays where it got to, as "SUB\\NOPE" ending in Sub shows.
    struct Step {
        const char* path;
        int restore;
        int result;
        const char* after;
    } steps[] = {
        {".", 0, 0, "<root>"},       {"..", 0, -1, "<root>"},     {"img", 0, 0, "Img"},
        {".", 0, 0, "Img"},          {"SUB", 0, 0, "Sub"},        {"..", 0, 0, "Img"},
        {"\\", 0, 0, "<root>"},      {"IMG\\SUB", 0, 0, "Sub"},   {"\\img", 0, 0, "Img"},
        {"NOPE\\X", 1, -1, "Img"},   {"SUB\\NOPE", 1, -1, "Img"}, {"SUB\\NOPE", 0, -1, "Sub"},
        {"\\C.TXT", 1, -1, "Sub"},   {"\\IMG\\", 0, 0, "Img"},
    };
    // Steps run in order, each starting in the directory where the previous one left state_.
    for (const Step& s : steps) {
        EXPECT_EQ(ChangeArchiveDir(&state_, s.path, s.restore, nullptr), s.result) << s.path;
        EXPECT_EQ(currentName(), s.after) << s.path;
    }

    // Every lookup below starts from the root.
    state_.currentDir = 0;
    ArchiveEntry e;
    struct Lookup {
        const char* path;
        int result;
    } lookups[] = {
        {"IMG\\A.PNG", 0}, {"img\\a.png", 0}, {"Img\\Sub\\b.bmp", 0}, {"c.txt", 0}, {"\\c.txt", 0},
        {"IMG", -1},       {"IMG\\SUB", -1},  {"a.png", -1},          {"IMG\\NOPE\\A.PNG", -1}, {"", -1},
        {"IMG\\", -1},
    };
    // FindArchiveFileEntry finds files only: directories, a trailing backslash, an empty path and
    // a file named without its folder all fail, and no lookup moves the current directory.
    for (const Lookup& l : lookups) {
        EXPECT_EQ(FindArchiveFileEntry(l.path, &state_, &e), l.result) << l.path;
        EXPECT_EQ(state_.currentDir, 0u) << l.path; // unchanged
    }
    // From IMG a relative path finds Sub's file; the stored name keeps its built case "B.bmp", and
    // 8 is the length of "bitmap-b".
    ASSERT_EQ(ChangeArchiveDir(&state_, "IMG", 0, nullptr), 0);
    uint32_t img = state_.currentDir;
    EXPECT_EQ(FindArchiveFileEntry("SUB\\B.BMP", &state_, &e), 0);
    EXPECT_EQ(std::string(GetArchiveStoredName(&state_, e)), "B.bmp");
    EXPECT_EQ(e.size, 8u);
    EXPECT_EQ(state_.currentDir, img);
}

} // namespace
