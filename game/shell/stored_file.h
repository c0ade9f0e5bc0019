// Saving the game's stored files ("score.dat", the replay slots) whole: the new bytes go to
// "<name>.tmp", which takes the file's place only once written whole. Every failure is said on
// standard error in one line that names the file and the system's reason.
#pragma once

#include <cstddef>
#include <cstdio>

struct FileSave {
    const char* path;       // the file being saved
    char tempPath[64];      // path + ".tmp"
    FILE* file;             // the temporary file, open while the save runs
    int error;              // errno of the first failure, 0 while all goes well
    const char* errorAbout; // another file that the failure concerns (the source of a copy), or null
};

// Starts a save of path. false, said on standard error, when the file is to stay as it is (its
// permission bits deny writing, to its owner or to us, or it is a folder) or when the temporary
// file cannot be made. A temporary file left by an earlier save is replaced, whatever its mode.
bool BeginFileSave(FileSave* save, const char* path);
// Writes bytes into the temporary file; a failure is kept and fails the save at its end.
void WriteFileSave(FileSave* save, const void* bytes, size_t size);
// Fails the save for a reason outside the file: the bytes to save could not be read from about.
void FailFileSave(FileSave* save, int error, const char* about);
// Ends the save: when everything was written the temporary file replaces path, and true; otherwise
// it is removed, the failure said, and false. keepOldAs, when not null: the file at path, which could
// not be read, is first moved there (replacing an older one), and that is said.
bool EndFileSave(FileSave* save, const char* keepOldAs = nullptr);

// The line of a save that failed: "sorvantel: <path> not saved: [<about>: ]<reason>", the reason
// being the system's for error, or a text.
void SayNotSaved(const char* path, const char* about, int error);
void SayNotSaved(const char* path, const char* about, const char* reason);
