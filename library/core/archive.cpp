// Data archives: key building and scrambling, the LZ decoder, name folding, opening with a full
// check of the head block, and directory walking. Archives are outside input: every offset is
// checked before it is used.
#include "library/core/archive.h"

#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/core/text.h"
#include "library/core/threadedfile.h"

#include <cstring>
#include <vector>

// Used by BuildArchiveKey only when the key string is null or empty; the bytes still pass through
// that function's per-position transform.
const uint8_t kArchiveDefaultKeySource[kArchiveKeySize] = {0x52, 0x65, 0x44, 0x69, 0x76, 0x75,
                                                           0x76, 0x2D, 0x41, 0x72, 0x63, 0x21};
// Copied over the built key by OpenArchiveStreamed when the header does not read as an archive; it
// is not transformed.
const uint8_t kArchiveFallbackKey[kArchiveKeySize] = {0};

namespace {

// Values are assembled byte by byte in little-endian order, whatever the host's byte order. Bytes
// 0x34 0x12 read as 0x1234.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Read64(const uint8_t* p) { return Read32(p) | (static_cast<uint64_t>(Read32(p + 4)) << 32); }

// Reversible byte transforms for BuildArchiveKey. Swap exchanges the nibbles (0x3C to 0xC3); RotR3
// moves 0x01 to 0x20, and RotL3 undoes it.
uint8_t Not(uint8_t k) { return static_cast<uint8_t>(~k); }
uint8_t Swap(uint8_t k) { return static_cast<uint8_t>((k >> 4) | (k << 4)); }
uint8_t RotR3(uint8_t k) { return static_cast<uint8_t>((k >> 3) | (k << 5)); }
uint8_t RotL3(uint8_t k) { return static_cast<uint8_t>((k << 3) | (k >> 5)); }

// Fields sit at byte offsets 0, 2, 4, 8, 12, 16 and 20, filling the 24 bytes of
// kArchiveHeaderSize.
void ParseHeader(const uint8_t* b, ArchiveHeader* h) {
    h->magic = Read16(b);
    h->version = Read16(b + 2);
    h->headSize = Read32(b + 4);
    h->dataAddress = Read32(b + 8);
    h->headAddress = Read32(b + 12);
    h->fileTableOffset = Read32(b + 16);
    h->directoryTableOffset = Read32(b + 20);
}

// Checks the head block once, so the walks below never leave it: the directory tree from the root
// (each record inside the directory table's part of the block, each visited once, its parent link
// right), each directory's entries inside the file table on entry boundaries and owned by one
// directory only, and each entry's name record (folded name with its zero padding, a terminated
// stored name shorter than 260 bytes) inside the block.
bool ValidateHead(const ArchiveState* a) {
    const uint64_t headSize = a->header.headSize;
    const uint64_t fileTable = a->header.fileTableOffset;
    const uint64_t dirTable = a->header.directoryTableOffset;
    const uint64_t entrySize = a->entrySize;
    // Besides bounding the tables, this test keeps the subtractions in the two vector sizes below
    // from wrapping, and it makes sure the root record fits.
    if (fileTable > headSize || dirTable + kArchiveDirectorySize > headSize) return false;
    // One flag per 16-byte slot from the directory table to the block's end. With headSize 100 and
    // dirTable 36 that gives 64 / 16 + 1 = 5 slots. A slot met twice means a loop or a shared
    // subdirectory, and without this flag the walk would never end.
    std::vector<bool> dirSeen((headSize - dirTable) / kArchiveDirectorySize + 1, false);
    std::vector<bool> entryOwned((headSize - fileTable) / entrySize + 1, false);
    struct Pending {
        uint32_t offset;
        uint32_t parent;
    };
    // The walk starts at the root, offset 0, whose stored parent must be kArchiveNoParent.
    std::vector<Pending> stack{{0, kArchiveNoParent}};
    while (!stack.empty()) {
        Pending d = stack.back();
        stack.pop_back();
        // Alignment and bounds are checked before the record is read, so dirIndex always falls
        // inside dirSeen.
        if (d.offset % kArchiveDirectorySize != 0 || dirTable + d.offset + kArchiveDirectorySize > headSize)
            return false;
        size_t dirIndex = d.offset / kArchiveDirectorySize;
        if (dirSeen[dirIndex]) return false;
        dirSeen[dirIndex] = true;
        const uint8_t* rec = a->head + dirTable + d.offset;
        // Each record's parent link must equal the directory whose entry led to it, so ".." in
        // ChangeArchiveDir returns to the right place.
        if (Read32(rec + 4) != d.parent) return false;
        uint64_t count = Read32(rec + 8);
        uint64_t first = Read32(rec + 12);
        // An empty directory's first-entry field is never used, so its range check is skipped.
        if (count == 0) continue;
        // The arithmetic is 64-bit, so count * entrySize cannot wrap: 0xFFFFFFFF * 44 still fits.
        if (first % entrySize != 0 || fileTable + first + count * entrySize > headSize) return false;
        for (uint64_t i = 0; i < count; ++i) {
            // Since the range check passed, this index is below the (headSize - fileTable) /
            // entrySize + 1 flags of entryOwned.
            size_t index = static_cast<size_t>(first / entrySize + i);
            if (entryOwned[index]) return false;
            entryOwned[index] = true;
            const uint8_t* e = a->head + fileTable + first + i * entrySize;
            uint64_t nameOffset = Read32(e);
            // A name record is a 4-byte head (16-bit length in 4-byte units, 16-bit sum), then the
            // folded bytes, then the zero-terminated stored name.
            if (nameOffset + 4 > headSize) return false;
            uint64_t folded = static_cast<uint64_t>(Read16(a->head + nameOffset)) * 4;
            // A length of 3 means 12 folded bytes. At most 260 bytes are allowed, matching
            // FoldArchiveName for a 259-byte name.
            if (folded == 0 || folded > kArchiveNameMax + 1 || nameOffset + 4 + folded > headSize) return false;
            // The last folded byte must be zero, as the padding from FoldArchiveName always leaves
            // one; GetArchiveFoldedName relies on that terminator.
            if (a->head[nameOffset + 4 + folded - 1] != 0) return false;
            uint64_t stored = nameOffset + 4 + folded;
            // The search is bounded by the block's end. When stored equals headSize the length is
            // 0 and memchr finds nothing, so the entry is refused.
            const void* end = std::memchr(a->head + stored, 0, headSize - stored);
            // The terminator may lie at most 259 bytes past the name's start, so the stored name
            // is at most kArchiveNameMax bytes long.
            if (!end || static_cast<const uint8_t*>(end) - (a->head + stored) > static_cast<ptrdiff_t>(kArchiveNameMax))
                return false;
            // A directory entry's data offset is a directory-table offset. It is pushed with this
            // directory as its expected parent. The data offsets of files are checked later, in
            // ArchiveMemberDataAddress.
            if (Read32(e + 4) & kArchiveAttributeDirectory) stack.push_back({Read32(e + 32), d.offset});
        }
    }
    return true;
}

// The end of the component that starts at p: the next '\' outside a Shift-JIS pair, or the end.
const char* ComponentEnd(const char* p) {
    while (*p && *p != '\\') {
        // A lead byte counts together with its trail byte, so a trail byte 0x5C does not end the
        // component. A lead byte right before the terminator is taken alone, so p never passes the
        // end.
        if (IsSjisLeadByte(static_cast<unsigned char>(*p)) && p[1] != 0) ++p;
        ++p;
    }
    return p;
}

// Scans the current directory in table order and returns the first entry of the wanted kind with
// this folded name. A file and a directory with the same name are therefore told apart.
bool FindInCurrent(const ArchiveState* a, const ArchiveFoldedName& name, bool wantDirectory, ArchiveEntry* out) {
    ArchiveDirectory dir;
    GetArchiveDirectory(a, a->currentDir, &dir);
    for (uint32_t i = 0; i < dir.entryCount; ++i) {
        ArchiveEntry e;
        GetArchiveDirectoryEntry(a, dir, i, &e);
        bool isDirectory = (e.attributes & kArchiveAttributeDirectory) != 0;
        if (isDirectory == wantDirectory && ArchiveNameMatches(a, e, name)) {
            *out = e;
            return true;
        }
    }
    return false;
}

} // namespace

