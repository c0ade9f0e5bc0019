// The archive tool's operations over the library's archive builder and reader.
#include "tools/archive/archivetool.h"

#include "library/core/archive.h"
#include "library/core/archivepack.h"
#include "platform/sys/codepage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace archivetool {

namespace {

// The library takes Shift-JIS paths.
bool LibraryPath(const std::string& utf8, std::string* sjis, std::string* error) {
    // The library sees only the converted bytes, never the UTF-8 ones. A nonzero result from the
    // conversion means the path has no Shift-JIS form.
    if (sys::Utf8ToShiftJis(utf8.c_str(), sjis) != 0) {
        *error = "path has no Shift-JIS form: " + utf8;
        return false;
    }
    return true;
}

// Default and Plain both pass a null key, so they open the same way. Only String hands its text to
// the library.
const char* KeyString(const KeyChoice& key) {
    // The plain choice opens through the fallback key whatever key is built first.
    return key.kind == KeyChoice::String ? key.keyString.c_str() : nullptr;
}

// An open archive that closes itself.
struct OpenArchive {
    // Filled by OpenArchiveStreamed and then read by Walk and ReadArchiveMemberData through
    // &state.
    ArchiveState state{};
    // Set only after a successful open, so a failed Open leaves nothing for the destructor to
    // close.
    bool open = false;
    // Closing happens on scope exit, so the early returns in ListArchive and ExtractArchive need
    // no cleanup of their own.
    ~OpenArchive() {
        if (open) CloseArchive(&state);
    }
    int Open(const std::string& path, const KeyChoice& key, std::string* error) {
        std::string sjis;
        if (!LibraryPath(path, &sjis, error)) return -1;
        if (OpenArchiveStreamed(&state, sjis.c_str(), KeyString(key)) != 0) {
            *error = "not an archive, a damaged one, or another key: " + path;
            return -1;
        }
        open = true;
        return 0;
    }
};

// The UTF-8 form of a stored name when it is safe as one component of a path.
bool SafeName(const char* stored, std::string* utf8, std::string* error) {
    // Cleared first, so a failed conversion cannot leave text from an earlier entry in the error
    // message.
    utf8->clear();
    // Each accepted name is exactly one path component. Empty, ".", ".." and any name holding '/'
    // or '\' are refused, so prefix + name can never climb out of or skip past its folder. For
    // example, a stored "a/../x" is refused for its '/'.
    if (sys::ShiftJisToUtf8(stored, utf8) != 0 || utf8->empty() || *utf8 == "." || *utf8 == ".." ||
        utf8->find('/') != std::string::npos || utf8->find('\\') != std::string::npos) {
        *error = std::string("refused entry name \"") + *utf8 + "\"";
        return false;
    }
    return true;
}

using Visit = bool (*)(void* context, const ArchiveState* a, const ArchiveEntry& e, const std::string& path);

// Deeper than any path the system can name; a damaged archive nested deeper would only exhaust
// the stack.
constexpr int kMaxDepth = 1024;

// Walks every entry depth first; directories are visited before their contents. Directory links
// are checked when the archive opens, so the walk ends.
bool Walk(ArchiveState* a, uint32_t dirOffset, const std::string& prefix, Visit visit, void* context,
          std::string* error, int depth = 0) {
    // The check runs before the directory is read, so the root is depth 0 and a folder 1025 levels
    // down fails. The prefix is cut to 200 characters to keep the message short.
    if (depth > kMaxDepth) {
        *error = "folders nested too deeply: " + prefix.substr(0, 200) + "...";
        return false;
    }
    ArchiveDirectory dir;
    // The entries are read by index from the directory at dirOffset. Offset 0 is the root, as
    // every caller passes.
    GetArchiveDirectory(a, dirOffset, &dir);
    for (uint32_t i = 0; i < dir.entryCount; ++i) {
        ArchiveEntry e;
        GetArchiveDirectoryEntry(a, dir, i, &e);
        std::string name;
        if (!SafeName(GetArchiveStoredName(a, e), &name, error)) return false;
        std::string path = prefix + name;
        bool isDir = (e.attributes & kArchiveAttributeDirectory) != 0;
        // Directories reach the visitor with a trailing '/' before their contents are walked. A
        // visitor's false stops the whole walk, and the visitor writes its own reason.
        if (!visit(context, a, e, isDir ? path + "/" : path)) return false;
        // A directory entry's dataOffset is where its own table sits. The prefix grows by "name/"
        // each level, so paths come out like "a/b/c".
        if (isDir && !Walk(a, e.dataOffset, path + "/", visit, context, error, depth + 1)) return false;
    }
    return true;
}

} // namespace

