// Handle tables: encoding, refusal, slot choice, the used end, check-number wrap and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/core/handle.h"
#include "library/core/memory.h"
#include "log_capture.h"

namespace {

// Element type stored in every table below. check is read back as the check number its handle
// carries, value shows that data survives a re-use, and owned gives the record a member with a
// destructor.
struct Record {
    int check;
    int value;
    std::string owned; // records may own members with destructors
};

// One log line for each failure: the table is full, the record cannot be allocated, and a re-use
// handle is refused. The log shows each one with "\r\n" in place of the "\n".
const HandleMessages kMessages{"too many\n", "no memory in AddRecord\n", "bad reuse\n"};

} // namespace

TEST(Handle, EncodingOfTheFirstHandles) {
    // The expected values show the handle layout: kind in the top bits (graph 0x08000000, sound
    // 0x10000000), check number from bit 16, and slot in the low 16 bits.
    HandleTable<Record> graphs(kHandleKindGraph, kHandleLimitGraph, HandleSlotChoice::UsedEnd);
    HandleTable<Record> sounds(kHandleKindSound, kHandleLimitSound, HandleSlotChoice::UsedEnd);
    // The check number comes from a counter for the whole table, not for each slot, so the second
    // handle is check 1 at slot 1, giving 0x08010001.
    const int g0 = graphs.Add(-1);
    const int g1 = graphs.Add(-1);
    EXPECT_EQ(g0, 0x08000000);
    EXPECT_EQ(g1, 0x08010001);
    EXPECT_EQ(sounds.Add(-1), 0x10000000);
    EXPECT_EQ(graphs.Get(g1)->check, 1);
    EXPECT_EQ(HandleKindOf(g1), kHandleKindGraph);
    EXPECT_EQ(HandleCheckOf(g1), 1);
    EXPECT_EQ(HandleSlotOf(g1), 1);
    // Worked masking: check 0x802 keeps its low 11 bits, which are 2, and slot 0x10005 keeps
    // 0x0005. With the font kind this gives 0x20020005.
    EXPECT_EQ(MakeHandle(kHandleKindFont, 0x7FF + 3, 0x10005), 0x20020005) << "fields are masked";
    graphs.DeleteAll();
    sounds.DeleteAll();
}

TEST(Handle, RefusesEveryHandleThatIsNotLive) {
    HandleTable<Record> table(kHandleKindKeyInput, 5, HandleSlotChoice::UsedEnd);
    const int h0 = table.Add(-1);
    const int h1 = table.Add(-1);
    const int h2 = table.Add(-1);
    ASSERT_EQ(table.Delete(h1), 0);
    const int stale = h2;
    ASSERT_EQ(table.Delete(h2), 0);
    // Once h1 and h2 are gone, only slot 0 is live and the used end drops to 1, so the new record
    // lands in slot 1 with check 3.
    const int again = table.Add(-1); // slot 1 (used end 1) with a new check number
    ASSERT_EQ(HandleSlotOf(again), 1);

    struct Case {
        const char* name;
        int handle;
        bool live;
    };
    // Each handle that is not live must be refused both by Get and by Delete, whatever the reason:
    // a wrong kind, a slot out of range, a freed slot or an old check number.
    const Case cases[] = {
        {"no handle", -1, false},
        {"zero", 0, false},
        {"negative", static_cast<int>(0x80000000u) | h0, false},
        {"other kind, valid slot", MakeHandle(kHandleKindGraph, 0, 0), false},
        {"slot at the limit", MakeHandle(kHandleKindKeyInput, 0, 5), false},
        {"slot far beyond the limit", MakeHandle(kHandleKindKeyInput, 0, 0xFFFF), false},
        {"freed slot", stale, false},
        {"stale check number", h1, false},
        {"live", h0, true},
        {"live, re-used slot", again, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.Get(c.handle) != nullptr, c.live) << c.name;
        if (!c.live) {
            EXPECT_EQ(table.Delete(c.handle), -1) << c.name;
        }
    }
    // The refused deletes removed nothing; h0 and again are still the only records.
    EXPECT_EQ(table.Count(), 2);
    table.DeleteAll();
}