void BuildArchiveKey(const char* keyString, uint8_t key[kArchiveKeySize]) {
    // The key string repeats cyclically over 12 bytes: "abc" gives a b c a b c and so on. Only its
    // first 12 characters count.
    size_t n = keyString ? std::strlen(keyString) : 0;
    for (size_t i = 0; i < kArchiveKeySize; ++i)
        key[i] = n == 0 ? kArchiveDefaultKeySource[i] : static_cast<uint8_t>(keyString[i % n]);
    // Each position gets its own fixed transform. With key[3] = 0x12, Swap gives 0x21 and Not
    // gives 0xDE.
    key[0] = Not(key[0]);
    key[1] = Swap(key[1]);
    key[2] = static_cast<uint8_t>(key[2] ^ 0x8A);
    key[3] = Not(Swap(key[3]));
    key[4] = Not(key[4]);
    key[5] = static_cast<uint8_t>(key[5] ^ 0xAC);
    key[6] = Not(key[6]);
    key[7] = Not(RotR3(key[7]));
    key[8] = RotL3(key[8]);
    key[9] = static_cast<uint8_t>(key[9] ^ 0x7F);
    key[10] = static_cast<uint8_t>(Swap(key[10]) ^ 0xD6);
    key[11] = static_cast<uint8_t>(key[11] ^ 0xCC);
}

