// Writing data archives: the LZ encoder (a hash-chain match finder) and the archive builder that
// the archive tool, the data generator and the tests use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Compresses data into the packed form (9-byte header, then tokens). The key byte is the least
// frequent byte of the data. Always succeeds; the caller stores the data plain when the packed
// form is not smaller.
void EncodeArchiveData(const uint8_t* data, size_t size, std::vector<uint8_t>* packed);

// One file or directory to pack. Names are Shift-JIS, one component each.
struct ArchivePackNode {
    std::string name;
    bool directory = false;
    std::vector<uint8_t> data;       // files
    uint64_t creationTime = 0;       // FILETIME
    uint64_t lastWriteTime = 0;      // FILETIME
    std::vector<ArchivePackNode> children; // directories
};

struct ArchivePackOptions {
    int version = 2;          // 0 or 1: 40-byte entries, everything stored; 2 or 3: 44 bytes, packed when it pays
    bool compress = true;     // versions 2 and 3 only
    bool scramble = true;     // false: written plain (opens through the fallback key)
    std::string keyString;    // empty: the built-in default key source
};

// Builds the archive image of root's children. 0, or -1 with a reason in *error (a name that is
// empty, "." or "..", holds '\' or '/', is too long, or appears twice in one folder without regard
// to letter case; more than 4 GiB of data).
int BuildArchiveImage(const ArchivePackNode& root, const ArchivePackOptions& options, std::vector<uint8_t>* image,
                      std::string* error);

// Reads a folder of the file system (UTF-8 path) into a node tree; names become Shift-JIS.
// 0, or -1 with a reason in *error.
int LoadArchivePackTree(const std::string& folder, ArchivePackNode* root, std::string* error);
