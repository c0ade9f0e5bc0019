// Data archives: the file format, the key building and scrambling, the LZ decoder, name folding,
// opening and validating an archive and walking its directories.
#pragma once

#include <string>

#include "library/core/fileaccess.h"

#include <cstddef>
#include <cstdint>

// Format constants (shared with the archive packer).
constexpr uint16_t kArchiveMagic = 0x5844;   // "DX" in file order
constexpr uint16_t kArchiveVersionLimit = 4; // versions below this are read
constexpr uint16_t kArchiveVersionPacked = 2; // from this version entries are 44 bytes and may be packed
constexpr size_t kArchiveHeaderSize = 24;
constexpr size_t kArchiveEntrySizeOld = 40;
constexpr size_t kArchiveEntrySize = 44;
constexpr size_t kArchiveDirectorySize = 16;
constexpr size_t kArchivePackedHeaderSize = 9;
constexpr uint32_t kArchiveNotPacked = 0xFFFFFFFFu; // packed size of a stored entry
constexpr uint32_t kArchiveNoParent = 0xFFFFFFFFu;
constexpr uint32_t kArchiveAttributeDirectory = 0x10;
constexpr uint32_t kArchiveAttributeArchive = 0x20;
constexpr size_t kArchiveKeySize = 12;
// Longest name (stored or folded) in bytes; longer names make an archive invalid.
constexpr size_t kArchiveNameMax = 259;

// The source bytes of the key when no key string is set (they go through the transform).
extern const uint8_t kArchiveDefaultKeySource[kArchiveKeySize];
// The key tried when the header does not read right with the built key; used as it is. All zero,
// so an unscrambled archive opens too.
extern const uint8_t kArchiveFallbackKey[kArchiveKeySize];

struct ArchiveHeader {
    uint16_t magic;
    uint16_t version;
    uint32_t headSize;
    uint32_t dataAddress;
    uint32_t headAddress;
    uint32_t fileTableOffset;      // from the head block's start
    uint32_t directoryTableOffset; // from the head block's start
};

// One file-table entry, read out of the head block.
struct ArchiveEntry {
    uint32_t nameOffset;
    uint32_t attributes;
    uint64_t creationTime; // FILETIME
    uint64_t lastAccessTime;
    uint64_t lastWriteTime;
    uint32_t dataOffset; // files: from the data address; directories: directory-table offset
    uint32_t size;
    uint32_t packedSize; // kArchiveNotPacked for stored data (and below version 2)
    uint32_t tableOffset; // where the entry stands in the file table
};

struct ArchiveDirectory {
    uint32_t ownEntry;
    uint32_t parent;
    uint32_t entryCount;
    uint32_t firstEntry; // file-table offset
    uint32_t offset;     // of this record in the directory table
};

// A folded name: upper-case single-byte letters, zero-padded to a multiple of 4 with at least one
// zero byte, its length in 4-byte units and the low 16 bits of the sum of its bytes.
struct ArchiveFoldedName {
    uint16_t length;
    uint16_t sum;
    uint8_t bytes[kArchiveNameMax + 5];
};

// One open archive. The head block has been checked at open: every offset the walk can reach
// lies inside it.
struct ArchiveState {
    ArchiveHeader header;
    FileHandle file;     // threaded asynchronous file of the reader
    uint8_t* head;       // the head block (tracked memory)
    uint64_t fileSize;
    uint32_t entrySize;  // 40 or 44
    uint32_t currentDir; // directory-table offset, 0 = the root
    uint8_t key[kArchiveKeySize];
};

// Builds the 12-byte key from a key string (null or empty: the default source).
void BuildArchiveKey(const char* keyString, uint8_t key[kArchiveKeySize]);
// XORs buffer (read at filePosition) with the key; applying it twice restores the data.
void ApplyArchiveKey(size_t length, void* buffer, uint64_t filePosition, const uint8_t key[kArchiveKeySize]);
// Reads length bytes at the archive file's current position and unscrambles them as bytes at
// position (-1: the current position). 0 only when all length bytes arrived; -1 otherwise.
int ReadArchiveKeyed(int64_t position, void* buffer, size_t length, const uint8_t key[kArchiveKeySize],
                     FileHandle file);

// Decodes packed data (with its 9-byte header, packedLength bytes in all) into destination of
// destinationSize bytes. Returns the full size; with a null destination only reads it from the
// header. -1 when the data is damaged: header sizes that disagree with packedLength, a token cut
// off, a distance before the start of the output, output past the full size or short of it,
// distance width code 3, or a full size larger than destinationSize.
int64_t DecodeArchiveData(const uint8_t* packed, size_t packedLength, uint8_t* destination,
                          size_t destinationSize);

// Folds one path component (it ends at '\' or at the end of the text; a Shift-JIS trail byte 0x5C
// does not end it). Returns the component's length in bytes, or -1 when it is longer than
// kArchiveNameMax.
int FoldArchiveName(const char* component, ArchiveFoldedName* out);

// Opens and checks an archive. 0, or -1 (nothing kept open) when the file does not exist, does
// not read as an archive under either key, or fails the checks; then *why (when not null) says
// which, in words for the user.
int OpenArchiveStreamed(ArchiveState* archive, const char* path, const char* keyString,
                        std::string* why = nullptr);
// Closes the file and frees the head block; an archive that is not open gives 0 at once.
int CloseArchive(ArchiveState* archive);

// Makes the subdirectory of the current directory with this folded name current; 0 or -1.
int FindArchiveDirEntry(ArchiveState* archive, const ArchiveFoldedName& name);
// Moves the current directory along path ('\'-separated; ".", "\" and ".." alone are special).
// On a miss -1, and with restore set the previous current directory is back. The last folded
// name goes to lastName when given.
int ChangeArchiveDir(ArchiveState* archive, const char* path, int restore, ArchiveFoldedName* lastName);
// Finds the file (not a directory) path names from the current directory, which stays unchanged.
// 0 with the entry in *out, or -1.
int FindArchiveFileEntry(const char* path, ArchiveState* archive, ArchiveEntry* out);

// Reading the checked head block.
void GetArchiveDirectory(const ArchiveState* archive, uint32_t offset, ArchiveDirectory* out);
// Entry i (0-based) of a directory.
void GetArchiveDirectoryEntry(const ArchiveState* archive, const ArchiveDirectory& dir, uint32_t i,
                              ArchiveEntry* out);
// The stored name (own letter case) and the folded name of an entry.
const char* GetArchiveStoredName(const ArchiveState* archive, const ArchiveEntry& entry);
const char* GetArchiveFoldedName(const ArchiveState* archive, const ArchiveEntry& entry);
// True when the folded name of entry equals name.
bool ArchiveNameMatches(const ArchiveState* archive, const ArchiveEntry& entry, const ArchiveFoldedName& name);

// True when the entry is compressed.
bool IsArchiveEntryPacked(const ArchiveState* archive, const ArchiveEntry& entry);
// File offset of the member's first byte; -1 when its data (stored or packed) does not lie inside
// the archive file, its packed size is below the packed header, or its full size is more than its
// packed bytes can decode to.
int64_t ArchiveMemberDataAddress(const ArchiveState* archive, const ArchiveEntry& entry);
// Reads a whole member (stored or compressed) into destination, which holds entry.size bytes.
// 0, or -1 when the member's data is out of range, cannot be read or does not decode.
int ReadArchiveMemberData(ArchiveState* archive, const ArchiveEntry& entry, uint8_t* destination);