void ApplyArchiveKey(size_t length, void* buffer, uint64_t filePosition, const uint8_t key[kArchiveKeySize]) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    // The key byte depends only on the absolute file offset, modulo 12, so any range can be
    // unscrambled on its own. With filePosition 10 and length 30: bytes 0 and 1 use key[10] and
    // key[11], the 12-byte groups cover bytes 2..25, and bytes 26..29 use key[0..3].
    size_t k = static_cast<size_t>(filePosition % kArchiveKeySize);
    // Up to a key boundary byte by byte, then whole 12-byte groups against the key as it stands.
    size_t i = 0;
    for (; i < length && k != 0; ++i) {
        p[i] ^= key[k];
        k = k + 1 == kArchiveKeySize ? 0 : k + 1;
    }
    uint32_t w32[3];
    // Key and data are copied into words the same way, so the XOR per word equals the XOR per byte
    // on any byte order, and no unaligned access happens.
    std::memcpy(w32, key, kArchiveKeySize);
    for (; i + kArchiveKeySize <= length; i += kArchiveKeySize) {
        uint32_t v[3];
        std::memcpy(v, p + i, kArchiveKeySize);
        v[0] ^= w32[0];
        v[1] ^= w32[1];
        v[2] ^= w32[2];
        std::memcpy(p + i, v, kArchiveKeySize);
    }
    // The group loop always stops on a key boundary, so the tail starts again at key[0].
    for (size_t j = 0; i < length; ++i, ++j) p[i] ^= key[j];
}

int ReadArchiveKeyed(int64_t position, void* buffer, size_t length, const uint8_t key[kArchiveKeySize],
                     FileHandle file) {
    // position only sets the key phase; bytes are read from wherever the file stands now, so
    // callers seek first.
    if (position < 0) position = ThreadFileTell(file);
    if (position < 0) return -1;
    if (length == 0) return 0;
    // One element of length bytes: nothing at all is read when fewer remain.
    if (ThreadFileRead(buffer, length, 1, file) != 1) return -1;
    // The threaded reader is waited on before its byte count is checked, so the count belongs to
    // this read.
    ThreadFileWaitIdle(file);
    if (ThreadFileLastReadBytes(file) != static_cast<int64_t>(length)) return -1;
    ApplyArchiveKey(length, buffer, static_cast<uint64_t>(position), key);
    return 0;
}

