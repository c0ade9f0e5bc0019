// The library log: Shift-JIS lines to "Log.txt" in the start directory (CR LF line ends, a
// millisecond stamp and one tab per open step) and to the debug sink.
#pragma once

#include <cstddef>
#include <cstdint>

// Deletes and re-creates an empty "Log.txt" in the log directory when the log is on; resets the
// indent level and the line-continues flag and records the start time. Returns 1.
int StartLog();

// Writes a Shift-JIS text (bare LF becomes CR LF). Returns -1 always, so that a failing function
// can end with "return LogWrite(...)".
int LogWrite(const char* text);

// Formats like printf, appends "\n" and writes; any length is written whole. Returns -1.
int LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One more / one fewer open step (one tab each at the start of a line); never below 0. Return 0.
int LogIndentIn();
int LogIndentOut();

// flag 0: no log file (lines go only to the debug sink); flag 1: the file is written. Returns 0.
int SetLogOutputUnlocked(int flag);
// 1 when the log file is written.
int GetLogOutput();

// The directory that holds "Log.txt" (the start directory, taken at start-up). Empty: no file.
void SetLogDirectory(const char* directory);
const char* GetLogDirectory();

// The debug sink receives each converted text (Shift-JIS, with tabs, without the time stamp).
// The default sink writes UTF-8 to standard error when the environment variable REDIVUV_DEBUG_LOG
// is set to a non-empty value other than "0"; otherwise it discards. nullptr restores the default.
using LogDebugSink = void (*)(const char* text, size_t length);
void SetLogDebugSink(LogDebugSink sink);
// The sink in use: the one set, or the default one. A test that listens in passes each text on to it.
LogDebugSink GetLogDebugSink();

// The millisecond clock of the time stamps (default: the platform's millisecond clock). For tests;
// nullptr restores the default.
void SetLogClock(uint32_t (*clock)());

// The current indent level.
int GetLogIndent();
