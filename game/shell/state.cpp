// The shell's globals and their reset to program start.
#include "game/shell/state.h"

#include <cstring>

#include "game/shell/replay.h"

ShellState g_shell;

void ResetShellState() {
    CloseReplayFile();
    std::memset(&g_shell, 0, sizeof g_shell);
}