int64_t DecodeArchiveData(const uint8_t* packed, size_t packedLength, uint8_t* destination,
                          size_t destinationSize) {
    // The 9-byte header holds the full size, the packed size including the header, and the byte
    // that marks tokens.
    if (!packed || packedLength < kArchivePackedHeaderSize) return -1;
    const uint32_t full = Read32(packed);
    const uint32_t packedSize = Read32(packed + 4);
    const uint8_t key = packed[8];
    if (packedSize != packedLength) return -1;
    // With a null destination the call only reports the full size, for sizing a buffer.
    if (!destination) return full;
    if (full > destinationSize) return -1;

    const uint8_t* in = packed + kArchivePackedHeaderSize;
    const uint8_t* const end = packed + packedLength;
    uint8_t* out = destination;
    uint8_t* const outEnd = destination + full;
    while (in < end) {
        if (*in != key) {
            // A run of literals up to the next key byte, copied at once.
            const uint8_t* stop = static_cast<const uint8_t*>(std::memchr(in, key, static_cast<size_t>(end - in)));
            size_t run = static_cast<size_t>((stop ? stop : end) - in);
            if (run > static_cast<size_t>(outEnd - out)) return -1;
            std::memcpy(out, in, run);
            out += run;
            in += run;
            continue;
        }
        // A token needs the key byte and a code byte. A lone key byte at the end is damage.
        if (end - in < 2) return -1;
        uint32_t code = in[1];
        in += 2;
        // The key byte twice stands for one literal key byte.
        if (code == key) {
            if (out == outEnd) return -1;
            *out++ = key;
            continue;
        }
        // Codes above the key are stored one higher, so that the key value itself stays free for
        // the literal. With key 0x40, code 0x41 means 0x40.
        if (code > key) --code;
        // Code 0x2D (0b101101) gives a length of 5 from bits 3..7. Bit 2 adds the next byte
        // shifted by 5, so a next byte of 1 gives 37, then 41 after the minimum of 4 is added.
        // Bits 0..1 give a distance width of 2 bytes.
        size_t length = code >> 3;
        if (code & 4) {
            if (in == end) return -1;
            length |= static_cast<size_t>(*in++) << 5;
        }
        length += 4;
        size_t width = (code & 3) + 1;
        if (width == 4 || static_cast<size_t>(end - in) < width) return -1;
        size_t distance = in[0];
        if (width > 1) distance |= static_cast<size_t>(in[1]) << 8;
        if (width > 2) distance |= static_cast<size_t>(in[2]) << 16;
        // Distance 0 means the byte just written, since 1 is added.
        distance += 1;
        in += width;
        // The copy must start inside the output already produced and must fit in what remains of
        // the full size.
        if (distance > static_cast<size_t>(out - destination) || length > static_cast<size_t>(outEnd - out))
            return -1;
        const uint8_t* from = out - distance;
        // A copy that does not overlap goes in one block, and distance 1 repeats a single byte.
        // Every other distance takes the byte loop.
        if (distance >= length) {
            std::memcpy(out, from, length);
            out += length;
        } else if (distance == 1) {
            std::memset(out, *from, length);
            out += length;
        } else {
            // Overlapping: the copy repeats the last distance bytes, as a byte-wise copy would.
            for (size_t i = 0; i < length; ++i) out[i] = from[i];
            out += length;
        }
    }
    // The output must fill the full size exactly; coming up short counts as damage too.
    if (out != outEnd) return -1;
    return full;
}

