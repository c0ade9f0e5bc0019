// The shell's globals.
#include "game/shell/state.h"

ShellState g_shell;
