// The tracked allocator: the dump text, damage detection, refused sizes and the block ids.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "library/core/memory.h"
#include "log_capture.h"
#include "platform/sys/codepage.h"

namespace {

// Keeps the low 16 bits, the width of the block id field. For example, counter 0x10005 gives "5".
std::string Id(uint32_t counter) {
    return std::to_string(counter & 0xFFFF);
}

} // namespace

TEST(Memory, DumpListsLiveBlocksNewestFirst) {
    LogCapture sink;
    SetLogOutputUnlocked(0);
    // The test starts from no live blocks, so its counts and dumps list only its own three blocks.
    ASSERT_EQ(GetAllocCount(), 0);
    // The first block gets the counter value read here as its id; later blocks get first + 1 and
    // first + 2, as the dump shows.
    const uint32_t first = GetAllocCounter();

    char* a = static_cast<char*>(AllocMemory(3, "a_very_long_name.cpp", 12));
    std::memcpy(a, "abc", 3);
    void* empty = AllocMemory(0, nullptr, 70000);
    auto* c = static_cast<unsigned char*>(AllocMemoryZeroed(20, "dir/x.cpp", 9));
    const unsigned char bytes[] = {0x00, 0x1F, 0x7F, 0x80, 0xFF, 'Z'};
    std::memcpy(c, bytes, sizeof bytes);

    // Only the nameless zero-size allocation writes a line to the sink; the other two allocations
    // write nothing.
    EXPECT_EQ(sink.text(),
              "mem alloc  \tsize:0(0.000kb)  file:  line:4464  ID:" + Id(first + 1) + "  data:<> ]\r\n");
    EXPECT_EQ(GetAllocCount(), 3);
    // 3 + 0 + 20 bytes.
    EXPECT_EQ(GetAllocTotalSize(), 23);

    sink.clear();
    DumpAllocations();
    // The dump runs newest first. File names keep their last 15 characters ("a_very_long_name.cpp"
    // becomes "y_long_name.cpp"). Data shows at most 16 bytes, as text and as hex. The kb figure
    // is size / 1024 to three places, so 23 gives 0.022 and 20 gives 0.020.
    const std::string expected =
        "\r\nAlloc memory dump\r\n"
        "\tsize:20(0.020kb)  file:dir/x.cpp  line:9  ID:" +
        Id(first + 2) +
        "  data:<..\x7F..Z..........> [00 1f 7f 80 ff 5a 00 00 00 00 00 00 00 00 00 00]\r\n"
        "\tsize:0(0.000kb)  file:  line:4464  ID:" +
        Id(first + 1) +
        "  data:<> ]\r\n"
        "\tsize:3(0.003kb)  file:y_long_name.cpp  line:12  ID:" +
        Id(first) +
        "  data:<abc> [61 62 63]\r\n"
        "\tTotal size:23(0.022kb)  Alloc num:3\r\n"
        "\r\n";
    EXPECT_EQ(sink.text(), expected);

    sink.clear();
    // Freeing the nameless zero-size block logs a line like its allocation did.
    FreeMemory(empty);
    EXPECT_EQ(sink.text(),
              "mem free  \tsize:0(0.000kb)  file:  line:4464  ID:" + Id(first + 1) + "  data:<> ]\r\n");
    FreeMemory(a);
    FreeMemory(c);
    // A null pointer is accepted and changes no count.
    FreeMemory(nullptr);
    EXPECT_EQ(GetAllocCount(), 0);
    EXPECT_EQ(GetAllocTotalSize(), 0);

    sink.clear();
    DumpAllocations();
    EXPECT_EQ(sink.text(), "\r\nAlloc memory dump\r\n\tTotal size:0(0.000kb)  Alloc num:0\r\n\r\n");
    EXPECT_EQ(CheckAllocations(), 0);
}

TEST(Memory, CheckFindsADamagedHeader) {
    LogCapture sink;
    SetLogOutputUnlocked(0);
    struct Case {
        const char* name;
        int victim;       // which of the three blocks is damaged
        ptrdiff_t offset; // from the start of the caller's block
    };
    // Offsets are from the caller's pointer; negative ones land in the header that precedes the
    // block.
    const Case cases[] = {
        {"byte just before the newest block", 2, -1},
        {"byte just before the oldest block", 0, -1},
        {"name field of the middle block", 1, -static_cast<ptrdiff_t>(kMemoryHeaderSize) + 3},
        {"size field of the oldest block", 0, -static_cast<ptrdiff_t>(kMemoryHeaderSize) + 20},
    };
    for (const Case& c : cases) {
        unsigned char* blocks[3];
        for (int i = 0; i < 3; ++i)
            blocks[i] = static_cast<unsigned char*>(SV_ALLOC(8 + i));
        ASSERT_EQ(CheckAllocations(), 0) << c.name;
        unsigned char* byte = blocks[c.victim] + c.offset;
        const unsigned char saved = *byte;
        *byte ^= 0x5A;
        sink.clear();
        EXPECT_EQ(CheckAllocations(), -1) << c.name;
        // rfind with position 0 tests that the sink text starts with the damage message followed
        // by the block's line.
        EXPECT_EQ(sink.text().rfind(std::string(SJ("以下のメモリ確保情報が破損しました")) + "\r\n\tsize:", 0),
                  0u)
            << c.name;
        *byte = saved;
        EXPECT_EQ(CheckAllocations(), 0) << c.name;
        for (unsigned char* b : blocks)
            FreeMemory(b);
    }
    EXPECT_EQ(GetAllocCount(), 0);
}

