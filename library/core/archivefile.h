// Archive-aware file access: a path is read from the data archive that stands for one of its
// leading folders ("Data/img/a.png" from "Data.dat") and from the plain file otherwise.
// These are the functions of the archive-aware set of the file-access table.
#pragma once

#include "library/core/fileaccess.h"

#include <cstdint>

constexpr int kArchiveFileLimit = 512; // files open at once
constexpr int kArchiveLimit = 512;     // archives open at once
// Handles of this set are the table index with these bits set.
constexpr FileHandle kArchiveFileHandleBits = 0xF0000000u;

FileHandle OpenFileWithArchive(const char* path, int cacheFlag, int reserved, int asyncFlag);
int CloseFileWithArchive(FileHandle file);
int64_t TellFileWithArchive(FileHandle file);
int SeekFileWithArchive(FileHandle file, int64_t offset, int origin);
int64_t ReadFileWithArchive(void* buffer, size_t elementSize, size_t count, FileHandle file);
int EofFileWithArchive(FileHandle file);
int IdleCheckFileWithArchive(FileHandle file);
int SetCurrentDirWithArchive(const char* path);
int GetCurrentDirWithArchive(char* buffer, size_t size);
FindHandle FindFirstWithArchive(const char* pattern, FindData* out);
int FindNextWithArchive(FindHandle find, FindData* out);
int FindCloseWithArchive(FindHandle find);

// Settings (workers of the public setters). The extension is kept when it is not empty and shorter
// than 64 characters, otherwise "RDA" is used; the key string is cut to 12 characters and null
// selects the built-in default key. Both return 0.
int SetArchiveExtensionUnlocked(const char* extension);
int SetArchiveKeyStringUnlocked(const char* keyString);

// Start-up: clears both tables, the settings and the resolution cache.
void InitArchiveFileAccess();
// Library end: closes every file and archive of this set (their reader threads end with them).
void TerminateArchiveFileAccess();
// Closes every archive that no open file or search uses.
void ReleaseUnusedArchives();

// State for tests and diagnostics.
int GetOpenArchiveCount();
int GetOpenArchiveFileCount();
// References of the archive whose file the given (library) path names; -1 when it is not open.
int GetArchiveReferenceCount(const char* archivePath);
