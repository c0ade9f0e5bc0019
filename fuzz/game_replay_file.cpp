// Fuzz target: replay slots of any bytes go through the slot scan, the header read of the list and
// a playback start from a stage the input picks, whose frames are then read to past the stream's
// end. Listed entries and started playbacks must hold only values in their ranges.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"

namespace {

// The game names its replay files relative to the working directory: the calls run inside a
// folder of their own and the fuzzer's directory is restored after each input.
char g_folder[] = "/tmp/fuzz_replay_XXXXXX";

const char* WorkFolder() {
    static const bool made = [] {
        if (!mkdtemp(g_folder)) abort();
        std::atexit([] {
            char name[64];
            for (int slot = 0; slot < kReplaySlots; ++slot) {
                std::snprintf(name, sizeof name, "%s/replay%02d.dat", g_folder, slot + 1);
                std::remove(name);
            }
            rmdir(g_folder);
        });
        return true;
    }();
    (void)made;
    return g_folder;
}

void Require(bool holds) {
    if (!holds) abort();
}

void WriteSlot(int slot, const uint8_t* data, size_t size) {
    char name[16];
    ReplaySlotFileName(slot, name);
    FILE* f = std::fopen(name, "wb");
    if (!f) abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) abort();
    if (chdir(WorkFolder()) != 0) abort();

    // The first byte picks the slot (row and page), the second the start stage (0..8, beyond the
    // stages at both ends); the rest is the file, and a copy of it cut short goes into the next slot.
    const int slot = data[0] % kReplaySlots;
    const int start = data[1] % 9;
    const uint8_t* file = data + 2;
    const size_t fileSize = size - 2;
    ResetShellState();
    ResetPlayState();
    WriteSlot(slot, file, fileSize);
    const size_t cut = fileSize > 1 ? file[fileSize / 2] * fileSize / 256 : 0;
    WriteSlot((slot + 1) % kReplaySlots, file, cut);

    ScanReplayFiles();
    const ShellState& sh = Shell();
    for (int k = 0; k < kReplaySlots; ++k) {
        for (int cell : sh.ReplayListName[k]) Require(cell >= 0 && cell <= 95);
        if (sh.ReplayListScore[k] == -1 && sh.ReplayListMoneyEarned[k] == 0) continue;
        Require(sh.ReplayListDifficulty[k] >= 1 && sh.ReplayListDifficulty[k] <= 4);
        Require(sh.ReplayListCharacter[k] == 0 || sh.ReplayListCharacter[k] == 1);
    }
    uint8_t header[kReplayHeaderSize] = {};
    if (ReadReplayHeader(slot, header)) Require(ReplayHeaderUsable(header));

    Shell().ReplayListRow = slot % 10;
    Shell().ReplayListPage = slot / 10;
    Shell().PlaybackStartStage = start;
    if (OpenReplayPlayback() == 0) {
        Require(Shell().ReplayFile != nullptr);
        Require(ReplayHeaderUsable(Shell().ReplayHeaderBuffer));
        for (int s = 1; s <= 7; ++s) {
            const int32_t w = ReplayHeaderGet(HeaderByStage(kHeaderWeapon, s));
            Require(w >= 0 && w <= 4);
        }
        for (int k = 0; k <= 6; ++k) {
            const int32_t l = ReplayHeaderGet(HeaderByStage(kHeaderLevel, k));
            Require(l >= 1 && l <= 5);
        }
        // The run start's skip from a later stage, then the frames to past the end.
        const bool story = ReplayHeaderGet(kHeaderPracticeStage) == 0;
        int skip = 0;
        if (story && start >= 2) {
            skip = ReplayHeaderGet(HeaderByStage(kHeaderStageStreamLength, start - 1));
            Require(skip >= 0 && skip % 2 == 0 && size_t(skip) + kReplayHeaderSize <= fileSize);
            SkipReplayStream(skip + 2);
        }
        const size_t frames = (fileSize - kReplayHeaderSize - size_t(skip)) / 2 + 4;
        for (size_t i = 0; i < frames; ++i) {
            uint8_t a = 0xEE, b = 0xEE;
            ReadReplayFrameBytes(&a, &b);
            if (i >= frames - 3) Require(a == 0 && b == 0);
        }
    } else {
        Require(Shell().ReplayFile == nullptr);
    }
    ResetShellState();

    if (chdir(cwd) != 0) abort();
    return 0;
}
