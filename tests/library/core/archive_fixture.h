// Test helpers for the file road: a fresh working folder, small files and archive trees.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "library/core/archivepack.h"

// A fresh temporary folder that is the working directory while the object lives.
class WorkFolder {
  public:
    // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array; the previous
    // working directory is kept for the destructor.
    WorkFolder() {
        char pattern[] = "/tmp/core_files_XXXXXX";
        dir_ = mkdtemp(pattern);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    ~WorkFolder() {
        // The old working directory comes back before the folder is removed, so the process is
        // never left inside a deleted directory; the error_code form keeps the destructor from
        // throwing.
        std::filesystem::current_path(old_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Copying is deleted because two copies would both remove the same folder and both restore the
    // directory.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& path() const { return dir_; }

  private:
    std::string dir_;
    std::filesystem::path old_;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p(path);
    // Missing parent folders are created first, so a nested path can be written in one call.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Game-like content: a repeating picture row pattern with noise, so that it packs but not trivially.
inline std::vector<uint8_t> GameLikeBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        // base repeats every 64 bytes and shifts every 256: i = 65 gives 3, i = 256 gives 1, and
        // it never exceeds 63 * 3 + 6 = 195.
        uint8_t base = static_cast<uint8_t>((i % 64) * 3 + (i / 256) % 7);
        // About one byte in 16, those where the top four bits of x are zero, takes noise from x;
        // the others follow base.
        out[i] = (x >> 28) == 0 ? static_cast<uint8_t>(x >> 20) : base;
    }
    return out;
}

inline ArchivePackNode FileNode(const std::string& name, std::vector<uint8_t> data) {
    ArchivePackNode n;
    n.name = name;
    n.data = std::move(data);
    // Fixed times keep every image built from the same tree identical from run to run; the write
    // time is set later than the creation time.
    n.creationTime = 133000000000000000ull;
    n.lastWriteTime = 133000000000000000ull + 10000000ull * 3600;
    return n;
}

inline ArchivePackNode DirNode(const std::string& name, std::initializer_list<ArchivePackNode> children) {
    ArchivePackNode n;
    n.name = name;
    n.directory = true;
    n.children = children;
    return n;
}

inline std::vector<uint8_t> BuildImage(const ArchivePackNode& root, int version, bool compress, bool scramble,
                                       const std::string& key = "") {
    ArchivePackOptions options;
    options.version = version;
    options.compress = compress;
    options.scramble = scramble;
    options.keyString = key;
    std::vector<uint8_t> image;
    std::string error;
    // The builder's error text is dropped; a failure shows only as an empty image, which callers
    // check with ASSERT_FALSE(image.empty()).
    if (BuildArchiveImage(root, options, &image, &error) != 0) image.clear();
    return image;
}