int FoldArchiveName(const char* component, ArchiveFoldedName* out) {
    const char* end = ComponentEnd(component);
    size_t n = static_cast<size_t>(end - component);
    if (n > kArchiveNameMax) return -1;
    // The buffer is zeroed first, which makes the padding zero; ValidateHead and
    // ArchiveNameMatches compare those bytes.
    std::memset(out->bytes, 0, sizeof(out->bytes));
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = static_cast<uint8_t>(component[i]);
        // A Shift-JIS pair is copied unchanged, without case folding, and both bytes count toward
        // the sum.
        if (IsSjisLeadByte(c) && i + 1 < n) {
            out->bytes[i] = c;
            out->bytes[i + 1] = static_cast<uint8_t>(component[i + 1]);
            sum += c + static_cast<uint8_t>(component[i + 1]);
            ++i;
            continue;
        }
        // Only ASCII a..z are upper-cased; other single bytes stay as they are.
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 0x20);
        out->bytes[i] = c;
        sum += c;
    }
    // The length is rounded up to whole 4-byte units and always leaves at least one zero byte. n =
    // 5 gives 2 units (3 zero bytes), n = 4 gives 2 (4 zero bytes), and n = 0 gives 1.
    out->length = static_cast<uint16_t>(((n + 4) & ~static_cast<size_t>(3)) / 4);
    out->sum = static_cast<uint16_t>(sum);
    return static_cast<int>(n);
}

int OpenArchiveStreamed(ArchiveState* archive, const char* path, const char* keyString, std::string* why) {
    // The struct is zeroed first, so a refusal before the file opens makes CloseArchive return at
    // once.
    std::memset(archive, 0, sizeof(*archive));
    const auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        CloseArchive(archive);
        return -1;
    };
    FileHandle file = ThreadFileOpen(path, 0, 1, 1);
    if (!file) return refuse("it cannot be opened");
    archive->file = file;
    archive->fileSize = static_cast<uint64_t>(ThreadFileSize(file));
    BuildArchiveKey(keyString, archive->key);

    uint8_t raw[kArchiveHeaderSize];
    bool read = ReadArchiveKeyed(0, raw, sizeof(raw), archive->key, file) == 0;
    ParseHeader(raw, &archive->header);
    // A wrong key or a short file leads to one retry with the fallback key. The first read moved
    // the file position, so it seeks back to 0 first.
    if (!read || archive->header.magic != kArchiveMagic) {
        std::memcpy(archive->key, kArchiveFallbackKey, kArchiveKeySize);
        read = ThreadFileSeek(file, 0, kFileSeekSet) == 0 && ReadArchiveKeyed(0, raw, sizeof(raw), archive->key, file) == 0;
        ParseHeader(raw, &archive->header);
    }
    const ArchiveHeader& h = archive->header;
    if (!read) return refuse("it is shorter than an archive's header");
    if (h.magic != kArchiveMagic) return refuse("it is not a data archive of this game (its header is foreign or damaged)");
    if (h.version >= kArchiveVersionLimit) return refuse("it is an archive of a later version");
    // The sum is taken in 64 bits, so a large head address cannot wrap past the file size.
    if (h.headSize == 0 || static_cast<uint64_t>(h.headAddress) + h.headSize > archive->fileSize)
        return refuse("its index lies past its end: the file is cut short");
    // The version selects between the 44-byte and the 40-byte entry layout.
    archive->entrySize = static_cast<uint32_t>(h.version >= kArchiveVersionPacked ? kArchiveEntrySize
                                                                                   : kArchiveEntrySizeOld);
    archive->head = static_cast<uint8_t*>(SV_ALLOC(h.headSize));
    if (archive->head == nullptr) return refuse("there is no memory for its index");
    // The head is read at its own address, so the key phase matches the bytes' file offsets.
    if (ThreadFileSeek(file, h.headAddress, kFileSeekSet) != 0 ||
        ReadArchiveKeyed(h.headAddress, archive->head, h.headSize, archive->key, file) != 0)
        return refuse("its index cannot be read");
    if (!ValidateHead(archive)) return refuse("its index is damaged");
    // Open archives always start at the root.
    archive->currentDir = 0;
    return 0;
}

