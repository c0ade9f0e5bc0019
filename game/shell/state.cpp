// The shell's globals and their reset to program start.
#include "game/shell/state.h"

#include <cstring>

ShellState g_shell;

void ResetShellState() {
    if (g_shell.ReplayFile) std::fclose(g_shell.ReplayFile);
    std::memset(&g_shell, 0, sizeof g_shell);
}
