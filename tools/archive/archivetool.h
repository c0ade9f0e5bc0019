// The archive tool's operations: pack a folder, list an archive, extract an archive into a folder.
// Paths are the file system's (UTF-8); names inside archives are Shift-JIS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace archivetool {

// Which key an archive is scrambled with.
struct KeyChoice {
    enum Kind { Default, String, Plain } kind = Default; // Plain: not scrambled (reads through the fallback key)
    std::string keyString;
};

struct PackSettings {
    int version = 2;
    bool compress = true;
    KeyChoice key;
};

// Packs the contents of folder into the archive file. 0, or -1 with a reason in *error.
int PackFolder(const std::string& folder, const std::string& archive, const PackSettings& settings,
               std::string* error);

struct ListedEntry {
    std::string path; // UTF-8, '/'-separated, directories end with '/'
    bool directory;
    uint32_t size;
    uint32_t packedSize; // 0xFFFFFFFF when stored
};

// Lists every entry of an archive, depth first in table order. 0, or -1 with a reason.
int ListArchive(const std::string& archive, const KeyChoice& key, std::vector<ListedEntry>* entries,
                std::string* error);

// Extracts every entry into folder (created when missing). Stored names that are empty, "." or
// "..", hold a '/' or '\', or have no UTF-8 form, and folders nested more than 1024 deep, are
// refused before anything is written; nothing is written outside folder. 0, or -1 with a reason.
int ExtractArchive(const std::string& archive, const KeyChoice& key, const std::string& folder, std::string* error);

} // namespace archivetool