int CloseArchive(ArchiveState* archive) {
    // A null archive, or one that is not open, returns 0. The final memset makes a second close do
    // nothing.
    if (!archive || !archive->file) return 0;
    ThreadFileClose(archive->file);
    if (archive->head) SV_FREE(archive->head);
    std::memset(archive, 0, sizeof(*archive));
    return 0;
}

// No bounds checks are made here: offsets must come from the head block checked at open, or from a
// record or entry that ValidateHead reached.
void GetArchiveDirectory(const ArchiveState* a, uint32_t offset, ArchiveDirectory* out) {
    const uint8_t* rec = a->head + a->header.directoryTableOffset + offset;
    out->ownEntry = Read32(rec);
    out->parent = Read32(rec + 4);
    out->entryCount = Read32(rec + 8);
    out->firstEntry = Read32(rec + 12);
    out->offset = offset;
}

void GetArchiveDirectoryEntry(const ArchiveState* a, const ArchiveDirectory& dir, uint32_t i, ArchiveEntry* out) {
    uint32_t at = dir.firstEntry + i * a->entrySize;
    const uint8_t* e = a->head + a->header.fileTableOffset + at;
    out->nameOffset = Read32(e);
    out->attributes = Read32(e + 4);
    out->creationTime = Read64(e + 8);
    out->lastAccessTime = Read64(e + 16);
    out->lastWriteTime = Read64(e + 24);
    out->dataOffset = Read32(e + 32);
    out->size = Read32(e + 36);
    // Only 44-byte entries carry a packed size; older entries always report stored data.
    out->packedSize = a->entrySize >= kArchiveEntrySize ? Read32(e + 40) : kArchiveNotPacked;
    out->tableOffset = at;
}

const char* GetArchiveFoldedName(const ArchiveState* a, const ArchiveEntry& e) {
    // The folded name follows the 4-byte name head. The stored name comes after the folded bytes:
    // with length 2 it starts at nameOffset + 12.
    return reinterpret_cast<const char*>(a->head + e.nameOffset + 4);
}

const char* GetArchiveStoredName(const ArchiveState* a, const ArchiveEntry& e) {
    return reinterpret_cast<const char*>(a->head + e.nameOffset + 4 + Read16(a->head + e.nameOffset) * 4u);
}

bool ArchiveNameMatches(const ArchiveState* a, const ArchiveEntry& e, const ArchiveFoldedName& name) {
    const uint8_t* rec = a->head + e.nameOffset;
    // The length and sum are compared first as a quick filter, then the folded bytes including
    // their zero padding.
    return Read16(rec) == name.length && Read16(rec + 2) == name.sum &&
           std::memcmp(rec + 4, name.bytes, name.length * 4u) == 0;
}

int FindArchiveDirEntry(ArchiveState* archive, const ArchiveFoldedName& name) {
    ArchiveEntry e;
    if (!FindInCurrent(archive, name, true, &e)) return -1;
    // A directory entry's data offset is the offset of its record in the directory table.
    archive->currentDir = e.dataOffset;
    return 0;
}

int ChangeArchiveDir(ArchiveState* archive, const char* path, int restore, ArchiveFoldedName* lastName) {
    // ".", "\" and ".." are special only as the whole path; inside a longer path ".." is looked up
    // as an ordinary name.
    if (std::strcmp(path, ".") == 0) return 0;
    if (std::strcmp(path, "\\") == 0) {
        archive->currentDir = 0;
        return 0;
    }
    if (std::strcmp(path, "..") == 0) {
        ArchiveDirectory dir;
        GetArchiveDirectory(archive, archive->currentDir, &dir);
        // The root has no parent, so ".." from the root fails and the current directory stays
        // where it was.
        if (dir.parent == kArchiveNoParent) return -1;
        archive->currentDir = dir.parent;
        return 0;
    }
    const uint32_t previous = archive->currentDir;
    const char* p = path;
    if (*p == '\\') {
        archive->currentDir = 0;
        ++p;
    }
    ArchiveFoldedName name;
    while (*p) {
        if (FoldArchiveName(p, &name) < 0 || FindArchiveDirEntry(archive, name) != 0) {
            // Without restore, a miss leaves the current directory at the last component reached.
            if (restore) archive->currentDir = previous;
            return -1;
        }
        if (lastName) *lastName = name;
        p = ComponentEnd(p);
        // A trailing '\' is skipped, so "a\" moves into a.
        if (*p == '\\') ++p;
    }
    return 0;
}

