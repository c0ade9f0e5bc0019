// The tracked allocator: every block carries a header (caller's file and line, size, id, list
// links and a check copy) so that live blocks can be listed in the log and checked for damage.
#pragma once

#include <cstddef>
#include <cstdint>

// 96 bytes before every block. Bytes 0-47 are checked against their copy at 48-95.
struct MemoryBlockHeader {
    char fileName[16];           // the last 15 characters of the caller's file name, zero-terminated
    uint16_t id;                 // low 16 bits of the allocation counter
    uint16_t line;               // caller's line
    uint32_t size;               // size of the caller's block
    MemoryBlockHeader* previous; // older block, or the list anchor
    MemoryBlockHeader* next;     // newer block, or null for the newest
    uint8_t padding[8];          // always zero
    uint8_t checkCopy[48];       // copy of bytes 0-47
};
static_assert(sizeof(MemoryBlockHeader) == 96, "MemoryBlockHeader layout");
constexpr size_t kMemoryHeaderSize = sizeof(MemoryBlockHeader);

// The largest block size accepted; larger (or negative, converted) sizes fail like a refused heap.
constexpr size_t kMemoryMaxBlockSize = 0x7FFFFFFF - kMemoryHeaderSize;

// A block of size bytes (16-byte aligned), or null after dumping the live blocks to the log.
void* AllocMemory(size_t size, const char* file, int line);
// As AllocMemory, the block cleared to zero.
void* AllocMemoryZeroed(size_t size, const char* file, int line);
// A block of newSize bytes holding the old block's bytes (up to the smaller size); the old block
// is freed. On failure null, and the old block stays as it was. A null block allocates.
void* ReallocMemory(void* block, size_t newSize, const char* file, int line);
// Frees a block of AllocMemory; null is ignored.
void FreeMemory(void* block);

// 0, or -1 (logged with the damaged block's record line) when a header differs from its copy.
int CheckAllocations();
// Lists every live block in the log, newest first, with the total.
void DumpAllocations();
// Logs one record line for a block header.
void LogAllocRecord(const MemoryBlockHeader* header);

// The dropped-file list: names of files dropped on the window, each in a tracked block. A name is
// taken while the list holds fewer than 1000 (0), else refused (-1).
int AddDroppedFileName(const char* name);
int GetDroppedFileCount();
// Frees every name in the dropped-file list and empties it.
void FreeMemoryList();

// State for tests and diagnostics.
int64_t GetAllocTotalSize();
int GetAllocCount();
uint32_t GetAllocCounter();
// The header of a live block.
MemoryBlockHeader* GetMemoryBlockHeader(void* block);
// Makes the allocation that comes after n further successful ones fail (0: the next one);
// -1 switches this off. For tests of allocation failure paths.
void SetAllocFailAfter(int n);

// Allocation macros that record the caller's file and line.
#define SV_ALLOC(size) AllocMemory((size), __FILE__, __LINE__)
#define SV_ALLOC_ZEROED(size) AllocMemoryZeroed((size), __FILE__, __LINE__)
#define SV_REALLOC(block, size) ReallocMemory((block), (size), __FILE__, __LINE__)
#define SV_FREE(block) FreeMemory(block)