// The tree is loaded and the whole image is built in memory before the output file is touched. A
// load or build failure therefore leaves the archive path unwritten.
int PackFolder(const std::string& folder, const std::string& archive, const PackSettings& settings,
               std::string* error) {
    ArchivePackNode root;
    if (LoadArchivePackTree(folder, &root, error) != 0) return -1;
    ArchivePackOptions options;
    options.version = settings.version;
    options.compress = settings.compress;
    // Only Plain turns scrambling off. Default scrambles with an empty key string, and String
    // scrambles with the given text.
    options.scramble = settings.key.kind != KeyChoice::Plain;
    options.keyString = settings.key.kind == KeyChoice::String ? settings.key.keyString : "";
    std::vector<uint8_t> image;
    if (BuildArchiveImage(root, options, &image, error) != 0) return -1;
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    // The write is not checked on its own. A failed open or write sets the stream's failure state,
    // and that state still shows after close, so a single check covers them all.
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
        *error = "cannot write " + archive;
        return -1;
    }
    return 0;
}

int ListArchive(const std::string& archive, const KeyChoice& key, std::vector<ListedEntry>* entries,
                std::string* error) {
    OpenArchive a;
    if (a.Open(archive, key, error) != 0) return -1;
    entries->clear();
    // A captureless lambda converts to the plain function pointer Visit, and the result vector
    // travels through context.
    Visit add = [](void* context, const ArchiveState* s, const ArchiveEntry& e, const std::string& path) {
        bool isDir = (e.attributes & kArchiveAttributeDirectory) != 0;
        static_cast<std::vector<ListedEntry>*>(context)->push_back(
            {path, isDir, e.size, IsArchiveEntryPacked(s, e) ? e.packedSize : kArchiveNotPacked});
        return true;
    };
    // Entries listed before a failure stay in *entries when -1 is returned.
    return Walk(&a.state, 0, "", add, entries, error) ? 0 : -1;
}

// Extraction takes two passes over the tree. The first checks every name and the depth, the second
// writes, so a bad name anywhere stops the run before any file exists.
int ExtractArchive(const std::string& archive, const KeyChoice& key, const std::string& folder, std::string* error) {
    OpenArchive a;
    if (a.Open(archive, key, error) != 0) return -1;
    // Every name is checked before anything is written.
    Visit nothing = [](void*, const ArchiveState*, const ArchiveEntry&, const std::string&) { return true; };
    if (!Walk(&a.state, 0, "", nothing, nullptr, error)) return -1;
    // An existing folder is reused, so EEXIST is accepted here.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        *error = "cannot create " + folder;
        return -1;
    }
    // Visit is a bare function pointer, so the archive, the target folder and the error slot are
    // bundled and passed through void*.
    struct Context {
        ArchiveState* archive;
        std::string folder;
        std::string* error;
    } context{&a.state, folder, error};
    Visit writeEntry = [](void* c, const ArchiveState*, const ArchiveEntry& e, const std::string& path) {
        auto* ctx = static_cast<Context*>(c);
        std::string target = ctx->folder + "/" + path;
        if (e.attributes & kArchiveAttributeDirectory) {
            struct stat st;
            // The pop_back drops the '/' that Walk appended to directory paths before mkdir is
            // called.
            target.pop_back();
            // An existing entry counts only when lstat reports a real directory. A symlink that
            // points at one is refused.
            if (mkdir(target.c_str(), 0755) != 0 && !(errno == EEXIST && lstat(target.c_str(), &st) == 0 &&
                                                       S_ISDIR(st.st_mode))) {
                *ctx->error = "cannot create folder " + target;
                return false;
            }
            return true;
        }
        std::vector<uint8_t> data;
        try {
            // A huge stored size can make resize throw, and that throw is turned into an error
            // instead of ending the program.
            data.resize(e.size);
        } catch (const std::bad_alloc&) {
            *ctx->error = "entry too large: " + path;
            return false;
        }
        if (ReadArchiveMemberData(ctx->archive, e, data.data()) != 0) {
            *ctx->error = "damaged entry: " + path;
            return false;
        }
        // Never through a link that was already there.
        int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        // A single write is made, and a short write counts as failure just like an error does.
        bool ok = fd >= 0 && ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
        // A failing close also marks the entry as failed, after the descriptor has been released.
        if (fd >= 0 && close(fd) != 0) ok = false;
        if (!ok) *ctx->error = "cannot write " + target;
        return ok;
    };
    // This second walk is the writing pass, which runs only after the check pass above succeeded.
    return Walk(&a.state, 0, "", writeEntry, &context, error) ? 0 : -1;
}

} // namespace archivetool