TEST(Handle, SlotChoiceFollowsTheUsedEnd) {
    LogCapture sink;
    SetLogOutputUnlocked(0);
    HandleTable<Record> table(kHandleKindMusic, 8, HandleSlotChoice::UsedEnd);
    std::vector<int> h;
    // Fills slots 0 to 4.
    for (int i = 0; i < 5; ++i)
        h.push_back(table.Add(-1, kMessages));
    table.Delete(h[2]);
    table.Delete(h[4]);
    // With slots 2 and 4 freed, the highest live slot is 3, so the used end is 3 + 1 = 4.
    EXPECT_EQ(table.UsedEnd(), 4);
    int next = table.Add(-1, kMessages);
    EXPECT_EQ(HandleSlotOf(next), 4) << "just above the highest live slot, not the freed slot 2";
    for (int i = 0; i < 3; ++i)
        table.Add(-1, kMessages); // slots 5, 6, 7
    EXPECT_EQ(table.UsedEnd(), 8);
    next = table.Add(-1, kMessages);
    // Once the used end equals the limit of 8, Add scans from slot 0 and takes the first gap,
    // which is slot 2.
    EXPECT_EQ(HandleSlotOf(next), 2) << "the first free slot once the used end reached the limit";
    table.Delete(h[0]);
    next = table.Add(-1, kMessages);
    EXPECT_EQ(HandleSlotOf(next), 0);

    sink.clear();
    const int checkBefore = table.NextCheck();
    // A full table returns -1, logs the "too many" message, and leaves the count, the used end and
    // the next check number as they were.
    EXPECT_EQ(table.Add(-1, kMessages), -1);
    EXPECT_EQ(sink.text(), "too many\r\n");
    EXPECT_EQ(table.Count(), 8);
    EXPECT_EQ(table.UsedEnd(), 8);
    EXPECT_EQ(table.NextCheck(), checkBefore);

    // Deleting from the top brings the used end down to the highest live slot.
    for (int slot = 7; slot >= 3; --slot)
        table.Delete(table.HandleAt(slot));
    // Slots 0 to 2 are still live, so the used end falls to 3.
    EXPECT_EQ(table.UsedEnd(), 3);
    table.DeleteAll();
    EXPECT_EQ(table.UsedEnd(), 0);
    EXPECT_EQ(table.Count(), 0);
}

TEST(Handle, FirstFreeChoiceTakesTheLowestSlot) {
    // FirstFree always takes the lowest empty slot, without regard to the used end.
    HandleTable<Record> fonts(kHandleKindFont, kHandleLimitFont, HandleSlotChoice::FirstFree);
    std::vector<int> h;
    for (int i = 0; i < 4; ++i)
        h.push_back(fonts.Add(-1));
    fonts.Delete(h[1]);
    EXPECT_EQ(HandleSlotOf(fonts.Add(-1)), 1);
    // Slots 0 to 3 are all live again, so the lowest free slot is 4.
    EXPECT_EQ(HandleSlotOf(fonts.Add(-1)), 4);
    fonts.DeleteAll();
}

TEST(Handle, CheckNumberWrapsAfter2048) {
    // The check number has 11 bits (values 0 to 2047). The first handle has check 0 at slot 0, so
    // it equals the bare kind value.
    HandleTable<Record> table(kHandleKindMovie, kHandleLimitMovie, HandleSlotChoice::UsedEnd);
    const int first = table.Add(-1);
    EXPECT_EQ(first, kHandleKindMovie);
    table.Delete(first);
    int last = -1;
    // Each record is deleted at once, so the used end returns to 0 and every Add reuses slot 0
    // with the next check number.
    for (int i = 1; i < kHandleCheckCount; ++i) {
        last = table.Add(-1);
        ASSERT_EQ(HandleSlotOf(last), 0);
        ASSERT_NE(last, first);
        table.Delete(last);
    }
    EXPECT_EQ(HandleCheckOf(last), 2047);
    const int wrapped = table.Add(-1);
    // The 2048th creation wraps the counter back to 0, which rebuilds the first handle bit for
    // bit.
    EXPECT_EQ(wrapped, first);
    EXPECT_NE(table.Get(first), nullptr) << "a stale handle is live again after 2048 creations";
    table.DeleteAll();
}

TEST(Handle, ReusedSlotAboveTheUsedEndIsNeverHandedOutAgain) {
    // Twenty-one handles fill slots 0 to 20; then slots 10 to 20 are freed, so the used end drops
    // to 10.
    HandleTable<Record> sounds(kHandleKindSound, kHandleLimitSound, HandleSlotChoice::UsedEnd);
    std::vector<int> h;
    for (int i = 0; i <= 20; ++i)
        h.push_back(sounds.Add(-1));
    for (int i = 10; i <= 19; ++i)
        sounds.Delete(h[i]);
    sounds.Delete(h[20]);
    EXPECT_EQ(sounds.UsedEnd(), 10);
    // Passing a handle to Add asks for that exact slot and check number. Taking slot 20 lifts the
    // used end to 21.
    EXPECT_EQ(sounds.Add(h[20]), h[20]) << "re-use keeps the handle";
    sounds.Get(h[20])->value = 77;
    EXPECT_EQ(sounds.UsedEnd(), 21);
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(HandleSlotOf(sounds.Add(-1)), 20);
    ASSERT_NE(sounds.Get(h[20]), nullptr);
    EXPECT_EQ(sounds.Get(h[20])->value, 77);

    std::vector<int> released;
    // DeleteAll calls the callback with each live handle and record before releasing it. That is
    // 21 in all: slots 0 to 9, slot 20, and the ten new ones.
    sounds.DeleteAll([&](int handle, Record*) { released.push_back(handle); });
    EXPECT_EQ(released.size(), 21u);
    EXPECT_NE(std::find(released.begin(), released.end(), h[20]), released.end());
    EXPECT_EQ(sounds.Count(), 0);
}

