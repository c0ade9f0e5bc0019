// Library handles: the 32-bit encoding (kind, check number, slot) and the per-kind handle table
// that graphs, sounds, fonts and every other handle kind are made from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

// Handle kinds (bits 27-30 of a handle).
constexpr int32_t kHandleKindGraph = 0x08000000;
constexpr int32_t kHandleKindSound = 0x10000000;
constexpr int32_t kHandleKindMovie = 0x18000000;
constexpr int32_t kHandleKindFont = 0x20000000;
constexpr int32_t kHandleKindSurface2D = 0x28000000;
constexpr int32_t kHandleKindGraphPiece3D = 0x30000000;
constexpr int32_t kHandleKindSurfaceData = 0x38000000;
constexpr int32_t kHandleKindSoftImage = 0x40000000;
constexpr int32_t kHandleKindNetwork = 0x48000000;
constexpr int32_t kHandleKindKeyInput = 0x50000000;
constexpr int32_t kHandleKindMusic = 0x58000000;

// Slot limits of the kinds that have a fixed table size.
constexpr int32_t kHandleLimitGraph = 32768;
constexpr int32_t kHandleLimitSound = 4096;
constexpr int32_t kHandleLimitMovie = 100;
constexpr int32_t kHandleLimitFont = 40;
constexpr int32_t kHandleLimitSurface2D = 32768;
constexpr int32_t kHandleLimitGraphPiece3D = 65536;
constexpr int32_t kHandleLimitSurfaceData = 65536;
constexpr int32_t kHandleLimitSoftImage = 512;
constexpr int32_t kHandleLimitKeyInput = 20;
constexpr int32_t kHandleLimitMusic = 256;

constexpr int32_t kHandleKindMask = 0x78000000;
constexpr int32_t kHandleCheckMask = 0x07FF0000;
constexpr int32_t kHandleSlotMask = 0x0000FFFF;
constexpr int32_t kHandleCheckShift = 16;
constexpr int32_t kHandleCheckCount = 2048; // check numbers run 0..2047 and wrap

inline int32_t MakeHandle(int32_t kind, int32_t check, int32_t slot) {
    return kind | ((check & 0x7FF) << kHandleCheckShift) | (slot & kHandleSlotMask);
}
inline int32_t HandleKindOf(int32_t handle) {
    return handle & kHandleKindMask;
}
inline int32_t HandleCheckOf(int32_t handle) {
    return (handle & kHandleCheckMask) >> kHandleCheckShift;
}
inline int32_t HandleSlotOf(int32_t handle) {
    return handle & kHandleSlotMask;
}

// How a new handle's slot is chosen.
enum class HandleSlotChoice {
    UsedEnd,   // the used end while it is below the limit, then the first free slot
    FirstFree, // always the first free slot from 0 (fonts, movies, network connections)
};

// Shift-JIS lines that Add logs on failure; a null message logs nothing.
struct HandleMessages {
    const char* tooMany = nullptr;  // the table is full
    const char* noMemory = nullptr; // the record could not be allocated (names the adder after " in ")
    const char* badReuse =
        nullptr; // re-use handle of another kind or outside the table; null: a default line
};

// The kind-independent part of a handle table: slots hold tracked, zeroed records of recordSize
// bytes. Use HandleTable<Record> rather than this directly.
class HandleTableBase {
  public:
    HandleTableBase(int32_t kind, int32_t limit, HandleSlotChoice choice);
    HandleTableBase(const HandleTableBase&) = delete;
    HandleTableBase& operator=(const HandleTableBase&) = delete;

    int32_t Kind() const { return kind_; }
    int32_t Limit() const { return limit_; }
    int32_t Count() const { return count_; }
    // One past the highest slot in use; loops over all live handles run over [0, UsedEnd()).
    int32_t UsedEnd() const { return usedEnd_; }
    // The check number the next new handle gets.
    int32_t NextCheck() const { return nextCheck_; }

    // The handle of a live slot, or -1 when the slot is free or out of range.
    int32_t HandleAt(int32_t slot) const;

  protected:
    // Add: reuse is a handle to take again, or -1 for a new one. The new handle, or -1 (logged).
    int32_t AddRaw(int32_t reuse, size_t recordSize, const HandleMessages& messages, const char* file,
                   int line, void** recordOut);
    // The record of a live handle of this kind, or nullptr (refusal is silent).
    void* GetRaw(int32_t handle) const;
    void* RawAt(int32_t slot) const;
    // Frees the record of a live handle and empties its slot; 0, or -1 for a refused handle.
    int DeleteRaw(int32_t handle);

  private:
    const int32_t kind_;
    const int32_t limit_;
    const HandleSlotChoice choice_;
    std::vector<void*> records_;
    std::vector<uint16_t> checks_;
    int32_t count_ = 0;
    int32_t usedEnd_ = 0;
    int32_t nextCheck_ = 0;
};

// A handle table of one kind. Records are constructed in tracked, zeroed memory; when the record
// type has a member `check`, it is kept equal to the handle's check number.
//
//   HandleTable<FontRecord> g_fonts(kHandleKindFont, kHandleLimitFont, HandleSlotChoice::FirstFree);
//   int h = g_fonts.Add(-1, {SJ("…多すぎます\n"), SJ("メモリの確保に失敗しました in AddFontHandle\n")});
//   FontRecord* f = g_fonts.Get(h);      // nullptr for -1, 0, stale, foreign or freed handles
//   g_fonts.Delete(h);                    // after the kind released what the record owns
template <class Record> class HandleTable : public HandleTableBase {
  public:
    using HandleTableBase::HandleTableBase;

    int32_t Add(int32_t reuse, const HandleMessages& messages = {}, const char* file = __builtin_FILE(),
                int line = __builtin_LINE()) {
        void* memory = nullptr;
        int32_t handle = AddRaw(reuse, sizeof(Record), messages, file, line, &memory);
        if (handle == -1) return -1;
        Record* record = new (memory) Record();
        if constexpr (requires { record->check = 0; }) record->check = HandleCheckOf(handle);
        return handle;
    }
    Record* Get(int32_t handle) const { return static_cast<Record*>(GetRaw(handle)); }
    // The record in a slot whatever its handle, or nullptr (for loops over [0, UsedEnd())).
    Record* At(int32_t slot) const { return static_cast<Record*>(RawAt(slot)); }
    int Delete(int32_t handle) {
        Record* record = Get(handle);
        if (record == nullptr) return -1;
        record->~Record();
        return DeleteRaw(handle);
    }
    // Deletes every live handle, calling release(handle, record) first for each (the kind's own
    // clean-up). The callback may not add handles.
    template <class Release> void DeleteAll(Release release) {
        for (int32_t slot = 0; slot < UsedEnd(); ++slot) {
            int32_t handle = HandleAt(slot);
            if (handle == -1) continue;
            release(handle, Get(handle));
            Delete(handle);
        }
    }
    void DeleteAll() {
        DeleteAll([](int32_t, Record*) {});
    }
};
