// Writing data archives: the LZ encoder with a hash-chain match finder, the image builder that
// lays out data, name table, file table and directory table, and the loader of a folder tree.
#include "library/core/archivepack.h"

#include "library/core/archive.h"
#include "library/core/fileaccess.h"
#include "library/core/text.h"
#include "platform/sys/codepage.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace {

// Shorter matches are never looked for; the hash covers exactly these four bytes.
constexpr size_t kMinMatch = 4;
// The longest length a token holds: extra = length - 4 takes 5 bits of the code byte plus one
// extension byte, 31 + 255 * 32 = 8191, plus 4.
constexpr size_t kMaxMatch = 8195;
// Distances are stored as distance - 1 in at most three bytes, so 2^24 is the farthest.
constexpr size_t kMaxDistance = size_t(1) << 24;
constexpr int kMaxHashBits = 17;
// Candidates examined per position, bounding time on repetitive data.
constexpr int kMaxChain = 96;

// memcpy reads the bytes without an alignment requirement.
uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The top bits of the product select one of 2^bits buckets.
uint32_t Hash4(const uint8_t* p, int bits) { return (Load32(p) * 2654435761u) >> (32 - bits); }

// Bytes of the distance field: distance 256 is field 255 and takes 1 byte, 257 takes 2.
size_t DistanceWidth(size_t distance) {
    size_t field = distance - 1;
    return field < 0x100 ? 1 : field < 0x10000 ? 2 : 3;
}

// Packed bytes of a match token.
size_t MatchCost(size_t length, size_t distance) { return 2 + (length - 4 > 31 ? 1 : 0) + DistanceWidth(distance); }

// Hash chains over data: head holds the newest position per bucket, prev links each position to
// the previous one in its bucket, -1 ending a chain. Positions are inserted in increasing order,
// so Find sees the nearest first.
struct MatchFinder {
    const uint8_t* data;
    size_t size;
    int bits;
    std::vector<int32_t> head;
    std::vector<int32_t> prev;

    // A hash table about the size of the data, so that small inputs stay cheap.
    static int BitsFor(size_t n) {
        // Example: 1000 bytes give 10 bits; at least 8, at most 17.
        int b = 8;
        while (b < kMaxHashBits && (size_t(1) << b) < n) ++b;
        return b;
    }
    MatchFinder(const uint8_t* d, size_t n) : data(d), size(n), bits(BitsFor(n)), head(size_t(1) << bits, -1), prev(n, -1) {}

    void Insert(size_t p) {
        // Positions with fewer than four bytes left cannot be hashed and are never matched.
        if (p + kMinMatch > size) return;
        uint32_t h = Hash4(data + p, bits);
        prev[p] = head[h];
        head[h] = static_cast<int32_t>(p);
    }

    // The match at p with the best gain over literals (length, distance); length 0 when none pays.
    void Find(size_t p, size_t* bestLength, size_t* bestDistance) const {
        *bestLength = 0;
        *bestDistance = 0;
        if (p + kMinMatch > size) return;
        size_t limit = std::min(kMaxMatch, size - p);
        long bestGain = 0;
        int32_t candidate = head[Hash4(data + p, bits)];
        for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain, candidate = prev[candidate]) {
            size_t c = static_cast<size_t>(candidate);
            size_t distance = p - c;
            // Chains run newest first, so every later candidate is farther still.
            if (distance > kMaxDistance) break;
            // A candidate that differs at the byte just past the best length cannot beat it, being
            // also farther away.
            if (*bestLength && data[c + *bestLength] != data[p + *bestLength]) continue;
            size_t n = 0;
            while (n < limit && data[c + n] == data[p + n]) ++n;
            if (n < kMinMatch) continue;
            long gain = static_cast<long>(n) - static_cast<long>(MatchCost(n, distance));
            if (gain > bestGain) {
                bestGain = gain;
                *bestLength = n;
                *bestDistance = distance;
                // Nothing longer exists, and farther candidates cost at least as much.
                if (n == limit) break;
            }
        }
    }
};

// A byte equal to the key is doubled and costs two bytes.
void PutLiteral(std::vector<uint8_t>* out, uint8_t byte, uint8_t key) {
    out->push_back(byte);
    if (byte == key) out->push_back(key);
}

