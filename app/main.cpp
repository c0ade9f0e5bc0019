// The game's entry point: WinMain's result becomes the exit status.
#include <cstdio>

#include "game/shell/shell.h"

int main(int, char**) {
    const int result = WinMain(nullptr, nullptr, nullptr, 1);
    if (result != 0) std::fprintf(stderr, "sorvantel: the game library could not start\n");
    return result == 0 ? 0 : 1;
}