int FindArchiveFileEntry(const char* path, ArchiveState* archive, ArchiveEntry* out) {
    // Split at the last '\' outside a Shift-JIS pair.
    const char* fileName = path;
    // After the loop, fileName points past the last separator. For "a\b\c.txt" it points at
    // "c.txt".
    for (const char* p = path; *p;) {
        const char* e = ComponentEnd(p);
        if (*e == '\\') fileName = e + 1;
        p = *e ? e + 1 : e;
    }
    const uint32_t previous = archive->currentDir;
    int result = -1;
    bool reached = true;
    if (fileName != path) {
        size_t dirLength = static_cast<size_t>(fileName - path);
        std::vector<char> dirPart(path, path + dirLength);
        // "a\b\c.txt" leaves "a\b". "\c.txt" keeps "\" alone, which ChangeArchiveDir takes as the
        // root.
        if (dirLength > 1) dirPart.pop_back(); // the separator before the file name ("\" alone stays)
        dirPart.push_back(0);
        reached = ChangeArchiveDir(archive, dirPart.data(), 1, nullptr) == 0;
    }
    ArchiveFoldedName name;
    // A path ending in '\' leaves an empty file name and finds nothing.
    if (reached && *fileName && FoldArchiveName(fileName, &name) >= 0 && FindInCurrent(archive, name, false, out))
        result = 0;
    // The current directory is restored on success and on failure alike, so lookups never move it.
    archive->currentDir = previous;
    return result;
}

bool IsArchiveEntryPacked(const ArchiveState* archive, const ArchiveEntry& entry) {
    return archive->header.version >= kArchiveVersionPacked && entry.packedSize != kArchiveNotPacked;
}

int64_t ArchiveMemberDataAddress(const ArchiveState* archive, const ArchiveEntry& entry) {
    // The sum is taken in 64 bits, so it cannot wrap before the file-size check.
    uint64_t at = static_cast<uint64_t>(archive->header.dataAddress) + entry.dataOffset;
    bool packed = IsArchiveEntryPacked(archive, entry);
    uint64_t length = packed ? entry.packedSize : entry.size;
    if (packed && length < kArchivePackedHeaderSize) return -1;
    // No token yields more than 8195 bytes from 4 packed bytes: a larger full size cannot decode,
    // and refusing it here keeps a damaged entry from asking for a huge buffer.
    if (packed && entry.size > (static_cast<uint64_t>(length) - kArchivePackedHeaderSize) * 2049) return -1;
    if (at + length > archive->fileSize) return -1;
    return static_cast<int64_t>(at);
}

int ReadArchiveMemberData(ArchiveState* archive, const ArchiveEntry& entry, uint8_t* destination) {
    int64_t at = ArchiveMemberDataAddress(archive, entry);
    // The seek is needed because ReadArchiveKeyed reads at the current file position.
    if (at < 0 || ThreadFileSeek(archive->file, at, kFileSeekSet) != 0) return -1;
    if (!IsArchiveEntryPacked(archive, entry))
        return ReadArchiveKeyed(at, destination, entry.size, archive->key, archive->file);
    // Packed data is read into a temporary buffer, which is freed on every path below.
    uint8_t* packed = static_cast<uint8_t*>(SV_ALLOC(entry.packedSize));
    if (!packed) return -1;
    int result = -1;
    if (ReadArchiveKeyed(at, packed, entry.packedSize, archive->key, archive->file) == 0 &&
        DecodeArchiveData(packed, entry.packedSize, destination, entry.size) == entry.size)
        result = 0;
    SV_FREE(packed);
    return result;
}
