// The start-up seam's table of other subsystems' functions.
#include "library/core/startup_seam.h"

namespace {
LibrarySeam g_seam{};
}

LibrarySeam& GetLibrarySeam() { return g_seam; }

void ResetLibrarySeam() { g_seam = LibrarySeam{}; }
