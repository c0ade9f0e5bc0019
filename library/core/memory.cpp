// The tracked allocator: header layout, the list of live blocks, the dump and the damage check.
#include "library/core/memory.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "library/core/log.h"
#include "library/core/text.h"
#include "platform/sys/codepage.h"

namespace {

constexpr size_t kCheckedBytes = offsetof(MemoryBlockHeader, checkCopy);
static_assert(kCheckedBytes == 48, "the check copy covers bytes 0-47");
// The caller's pointer is malloc's pointer plus 96, so malloc's 16-byte alignment carries over.
static_assert(kMemoryHeaderSize % 16 == 0, "blocks keep the heap's 16-byte alignment");

// The anchor's next is the oldest block; the newest pointer is the anchor while the list is empty.
MemoryBlockHeader g_anchor;
MemoryBlockHeader* g_newest = &g_anchor;
// Counts every successful allocation. A header keeps only its low 16 bits, so ids repeat after
// 65536 allocations.
uint32_t g_counter = 0;
int64_t g_total = 0;
int g_count = 0;
// -1 means off; otherwise the number of further allocations that still succeed before one fails.
int g_failAfter = -1;

// Must run after every change to bytes 0-47, neighbours' links included, or the next check reports
// a block as damaged.
void RefreshCopy(MemoryBlockHeader* header) {
    std::memcpy(header->checkCopy, header, kCheckedBytes);
}

bool HeaderIntact(const MemoryBlockHeader* header) {
    return std::memcmp(header->checkCopy, header, kCheckedBytes) == 0;
}

// Valid only for pointers returned by AllocMemory; it steps back over the 96-byte header.
MemoryBlockHeader* HeaderOf(void* block) {
    return reinterpret_cast<MemoryBlockHeader*>(static_cast<unsigned char*>(block) - kMemoryHeaderSize);
}

// Oversized requests are refused before the countdown, so they do not use it up. For example,
// after SetAllocFailAfter(2) two calls succeed (2 to 1 to 0) and the third returns null and sets
// the countdown to -1.
void* HeapAllocate(size_t size) {
    if (size > kMemoryMaxBlockSize) return nullptr;
    if (g_failAfter >= 0) {
        if (g_failAfter == 0) {
            g_failAfter = -1;
            return nullptr;
        }
        --g_failAfter;
    }
    return std::malloc(size + kMemoryHeaderSize);
}

void SetFileName(MemoryBlockHeader* header, const char* file) {
    if (file == nullptr) return;
    const size_t length = std::strlen(file);
    // A 20-character name keeps its last 15 characters. Byte 15 stays zero from the memset in
    // AllocMemory, so the name is always terminated.
    const char* tail = length > 15 ? file + (length - 15) : file;
    std::memcpy(header->fileName, tail, std::strlen(tail));
}

void LogRecord(const MemoryBlockHeader* header, uint32_t readable);

void LogDamaged(const MemoryBlockHeader* header) {
    LogWrite(SJ("以下のメモリ確保情報が破損しました\n"));
    // Show no more data bytes than the undamaged copy says the block has.
    uint32_t copiedSize;
    // Copied out with memcpy because checkCopy is a plain byte array. Taking the smaller of the
    // two sizes keeps the dump within the block when the live size field was enlarged by the
    // damage.
    std::memcpy(&copiedSize, header->checkCopy + offsetof(MemoryBlockHeader, size), sizeof copiedSize);
    LogRecord(header, copiedSize < header->size ? copiedSize : header->size);
}

} // namespace

void* AllocMemory(size_t size, const char* file, int line) {
    void* raw = HeapAllocate(size);
    if (raw == nullptr) {
        // On failure no header exists yet. The list is dumped to the log and null is returned.
        DumpAllocations();
        return nullptr;
    }
    auto* header = static_cast<MemoryBlockHeader*>(raw);
    // Clearing the whole header zeroes the padding and terminates fileName before the check copy
    // is taken.
    std::memset(header, 0, kMemoryHeaderSize);
    header->size = static_cast<uint32_t>(size);
    SetFileName(header, file);
    header->line = static_cast<uint16_t>(line);
    header->id = static_cast<uint16_t>(g_counter);
    ++g_counter;

    // The block is linked at the newest end. The older block, or the anchor, gets a new next link,
    // so its copy is refreshed as well.
    MemoryBlockHeader* older = g_newest;
    older->next = header;
    header->previous = older;
    header->next = nullptr;
    g_newest = header;
    RefreshCopy(header);
    RefreshCopy(older);

    g_total += static_cast<int64_t>(size);
    ++g_count;
    // Zero-size blocks are logged both when allocated and when freed.
    if (size == 0) {
        LogWrite("mem alloc  ");
        LogAllocRecord(header);
    }
    return reinterpret_cast<unsigned char*>(header) + kMemoryHeaderSize;
}

