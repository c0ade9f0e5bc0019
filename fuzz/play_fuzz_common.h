// What the play fuzz targets share: a working folder of their own for the replay and score files, a
// playback started from a slot file as the replay list starts it, and the check of an invariant.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/state.h"

namespace play_fuzz {

// The game names its files relative to the working directory: each input runs inside a folder of
// the process's own, and the fuzzer's directory is restored afterwards.
inline char g_folder[] = "/tmp/fuzz_play_XXXXXX";
inline char g_home[4096];

inline void EnterFolder() {
    static const bool made = [] {
        if (!mkdtemp(g_folder)) abort();
        std::atexit([] {
            for (const char* name : {"replay00.dat", "replay01.dat", "score.dat"}) {
                char path[sizeof g_folder + 16];
                std::snprintf(path, sizeof path, "%s/%s", g_folder, name);
                std::remove(path);
            }
            rmdir(g_folder);
        });
        return true;
    }();
    (void)made;
    if (!getcwd(g_home, sizeof g_home) || chdir(g_folder) != 0) abort();
}

inline void LeaveFolder() {
    if (Shell().ReplayFile) {
        std::fclose(Shell().ReplayFile);
        Shell().ReplayFile = nullptr;
    }
    if (chdir(g_home) != 0) abort();
}

// Writes the slot file "replay01.dat" and starts its playback from `startStage` as the replay list
// does (slot 1, scene 101): whether the run start took it.
inline bool StartPlayback(const std::vector<uint8_t>& slotFile, int startStage) {
    FILE* f = std::fopen("replay01.dat", "wb");
    if (!f) abort();
    std::fwrite(slotFile.data(), 1, slotFile.size(), f);
    std::fclose(f);
    std::memset(&g_shell, 0, sizeof g_shell);
    ScoreFile().version = 100;
    ScoreFile().startingLevel = 1;
    for (int32_t& c : Shell().menuRepeat) c = -1;
    Shell().ReplayPlayback = 1;
    Shell().PlaybackStartStage = startStage;
    Shell().SceneNumber = 101;
    return StartGameSession();
}

// A remainder in 0..n-1 of a clock that may be negative (stages start below frame 0).
inline int32_t Wrap(int32_t v, int32_t n) { return ((v % n) + n) % n; }

} // namespace play_fuzz

// An invariant that must hold after every frame; the message names it.
#define CHECK_INVARIANT(cond)                                                                        \
    do {                                                                                             \
        if (!(cond)) {                                                                               \
            std::fprintf(stderr, "invariant broken: %s (stage frame %d)\n", #cond, Play().StageFrame); \
            abort();                                                                                 \
        }                                                                                            \
    } while (0)
