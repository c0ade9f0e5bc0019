// Fuzz target: replay slots of any bytes go through the slot scan, the header read of the list, the
// run start's header check and a playback start from a stage the input picks, whose frames are then
// read by play's frame reader to past the stream's end. Listed entries, started playbacks and the
// decoded keys must hold only values in their ranges.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"

// The run start's check of a slot's header (game/play/objects.h, whose names for the header's fields
// are its own).
bool ReplayHeaderValid(const uint8_t* header, int startStage);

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
    if (fileSize >= size_t(kReplayHeaderSize)) (void)ReplayHeaderValid(file, start);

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
        static const int kPlayKeys[] = {0xC8, 0xD0, 0xCB, 0xCD, 0x2C, 0x2D, 0x2A, 0x2F, 0x2E, 0x1D};
        for (size_t i = 0; i < frames; ++i) {
            // Half the frames through the shell's reader, half through play's decoder.
            if (i % 2 == 0) {
                uint8_t a = 0xEE, b = 0xEE;
                ReadReplayFrameBytes(&a, &b);
                if (i >= frames - 3) Require(a == 0 && b == 0);
                continue;
            }
            std::memset(Shell().PlayKeyBuffer, 7, sizeof Shell().PlayKeyBuffer);
            const int32_t before = ReplayHeaderGet(kHeaderStreamLength);
            ReadReplayFrame();
            Require(ReplayHeaderGet(kHeaderStreamLength) == before + 2);
            for (int key : kPlayKeys) Require(Shell().PlayKeyBuffer[key] <= 1);
            Require(Shell().PlayKeyBuffer[0x36] == 0 && Shell().PlayKeyBuffer[0x9D] == 0);
            Require(Shell().PlayKeyBuffer[0x1C] == 7);
        }
    } else {
        Require(Shell().ReplayFile == nullptr);
    }
    ResetShellState();

    if (chdir(cwd) != 0) abort();
    return 0;
}
