// The game's entry point. Until the scene loop exists it runs the library's life: start, the game's
// window, one message pass a frame until the player closes the window, and the end.
#include <cstdio>

#include "library/core/api.h"
#include "platform/sys/clock.h"

int main(int, char**) {
    SetLogOutput(0);
    ChangeWindowMode(1);
    SetWindowTitle("Sorvantel");
    if (InitLibrary() != 0) {
        std::fprintf(stderr, "sorvantel: the library could not start\n");
        return 1;
    }
    while (ProcessMessage() == 0) sys::Sleep(16);
    EndLibrary();
    return 0;
}