void* AllocMemoryZeroed(size_t size, const char* file, int line) {
    void* block = AllocMemory(size, file, line);
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

// Always allocates a new block, even when shrinking, and copies the smaller size; for example 100
// bytes to 40 copies 40. The old block is freed only after the copy.
void* ReallocMemory(void* block, size_t newSize, const char* file, int line) {
    void* fresh = AllocMemory(newSize, file, line);
    // A null block makes this an AllocMemory. A failed allocation returns null and leaves the old
    // block alone.
    if (fresh == nullptr || block == nullptr) return fresh;
    const size_t oldSize = HeaderOf(block)->size;
    std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
    FreeMemory(block);
    return fresh;
}

void FreeMemory(void* block) {
    if (block == nullptr) return;
    MemoryBlockHeader* header = HeaderOf(block);
    // Unlinking through damaged links would spread the damage: keep the block and report it.
    if (!HeaderIntact(header)) {
        LogDamaged(header);
        return;
    }
    g_total -= header->size;
    --g_count;
    // The unlink patches both neighbours and moves g_newest back when the newest block goes; both
    // changed neighbours get a fresh check copy.
    MemoryBlockHeader* older = header->previous;
    MemoryBlockHeader* newer = header->next;
    older->next = newer;
    if (newer != nullptr) newer->previous = older;
    if (g_newest == header) g_newest = older;
    RefreshCopy(older);
    if (newer != nullptr) RefreshCopy(newer);
    if (header->size == 0) {
        LogWrite("mem free  ");
        LogAllocRecord(header);
    }
    std::free(header);
}

int CheckAllocations() {
    // Walks from newest to oldest through the previous links and stops at the first damaged
    // header. The anchor itself is never checked.
    for (MemoryBlockHeader* h = g_newest; h != &g_anchor; h = h->previous) {
        if (!HeaderIntact(h)) {
            LogDamaged(h);
            return -1;
        }
    }
    return 0;
}

void DumpAllocations() {
    LogWrite("\n");
    LogWrite("Alloc memory dump\n");
    for (MemoryBlockHeader* h = g_newest; h != &g_anchor; h = h->previous)
        LogAllocRecord(h);
    // Three decimals of kilobytes; for example 1536 bytes print as "1.500kb".
    LogWrite(FormatText("\tTotal size:%lld(%.3fkb)  Alloc num:%d\n", static_cast<long long>(g_total),
                        static_cast<double>(g_total) / 1024.0, g_count)
                 .c_str());
    LogWrite("\n");
}

void LogAllocRecord(const MemoryBlockHeader* header) {
    LogRecord(header, header->size);
}

namespace {

// Shows at most 16 data bytes twice: as characters, with bytes below 0x20 or from 0x80 up shown as
// '.', and as hex.
void LogRecord(const MemoryBlockHeader* header, uint32_t readable) {
    const uint32_t size = header->size;
    std::string line = FormatText("\tsize:%u(%.3fkb)  file:%.15s  line:%d  ID:%d  data:<", size,
                                  static_cast<double>(size) / 1024.0, header->fileName,
                                  static_cast<int>(header->line), static_cast<int>(header->id));
    const auto* data = reinterpret_cast<const unsigned char*>(header) + kMemoryHeaderSize;
    const uint32_t shown = readable < 16 ? readable : 16;
    for (uint32_t i = 0; i < shown; ++i)
        line += (data[i] < 0x20 || data[i] >= 0x80) ? '.' : static_cast<char>(data[i]);
    line += "> [";
    for (uint32_t i = 0; i < shown; ++i)
        line += FormatText("%02x ", static_cast<unsigned>(data[i]));
    // Bytes "AB" give "<AB> [41 42 " and end as "[41 42]". An empty block gives "<> [" and ends as
    // "<> ]".
    line.back() = ']'; // the last blank, or the "[" itself for an empty block
    line += '\n';
    LogWrite(line.c_str());
}

} // namespace

namespace {

// A fixed table. Names past the 1000th are refused rather than growing it.
constexpr int kDroppedFileLimit = 1000;
char* g_droppedFiles[kDroppedFileLimit];
int g_droppedFileCount = 0;

} // namespace

int AddDroppedFileName(const char* name) {
    if (name == nullptr || g_droppedFileCount >= kDroppedFileLimit) return -1;
    const size_t length = std::strlen(name);
    // Names are kept in tracked blocks, so they appear in dumps and in the allocation count until
    // FreeMemoryList.
    auto* copy = static_cast<char*>(SV_ALLOC(length + 1));
    if (copy == nullptr) return -1;
    std::memcpy(copy, name, length + 1);
    g_droppedFiles[g_droppedFileCount++] = copy;
    return 0;
}

int GetDroppedFileCount() {
    return g_droppedFileCount;
}

void FreeMemoryList() {
    for (int i = 0; i < g_droppedFileCount; ++i) {
        FreeMemory(g_droppedFiles[i]);
        g_droppedFiles[i] = nullptr;
    }
    g_droppedFileCount = 0;
}

int64_t GetAllocTotalSize() {
    return g_total;
}
int GetAllocCount() {
    return g_count;
}
uint32_t GetAllocCounter() {
    return g_counter;
}
MemoryBlockHeader* GetMemoryBlockHeader(void* block) {
    return HeaderOf(block);
}
void SetAllocFailAfter(int n) {
    // Every negative value means off.
    g_failAfter = n < 0 ? -1 : n;
}