void PutMatch(std::vector<uint8_t>* out, size_t length, size_t distance, uint8_t key) {
    size_t extra = length - 4;
    size_t width = DistanceWidth(distance);
    // Extra's low five bits go in bits 3 to 7, bit 2 flags an extension byte, bits 0 and 1 hold
    // the width minus one; the largest code is 254, so the bump below still fits. Example: length
    // 10 at distance 5 gives code 48, written as 49 when the key is 20.
    uint32_t code = static_cast<uint32_t>(((extra & 31) << 3) | (extra > 31 ? 4 : 0) | (width - 1));
    out->push_back(key);
    // The codes skip the key value, which marks a literal key byte.
    out->push_back(static_cast<uint8_t>(code >= key ? code + 1 : code));
    if (extra > 31) out->push_back(static_cast<uint8_t>(extra >> 5));
    size_t field = distance - 1;
    // Little-endian.
    for (size_t i = 0; i < width; ++i) out->push_back(static_cast<uint8_t>(field >> (8 * i)));
}

// Overwrites four bytes already present, little-endian.
void Put32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Append16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}
void Append32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Append64(std::vector<uint8_t>* out, uint64_t v) {
    Append32(out, static_cast<uint32_t>(v));
    Append32(out, static_cast<uint32_t>(v >> 32));
}

// Fills error and returns false for names the archive cannot hold.
bool NameIsAcceptable(const std::string& name, std::string* error) {
    if (name.empty() || name == "." || name == "..") {
        *error = "unusable name \"" + name + "\"";
        return false;
    }
    if (name.size() > kArchiveNameMax) {
        *error = "name too long: " + name;
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // A Shift-JIS trail byte equal to '\' belongs to a character, not a separator.
        if (IsSjisLeadByte(c) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/' || c == 0) {
            *error = "name holds a separator: " + name;
            return false;
        }
    }
    return true;
}

// packedSize stays kArchiveNotPacked for stored files and directories; dataOffset counts from the
// start of the data block.
struct EntryPlan {
    const ArchivePackNode* node;
    uint32_t dataOffset = 0;
    uint32_t packedSize = kArchiveNotPacked;
    uint32_t nameOffset = 0;
};

} // namespace

// Output: a header of kArchivePackedHeaderSize bytes holding the original size, the whole packed
// size and the key, then literals and match tokens. Empty input gives just the header, with size
// 0.
void EncodeArchiveData(const uint8_t* data, size_t size, std::vector<uint8_t>* packed) {
    packed->clear();
    uint32_t count[256] = {};
    for (size_t i = 0; i < size; ++i) ++count[data[i]];
    // The key is the least frequent byte value, the lowest on ties, so doubled literals are
    // rarest.
    uint8_t key = 0;
    for (int b = 1; b < 256; ++b)
        if (count[b] < count[key]) key = static_cast<uint8_t>(b);

    packed->resize(kArchivePackedHeaderSize);
    packed->reserve(size / 2 + 64);
    MatchFinder finder(data, size);
    size_t p = 0;
    while (p < size) {
        size_t length, distance;
        finder.Find(p, &length, &distance);
        if (length != 0 && p + 1 < size) {
            // One step of lazy matching: a better match one byte later wins over this one.
            finder.Insert(p);
            size_t nextLength, nextDistance;
            finder.Find(p + 1, &nextLength, &nextDistance);
            long gain = static_cast<long>(length) - static_cast<long>(MatchCost(length, distance));
            // Deferring emits a literal at p first, costing one byte, hence the - 1.
            long nextGain = nextLength ? static_cast<long>(nextLength) - static_cast<long>(MatchCost(nextLength, nextDistance)) - 1 : 0;
            if (nextGain > gain) {
                PutLiteral(packed, data[p], key);
                ++p;
                continue;
            }
            PutMatch(packed, length, distance, key);
            // p is already inserted; the rest of the match follows, so later matches can start
            // inside it.
            for (size_t i = 1; i < length; ++i) finder.Insert(p + i);
            p += length;
            continue;
        }
        if (length != 0) {
            PutMatch(packed, length, distance, key);
            for (size_t i = 0; i < length; ++i) finder.Insert(p + i);
            p += length;
            continue;
        }
        finder.Insert(p);
        PutLiteral(packed, data[p], key);
        ++p;
    }
    // Sizes are written last, once known.
    Put32(packed, 0, static_cast<uint32_t>(size));
    Put32(packed, 4, static_cast<uint32_t>(packed->size()));
    (*packed)[8] = key;
}

