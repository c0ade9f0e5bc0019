// Public functions of the library graphics: the library lock around each worker.
#include "library/graphics/api.h"

#include "library/core/lock.h"
#include "library/graphics/colordata.h"

// The public entry point: CallLocked runs the unlocked worker with the same arguments under the
// library lock and hands back its result, here the packed colour code.
uint32_t GetColorCode(int red, int green, int blue) {
    return CallLocked(GetColorCodeUnlocked, red, green, blue);
}

// The same locked wrapper pattern; the worker fills only the pointers that are not null and
// returns -1 for a palette code above 255.
int GetColorComponents(uint32_t code, int* red, int* green, int* blue) {
    return CallLocked(GetColorComponentsUnlocked, code, red, green, blue);
}

#include "library/graphics/dispatch.h"
#include "library/graphics/drawstate.h"
#include "library/graphics/font.h"
#include "library/graphics/graph.h"
#include "library/graphics/graphload.h"
#include "library/graphics/screen.h"

namespace {
// Library core and the software renderer reach graphics through their seams, filled at load time.
const bool g_seamsRegistered = (RegisterGraphicsSeams(), true);
}  // namespace

// Callers get a pointer into library state; reading it after the lock is released relies on
// nothing else changing that state meanwhile.
const PixelFormatDesc* GetScreenPixelFormat() { return CallLocked(GetScreenPixelFormatUnlocked); }
int PresentFrame() { return CallLocked(PresentFrameUnlocked); }
// Passing -1 for any argument keeps the current value of that setting.
int SetScreenMode(int width, int height, int depth, int refresh) {
    return CallLocked(SetScreenModeUnlocked, width, height, depth, refresh);
}
int DeleteGraphHandle(int graph, int logFlag) { return CallLocked(DeleteGraphHandleUnlocked, graph, logFlag); }
int LoadGraphFromFile(const char* path, int flag) { return CallLocked(LoadGraphFromFileUnlocked, path, flag); }
int LoadDivGraphFromFile(const char* path, int total, int across, int down, int width, int height, int* handles,
                         int flag) {
    return CallLocked(LoadDivGraphFromFileUnlocked, path, total, across, down, width, height, handles, flag);
}
int ClearScreen() { return CallLocked(ClearScreenUnlocked); }
int DrawGraphAt(int x, int y, int graph, int transparent) {
    return CallLocked(DrawGraphAtUnlocked, x, y, graph, transparent);
}
int DrawGraphRotated(int x, int y, double scale, double angle, int graph, int transparent, int mirror) {
    return CallLocked(DrawGraphRotatedUnlocked, x, y, scale, angle, graph, transparent, mirror);
}
int DrawGraphSourceRect(int x, int y, int sx, int sy, int width, int height, int graph, int transparent, int mirror) {
    return CallLocked(DrawGraphSourceRectUnlocked, x, y, sx, sy, width, height, graph, transparent, mirror);
}
int DrawBoxShape(int x1, int y1, int x2, int y2, uint32_t colour, int fill) {
    return CallLocked(DrawBoxShapeUnlocked, x1, y1, x2, y2, colour, fill);
}
int DrawStringWithFontHandle(int x, int y, const char* text, uint32_t colour, int font, uint32_t edgeColour,
                             int vertical) {
    return CallLocked(DrawStringWithFontHandleUnlocked, x, y, text, colour, font, edgeColour, vertical);
}
int CreateFontToHandle(const char* faceName, int size, int thickness, int fontType, int charSetIndex, int edgeSize,
                       int italic, int slot, int checkNumber) {
    return CallLocked(CreateFontToHandleUnlocked, faceName, size, thickness, fontType, charSetIndex, edgeSize, italic,
                      slot, checkNumber);
}
int SetDrawSampling(int mode) { return CallLocked(SetDrawSamplingUnlocked, mode); }
// This wrapper passes to the checked worker, which rejects modes outside 0 to 4 with -1 instead of
// storing them.
int SetDrawBlend(int mode, int param) { return CallLocked(SetDrawBlendChecked, mode, param); }
int SetDrawBrightness(int red, int green, int blue) { return CallLocked(SetDrawBrightnessUnlocked, red, green, blue); }
int SetDrawTarget(int target) { return CallLocked(SetDrawTargetUnlocked, target); }
// This one calls its worker directly with no lock, because it only works on the two arrays passed
// in.
int ClipRect(int32_t* rect, const int32_t* clip) { return ClipRectUnlocked(rect, clip); }
