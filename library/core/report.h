// What the library's user must know of, said on standard error as "<program>: <text>": why a start
// failed, a data file that could not be read, an unrecoverable failure. The log (often switched off)
// keeps its own lines as well.
#pragma once

#include <string>

// One line "<program>: <text>" on standard error; text is UTF-8.
void SayToUser(const std::string& text);

// A data file that could not be read (name in Shift-JIS, as the game names it; reason in UTF-8):
// said once per name between one start of the library and the next, however often it is asked for.
void SayUnreadableFile(const char* name, const std::string& reason);
// A new start is a new run: every file is said again when it fails again.
void ForgetUnreadableFiles();
// Why a data file (Shift-JIS name) did not open: the system's reason for the file of that name
// ("No such file or directory" also for one that no archive holds).
std::string OpenFailureReason(const char* name);

// Why the last start of the library failed, in words for its user (UTF-8): the first step that
// failed names the cause. Empty while nothing failed.
const std::string& GetStartFailure();
// Kept only when no earlier step of this start named a cause.
void SetStartFailure(const std::string& why);
void ClearStartFailure();
