// Fuzz target: an archive file of any bytes is opened, its tree walked, every entry read whole and
// through the archive-aware file functions in chunks with seeks, and its folders searched.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "library/core/archive.h"
#include "library/core/archivefile.h"
#include "library/core/fileaccess.h"

namespace {

// A folder of its own, named by absolute path (the working directory stays the fuzzer's), removed
// when the fuzzer ends.
char g_folder[] = "/tmp/fuzz_archive_XXXXXX";
char g_file[sizeof(g_folder) + 8];

const char* WorkFolder() {
    static const bool made = [] {
        if (!mkdtemp(g_folder)) abort();
        std::snprintf(g_file, sizeof(g_file), "%s/F.dat", g_folder);
        std::atexit([] {
            std::remove(g_file);
            rmdir(g_folder);
        });
        return true;
    }();
    (void)made;
    return g_folder;
}

// Every file path below a directory ('\'-separated inside the archive), depth first. Directory
// links were checked at open, so this ends.
void Collect(ArchiveState* a, uint32_t dirOffset, const std::string& prefix, std::vector<std::string>* files,
             std::vector<ArchiveEntry>* entries, std::vector<std::string>* dirs) {
    ArchiveDirectory dir;
    GetArchiveDirectory(a, dirOffset, &dir);
    for (uint32_t i = 0; i < dir.entryCount; ++i) {
        ArchiveEntry e;
        GetArchiveDirectoryEntry(a, dir, i, &e);
        std::string path = prefix + GetArchiveStoredName(a, e);
        if (e.attributes & kArchiveAttributeDirectory) {
            dirs->push_back(path);
            Collect(a, e.dataOffset, path + "\\", files, entries, dirs);
        } else {
            files->push_back(path);
            entries->push_back(e);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = WorkFolder();
    const std::string archive = folder + "/F.dat";
    const std::string inside = folder + "/F/";
    if (FILE* f = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    ArchiveState a;
    if (OpenArchiveStreamed(&a, archive.c_str(), nullptr) != 0) return 0;
    std::vector<std::string> files, dirs;
    std::vector<ArchiveEntry> entries;
    Collect(&a, 0, "", &files, &entries, &dirs);
    for (const ArchiveEntry& e : entries) {
        if (ArchiveMemberDataAddress(&a, e) < 0) continue;
        std::vector<uint8_t> out(e.size);
        ReadArchiveMemberData(&a, e, out.data());
    }
    for (const std::string& d : dirs) {
        uint32_t keep = a.currentDir;
        ChangeArchiveDir(&a, d.c_str(), 1, nullptr);
        ChangeArchiveDir(&a, "..", 1, nullptr);
        a.currentDir = keep;
    }
    CloseArchive(&a);

    // The same archive through the archive-aware set, as the library reads it.
    InitArchiveFileAccess();
    SetArchiveExtensionUnlocked("dat");
    for (size_t i = 0; i < files.size() && i < 64; ++i) {
        FileHandle f = OpenFileWithArchive((inside + files[i]).c_str(), 0, 1, static_cast<int>(i & 1));
        if (!f) continue;
        uint8_t chunk[61];
        while (ReadFileWithArchive(chunk, 1, sizeof(chunk), f) > 0) {
        }
        SeekFileWithArchive(f, -7, kFileSeekEnd);
        ReadFileWithArchive(chunk, 1, sizeof(chunk), f);
        IdleCheckFileWithArchive(f);
        CloseFileWithArchive(f);
    }
    FindData found;
    for (const std::string& pattern : {inside + "*", inside + (dirs.empty() ? "x" : dirs[0]) + "\\*.*"}) {
        FindHandle h = FindFirstWithArchive(pattern.c_str(), &found);
        if (h == kInvalidFindHandle) continue;
        while (FindNextWithArchive(h, &found) == 0) {
        }
        FindCloseWithArchive(h);
    }
    TerminateArchiveFileAccess();
    return 0;
}