TEST(Handle, ReuseHandlesOutsideTheTableAreRefused) {
    LogCapture sink;
    SetLogOutputUnlocked(0);
    HandleTable<Record> fonts(kHandleKindFont, kHandleLimitFont, HandleSlotChoice::FirstFree);
    // The refused handles are: slot 40 and slot 0xFFFF beyond the font table, a graph-kind handle,
    // and a negative value.
    const int bad[] = {MakeHandle(kHandleKindFont, 3, 40), MakeHandle(kHandleKindFont, 3, 0xFFFF),
                       MakeHandle(kHandleKindGraph, 3, 2), -5};
    for (int handle : bad) {
        sink.clear();
        EXPECT_EQ(fonts.Add(handle, kMessages), -1) << std::hex << handle;
        EXPECT_EQ(sink.text(), "bad reuse\r\n");
    }
    EXPECT_EQ(fonts.Count(), 0);

    // A free slot given with its check number is taken as it is; the next check number stays.
    const int given = MakeHandle(kHandleKindFont, 2047, 7);
    // A free slot asked for with its check number is used exactly as given. The table's own
    // counter does not advance, so it stays at 0.
    EXPECT_EQ(fonts.Add(given), given);
    EXPECT_EQ(fonts.Get(given)->check, 2047);
    EXPECT_EQ(fonts.NextCheck(), 0);
    // A given slot that is taken gives a new handle instead.
    const int other = fonts.Add(MakeHandle(kHandleKindFont, 5, 7));
    // Slot 7 is taken, so Add falls back to a fresh handle: counter check 0 at the lowest free
    // slot, 0.
    EXPECT_EQ(other, MakeHandle(kHandleKindFont, 0, 0));
    fonts.DeleteAll();
}

TEST(Handle, AllocationFailureLeavesTheTableUnchanged) {
    LogCapture sink;
    SetLogOutputUnlocked(0);
    HandleTable<Record> table(kHandleKindSurfaceData, kHandleLimitSurfaceData, HandleSlotChoice::UsedEnd);
    table.Add(-1, kMessages);
    const int checkBefore = table.NextCheck();
    // The next allocation fails. SetAllocFailAfter(-1) below restores normal allocation.
    SetAllocFailAfter(0);
    sink.clear();
    EXPECT_EQ(table.Add(-1, kMessages), -1);
    SetAllocFailAfter(-1);
    EXPECT_NE(sink.text().find("Alloc memory dump"), std::string::npos);
    // The allocator's dump comes first; the table's own message, 24 bytes with its "\r\n", is the
    // last thing logged.
    EXPECT_EQ(sink.text().substr(sink.text().size() - 24), "no memory in AddRecord\r\n");
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(table.UsedEnd(), 1);
    EXPECT_EQ(table.NextCheck(), checkBefore);
    const int next = table.Add(-1, kMessages);
    // The failed Add used up neither the check number nor slot 1.
    EXPECT_EQ(next, MakeHandle(kHandleKindSurfaceData, checkBefore, 1));
    table.DeleteAll();
    // Every block taken through the tracked allocator has been returned.
    EXPECT_EQ(GetAllocCount(), 0);
}

TEST(Handle, RecordsAreTrackedWithTheCallersFile) {
    HandleTable<Record> table(kHandleKindSoftImage, kHandleLimitSoftImage, HandleSlotChoice::UsedEnd);
    const int h = table.Add(-1);
    table.Get(h)->owned.assign(100, 'x');
    // The record's block header names the test's own file as the caller, and its size is
    // sizeof(Record) alone.
    MemoryBlockHeader* header = GetMemoryBlockHeader(table.Get(h));
    EXPECT_EQ(std::string(header->fileName), std::string("handle_test.cpp"));
    EXPECT_EQ(header->size, sizeof(Record));
    table.Delete(h);
    EXPECT_EQ(GetAllocCount(), 0);
}