TEST(Memory, LinksStayIntactOverAnyFreeOrder) {
    // The orders unlink blocks at the head, the tail and in the middle of the list.
    const int orders[][5] = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}, {1, 3, 0, 4, 2}};
    for (const auto& order : orders) {
        void* blocks[5];
        for (int i = 0; i < 5; ++i)
            blocks[i] = SV_ALLOC(16 * (i + 1));
        for (int i = 0; i < 5; ++i) {
            FreeMemory(blocks[order[i]]);
            ASSERT_EQ(CheckAllocations(), 0);
            // A newest block allocated after each free shows that the head link is still sound for
            // insertion.
            void* extra = SV_ALLOC(4); // a newest block among the survivors
            ASSERT_EQ(CheckAllocations(), 0);
            FreeMemory(extra);
        }
        EXPECT_EQ(GetAllocCount(), 0);
        EXPECT_EQ(GetAllocTotalSize(), 0);
    }
}

TEST(Memory, RefusedSizesFailWithADumpAndChangeNothing) {
    LogCapture sink;
    SetLogOutputUnlocked(0);
    void* live = SV_ALLOC(5);
    struct Case {
        const char* name;
        size_t size;
        int failAfter;
    };
    // SIZE_MAX - 10 overflows once the header is added, and -5 becomes a huge size_t. A failAfter
    // of 0 makes the next heap request fail.
    const Case cases[] = {
        {"wraps with the header", SIZE_MAX - 10, -1},
        {"just over the limit", kMemoryMaxBlockSize + 1, -1},
        {"negative size", static_cast<size_t>(-5), -1},
        {"heap refuses", 16, 0},
    };
    for (const Case& c : cases) {
        SetAllocFailAfter(c.failAfter);
        sink.clear();
        EXPECT_EQ(AllocMemory(c.size, __FILE__, __LINE__), nullptr) << c.name;
        // Every refusal dumps the list, which still shows the single live block.
        EXPECT_NE(sink.text().find("Alloc memory dump"), std::string::npos) << c.name;
        EXPECT_NE(sink.text().find("Alloc num:1"), std::string::npos) << c.name;
        EXPECT_EQ(GetAllocCount(), 1) << c.name;
        EXPECT_EQ(GetAllocTotalSize(), 5) << c.name;
        // -1 turns the countdown off again before the next case.
        SetAllocFailAfter(-1);
    }
    // The countdown lets the given number of allocations through first.
    SetAllocFailAfter(1);
    void* through = SV_ALLOC(1);
    EXPECT_NE(through, nullptr);
    // The second allocation after SetAllocFailAfter(1) is the one that fails.
    EXPECT_EQ(SV_ALLOC(1), nullptr);
    void* after = SV_ALLOC(1);
    EXPECT_NE(after, nullptr) << "the failure happens once";
    FreeMemory(after);
    FreeMemory(through);
    FreeMemory(live);
    EXPECT_EQ(GetAllocCount(), 0);
}

TEST(Memory, TheLargestBlockIsGivenAndCounted) {
    // The pages of so large a block are never touched, so it costs address space only.
    void* largest = SV_ALLOC(kMemoryMaxBlockSize);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(GetAllocCount(), 1);
    EXPECT_EQ(GetAllocTotalSize(), int64_t(kMemoryMaxBlockSize));
    // The header's 32-bit size field holds the largest size exactly.
    EXPECT_EQ(GetMemoryBlockHeader(largest)->size, uint32_t(kMemoryMaxBlockSize));
    EXPECT_EQ(CheckAllocations(), 0);
    FreeMemory(largest);
    EXPECT_EQ(GetAllocCount(), 0);
    EXPECT_EQ(GetAllocTotalSize(), 0);
}

TEST(Memory, IdWrapsWhileTheCounterGoesOn) {
    const uint32_t start = GetAllocCounter();
    // 0x10000 allocations plus one more advance the counter by 0x10001.
    for (uint32_t i = 0; i < 0x10000; ++i)
        FreeMemory(SV_ALLOC(1));
    void* block = SV_ALLOC(1);
    EXPECT_EQ(GetAllocCounter(), start + 0x10001);
    // The last block got id start + 0x10000, whose low 16 bits equal those of start.
    EXPECT_EQ(GetMemoryBlockHeader(block)->id, static_cast<uint16_t>(start));
    FreeMemory(block);
}