// Returns 0 with the image, or -1 with error set; error may be null.
int BuildArchiveImage(const ArchivePackNode& root, const ArchivePackOptions& options, std::vector<uint8_t>* image,
                      std::string* error) {
    std::string scratch;
    if (!error) error = &scratch;
    if (options.version < 0 || options.version >= kArchiveVersionLimit) {
        *error = "unsupported version";
        return -1;
    }
    // Packed-capable versions give each entry a packed-size field.
    const bool entries44 = options.version >= kArchiveVersionPacked;
    const size_t entrySize = entries44 ? kArchiveEntrySize : kArchiveEntrySizeOld;

    // Directories in breadth-first order; each one's children take consecutive file-table entries.
    std::vector<const ArchivePackNode*> dirs{&root};
    // dirFirst and dirOwnEntry are byte offsets in the file table, dirParent a byte offset in the
    // directory table; the root's own entry and parent are kArchiveNoParent.
    std::vector<uint32_t> dirFirst, dirOwnEntry{kArchiveNoParent}, dirParent{kArchiveNoParent};
    std::vector<EntryPlan> entries;
    std::vector<uint32_t> childDirIndex; // per entry: index in dirs for directories
    for (size_t d = 0; d < dirs.size(); ++d) {
        dirFirst.push_back(static_cast<uint32_t>(entries.size() * entrySize));
        // Names in one directory must stay distinct after folding, which ignores letter case.
        std::set<std::string> folded;
        for (const ArchivePackNode& child : dirs[d]->children) {
            if (!NameIsAcceptable(child.name, error)) return -1;
            ArchiveFoldedName f;
            FoldArchiveName(child.name.c_str(), &f);
            if (!folded.insert(std::string(reinterpret_cast<char*>(f.bytes), f.length * 4u)).second) {
                *error = "two names differ only in letter case: " + child.name;
                return -1;
            }
            entries.push_back({&child});
            childDirIndex.push_back(0);
            if (child.directory) {
                childDirIndex.back() = static_cast<uint32_t>(dirs.size());
                dirs.push_back(&child);
                dirOwnEntry.push_back(static_cast<uint32_t>((entries.size() - 1) * entrySize));
                // Directory d sits at d * kArchiveDirectorySize in the directory table.
                dirParent.push_back(static_cast<uint32_t>(d * kArchiveDirectorySize));
            }
        }
    }

    // Data, right behind the header.
    std::vector<uint8_t> data;
    for (EntryPlan& e : entries) {
        if (e.node->directory) continue;
        const std::vector<uint8_t>& bytes = e.node->data;
        e.dataOffset = static_cast<uint32_t>(data.size());
        std::vector<uint8_t> packed;
        // Compressed only for versions with a packed-size field, when asked, for non-empty files,
        // and kept only when smaller.
        if (entries44 && options.compress && !bytes.empty()) EncodeArchiveData(bytes.data(), bytes.size(), &packed);
        if (!packed.empty() && packed.size() < bytes.size()) {
            e.packedSize = static_cast<uint32_t>(packed.size());
            data.insert(data.end(), packed.begin(), packed.end());
        } else {
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
        // Offsets and sizes are 32-bit.
        if (bytes.size() > 0xFFFFFFFFu || data.size() + kArchiveHeaderSize > 0xFFFFFFFFu) {
            *error = "more than 4 GiB of data";
            return -1;
        }
    }

    // Head block: name table, file table, directory table.
    std::vector<uint8_t> head;
    // Each name record: folded length and sum in 16 bits each, the folded bytes, the stored name
    // with a terminating 0, padded to a multiple of 4, so a 13-byte record grows to 16.
    for (EntryPlan& e : entries) {
        e.nameOffset = static_cast<uint32_t>(head.size());
        ArchiveFoldedName f;
        FoldArchiveName(e.node->name.c_str(), &f);
        Append16(&head, f.length);
        Append16(&head, f.sum);
        head.insert(head.end(), f.bytes, f.bytes + f.length * 4u);
        head.insert(head.end(), e.node->name.begin(), e.node->name.end());
        head.push_back(0);
        while (head.size() % 4) head.push_back(0);
    }
    // Table offsets count from the start of the head block.
    const uint32_t fileTableOffset = static_cast<uint32_t>(head.size());
    // Each entry takes 40 bytes, or 44 with the packed size.
    for (size_t i = 0; i < entries.size(); ++i) {
        const EntryPlan& e = entries[i];
        const ArchivePackNode& n = *e.node;
        Append32(&head, e.nameOffset);
        Append32(&head, n.directory ? kArchiveAttributeDirectory : kArchiveAttributeArchive);
        Append64(&head, n.creationTime);
        Append64(&head, n.lastWriteTime); // last access: the last write
        Append64(&head, n.lastWriteTime);
        // A directory entry points at its directory-table record instead of data.
        Append32(&head, n.directory ? static_cast<uint32_t>(childDirIndex[i] * kArchiveDirectorySize) : e.dataOffset);
        Append32(&head, n.directory ? 0 : static_cast<uint32_t>(n.data.size()));
        if (entries44) Append32(&head, n.directory ? kArchiveNotPacked : e.packedSize);
    }
    const uint32_t directoryTableOffset = static_cast<uint32_t>(head.size());
    // Per directory: its own entry, its parent, its child count and its first child's file-table
    // offset, 0 when it has none.
    for (size_t d = 0; d < dirs.size(); ++d) {
        Append32(&head, dirOwnEntry[d]);
        Append32(&head, dirParent[d]);
        Append32(&head, static_cast<uint32_t>(dirs[d]->children.size()));
        Append32(&head, dirs[d]->children.empty() ? 0 : dirFirst[d]);
    }
    if (data.size() + head.size() + kArchiveHeaderSize > 0xFFFFFFFFu) {
        *error = "archive larger than 4 GiB";
        return -1;
    }

    image->clear();
    // Magic and version in 16 bits, then head size, data offset, head offset and the two table
    // offsets in 32 bits; the data offsets assume this fills kArchiveHeaderSize bytes.
    Append16(image, kArchiveMagic);
    Append16(image, static_cast<uint32_t>(options.version));
    Append32(image, static_cast<uint32_t>(head.size()));
    Append32(image, static_cast<uint32_t>(kArchiveHeaderSize));
    Append32(image, static_cast<uint32_t>(kArchiveHeaderSize + data.size()));
    Append32(image, fileTableOffset);
    Append32(image, directoryTableOffset);
    // Image order: header, data, head block.
    image->insert(image->end(), data.begin(), data.end());
    image->insert(image->end(), head.begin(), head.end());
    if (options.scramble) {
        uint8_t key[kArchiveKeySize];
        // An empty key string selects the default key.
        BuildArchiveKey(options.keyString.empty() ? nullptr : options.keyString.c_str(), key);
        // The whole image, header included, is scrambled from file offset 0.
        ApplyArchiveKey(image->size(), image->data(), 0, key);
    }
    return 0;
}

// Fills node->children recursively; -1 with error on any unreadable entry.
static int LoadFolder(const std::string& folder, ArchivePackNode* node, std::string* error) {
    DIR* d = opendir(folder.c_str());
    if (!d) {
        *error = "cannot read folder " + folder;
        return -1;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    }
    closedir(d);
    // Sorting by the bytes of the names fixes the entry order whatever order readdir gives.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string full = folder + "/" + name;
        struct statx sx;
        // Flags 0 follow symbolic links, so a link is stored as what it points to.
        if (statx(AT_FDCWD, full.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
            *error = "cannot read " + full;
            return -1;
        }
        if (!S_ISDIR(sx.stx_mode) && !S_ISREG(sx.stx_mode)) continue; // sockets, devices: not data
        ArchivePackNode child;
        // Names are stored in Shift-JIS; a name without that form stops the load.
        if (sys::Utf8ToShiftJis(name.c_str(), &child.name) != 0) {
            *error = "name has no Shift-JIS form: " + full;
            return -1;
        }
        child.lastWriteTime = UnixTimeToFileTime(sx.stx_mtime.tv_sec);
        // File systems without a birth time give the last write time instead.
        child.creationTime = (sx.stx_mask & STATX_BTIME) ? UnixTimeToFileTime(sx.stx_btime.tv_sec) : child.lastWriteTime;
        if (S_ISDIR(sx.stx_mode)) {
            child.directory = true;
            if (LoadFolder(full, &child, error) != 0) return -1;
        } else {
            std::ifstream in(full, std::ios::binary);
            child.data.assign(std::istreambuf_iterator<char>(in), {});
            // A stream that is not good counts as failed only when it has not reached the end.
            if (!in.good() && !in.eof()) {
                *error = "cannot read " + full;
                return -1;
            }
        }
        node->children.push_back(std::move(child));
    }
    return 0;
}

int LoadArchivePackTree(const std::string& folder, ArchivePackNode* root, std::string* error) {
    std::string scratch;
    if (!error) error = &scratch;
    *root = ArchivePackNode{};
    root->directory = true;
    return LoadFolder(folder, root, error);
}