TEST(Memory, ReallocKeepsBytesAndKeepsTheOldBlockOnFailure) {
    // A null pointer makes SV_REALLOC behave like an allocation.
    auto* p = static_cast<unsigned char*>(SV_REALLOC(nullptr, 4));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "wxyz", 4);
    p = static_cast<unsigned char*>(SV_REALLOC(p, 64));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "wxyz", 4), 0);
    // The grown block is 16-byte aligned and its header records the new size.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(GetMemoryBlockHeader(p)->size, 64u);

    LogCapture sink;
    SetLogOutputUnlocked(0);
    // A refused growth returns nullptr and leaves the old block, its bytes and the count as they
    // were.
    EXPECT_EQ(SV_REALLOC(p, SIZE_MAX), nullptr);
    EXPECT_EQ(std::memcmp(p, "wxyz", 4), 0);
    EXPECT_EQ(GetAllocCount(), 1);
    // Shrinking keeps the leading bytes.
    p = static_cast<unsigned char*>(SV_REALLOC(p, 2));
    EXPECT_EQ(std::memcmp(p, "wx", 2), 0);
    SV_FREE(p);
    EXPECT_EQ(GetAllocCount(), 0);
}

TEST(Memory, FreeOfADamagedBlockKeepsTheListSound) {
    LogCapture sink;
    SetLogOutputUnlocked(0);
    auto* a = static_cast<unsigned char*>(SV_ALLOC(8));
    auto* b = static_cast<unsigned char*>(SV_ALLOC(8));
    MemoryBlockHeader saved = *GetMemoryBlockHeader(a);
    GetMemoryBlockHeader(a)->previous = nullptr; // a stray write over the link
    // With the link damaged, the free is refused and logs the damage message; both blocks stay
    // counted.
    FreeMemory(a);
    EXPECT_NE(sink.text().find(SJ("以下のメモリ確保情報が破損しました")), std::string::npos);
    EXPECT_EQ(GetAllocCount(), 2);
    *GetMemoryBlockHeader(a) = saved;
    // Once the header is restored, the same pointer frees normally.
    FreeMemory(a);
    FreeMemory(b);
    EXPECT_EQ(GetAllocCount(), 0);
}

TEST(Memory, DumpAndCheckBeforeTheFirstAllocation) {
    // Meaningful only in a process that has not allocated yet (ctest runs each test alone).
    if (GetAllocCounter() != 0) GTEST_SKIP() << "allocations were made before this test";
    LogCapture sink;
    SetLogOutputUnlocked(0);
    EXPECT_EQ(CheckAllocations(), 0);
    DumpAllocations();
    EXPECT_EQ(sink.text(), "\r\nAlloc memory dump\r\n\tTotal size:0(0.000kb)  Alloc num:0\r\n\r\n");

    // The very first allocation failing dumps the empty list the same way.
    sink.clear();
    // The very first allocation is made to fail.
    SetAllocFailAfter(0);
    EXPECT_EQ(SV_ALLOC(8), nullptr);
    SetAllocFailAfter(-1);
    EXPECT_EQ(sink.text(), "\r\nAlloc memory dump\r\n\tTotal size:0(0.000kb)  Alloc num:0\r\n\r\n");
    void* block = SV_ALLOC(8);
    EXPECT_EQ(CheckAllocations(), 0);
    FreeMemory(block);
}

TEST(Memory, DroppedFileNamesAreTrackedAndFreedTogether) {
    LogCapture sink;
    SetLogOutputUnlocked(0);
    const int blocksBefore = GetAllocCount();
    EXPECT_EQ(AddDroppedFileName("/home/a/b.png"), 0);
    EXPECT_EQ(AddDroppedFileName(""), 0);
    EXPECT_EQ(AddDroppedFileName(nullptr), -1);
    EXPECT_EQ(GetDroppedFileCount(), 2);
    EXPECT_EQ(GetAllocCount(), blocksBefore + 2);
    // "/home/a/b.png" takes 13 + 1 = 14 bytes and "" takes 1, so 15 in all.
    EXPECT_EQ(GetAllocTotalSize(), 14 + 1);

    for (int i = 2; i < 1000; ++i)
        ASSERT_EQ(AddDroppedFileName("x"), 0);
    // The list holds at most 1000 names; the next one is refused.
    EXPECT_EQ(AddDroppedFileName("one too many"), -1);
    EXPECT_EQ(GetDroppedFileCount(), 1000);

    // Frees every name block at once and empties the list.
    FreeMemoryList();
    EXPECT_EQ(GetDroppedFileCount(), 0);
    EXPECT_EQ(GetAllocCount(), blocksBefore);
    FreeMemoryList(); // an empty list stays empty
    EXPECT_EQ(GetAllocCount(), blocksBefore);
}
