// Presentation: the frame present and flip, the vertical-blank waits on the display's 60 Hz
// schedule, the draw-target binding and its clear, and the software front screen's upkeep. The
// front screen is a persistent image of our own, shown in the window at every present's blank.
#include <cstring>

#include "library/core/init.h"
#include "library/core/message.h"
#include "library/core/window.h"
#include "library/graphics/colordata.h"
#include "library/graphics/graph.h"
#include "library/graphics/screen.h"
#include "library/graphics/surface2d.h"
#include "platform/display/display.h"

namespace {

int (*g_pump)() = nullptr;

int Pump() {
    if (g_pump) return g_pump();
    return GetLibraryInitialisedFlag() ? ProcessMessageUnlocked() : 0;
}

bool HasScreen() { return GetScreenState().object || GetScreenState().softwareRender; }

// Shows a screen (front or back) in the window at the window scale.
int ShowScreen(bool front) {
    ScreenState& ss = GetScreenState();
    FlushVertices3D();  // the 3D device's pixels back in the screen's memory
    const double scale = GetWindowScale();
    const int sw = int(ss.width * scale), sh = int(ss.height * scale);
    if (ss.screensInMemory) {
        const MEMIMG& img = front ? ss.frontImage : ss.backImage;
        if (!IsMemImgValid(&img)) return -1;
        return display::PresentPixels(img.pixels, img.pitch, img.width, img.height, img.kind == kMemImgKind565 ? 16 : 32,
                                      sw, sh);
    }
    display::Surface* s = front ? ss.primary : ss.back;
    return s ? display::Present(s, sw, sh) : -1;
}

}  // namespace

void SetBlankWaitPump(int (*pump)()) { g_pump = pump; }

DrawTargetBinding& GetDrawTargetBinding() {
    static DrawTargetBinding binding{};
    return binding;
}

int WaitVerticalBlanks(int count) {
    if (!HasScreen()) return -1;
    if (GetDrawState().drawDisabled) return 0;
    WaitWhileInactive();
    if (count < 0) return 0;
    if (count == 0) {
        if (!display::GetVerticalBlankStatus()) display::WaitForVerticalBlank();
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const int r = Pump();
        if (r != 0) return r < 0 ? -1 : 0;
        display::WaitForVerticalBlank();
    }
    return 0;
}

int WaitVerticalBlankTimed() {
    if (!display::GetVerticalBlankStatus()) display::WaitForVerticalBlank();
    return 0;
}

int PresentFrameUnlocked() {
    ScreenState& ss = GetScreenState();
    if (!HasScreen()) return -1;
    WaitWhileInactive();
    if (!ss.softwareRender && !ss.gdiOutput && !GetWindowModeFlag() && !GetMenuUseFlag()) {
        // Drawing went straight to the visible screen: never flip the stale back buffer over it.
        if (GetDrawState().drawTarget == kDrawTargetFront) {
            ++ss.flipCount;
            if (!ss.waitVSync) {
                ShowScreen(true);
                return 0;
            }
            const int r = WaitVerticalBlanks(1);
            ShowScreen(true);
            return r;
        }
        FlushVertices3D();
        EndScene3D();
        if (ss.waitVSync) display::WaitForVerticalBlank();
        display::Blt(ss.primary, nullptr, ss.back, nullptr);
        ShowScreen(true);
        ++ss.flipCount;
        return 0;
    }
    return FlipScreen();
}

int FlipScreen() {
    ScreenState& ss = GetScreenState();
    if (!HasScreen()) return -1;
    if (GetDrawState().drawTarget == kDrawTargetFront) {
        ++ss.flipCount;
        const int r = ss.waitVSync ? WaitVerticalBlanks(1) : 0;
        ShowScreen(true);
        return r;
    }
    if (ss.waitVSync) WaitVerticalBlankTimed();
    if (!ss.softwareRender) {
        FlushVertices3D();
        EndScene3D();
        display::Blt(ss.primary, nullptr, ss.back, nullptr);
        ShowScreen(true);
    } else {
        ShowScreen(false);
        ss.frontStale = 1;
    }
    ++ss.flipCount;
    return 0;
}

int PaintScreen() {
    if (!HasScreen()) return -1;
    return ShowScreen(GetDrawState().drawTarget == kDrawTargetFront || !GetScreenState().softwareRender);
}

int SelectDrawTargetSurface(int target, int old) {
    (void)old;
    FlushVertices3D();  // the old target's 3D pixels back in its memory before the switch
    ScreenState& ss = GetScreenState();
    DrawTargetBinding& b = GetDrawTargetBinding();
    DrawTargetBinding nb{};
    if (target == kDrawTargetFront) {
        nb.surface = ss.screensInMemory ? nullptr : ss.primary;
        nb.image = ss.screensInMemory ? &ss.frontImage : nullptr;
    } else if (target == kDrawTargetBack) {
        nb.surface = ss.screensInMemory ? nullptr : ss.back;
        nb.image = ss.screensInMemory ? &ss.backImage : nullptr;
        nb.zImage = ss.screensInMemory ? &ss.zImage : nullptr;
    } else {
        GraphRecord* g = GetGraphRecord(target);
        // Only a graph made as a draw target may be one.
        if (!g || !g->drawValid) return -1;
        MEMIMG* img = GetGraphMemImg(g);
        if (!img) return -1;
        img->runTableValid = 0;
        img->premulValid = 0;
        nb.image = img;
    }
    b = nb;
    GetScreenFrameState().drawTargetImage = b.image;
    return 0;
}

int ClearDrawTarget() {
    ScreenState& ss = GetScreenState();
    if (!HasScreen()) return -1;
    EndScene3D();
    FlushVertices3D();
    DrawTargetBinding& b = GetDrawTargetBinding();
    const uint32_t bg = GetGraphManageState().backgroundColor;
    const int r = int(bg >> 16 & 255), g = int(bg >> 8 & 255), bl = int(bg & 255);
    if (b.image) {
        // A raw fill of the whole image, whatever the blend settings.
        if (b.zImage) FillMemImgRect(b.zImage, nullptr, 0xFFFF);
        FillMemImgRect(b.image, nullptr, PackColor(b.image->colorData, r, g, bl, 255));
        b.image->runTableValid = 0;
        b.image->premulValid = 0;
        return 0;
    }
    if (!b.surface) return -1;
    display::FillRect(b.surface, nullptr, GetColorCodeUnlocked(r, g, bl));
    if (b.surface == ss.back && ss.zbuffer) display::FillRect(ss.zbuffer, nullptr, 0xFFFF);
    return 0;
}

int PrepareFrontScreenDraw() {
    ScreenState& ss = GetScreenState();
    if (!ss.frontStale || !ss.screensInMemory) return 0;
    int w, h;
    const uint32_t* frame = display::LastFrame(&w, &h);
    if (frame && w == ss.frontImage.width && h == ss.frontImage.height) {
        const ImageRect r{0, 0, w, h};
        ConvertPixelFormatBlt(ss.frontImage.pixels, ss.frontImage.pitch, ss.frontImage.colorData, frame, w * 4,
                              GetStandardColorData(kMemImgKind32, 0, 0), nullptr, 0, nullptr, 0, 0, &r, 0, 0, 0, 0, 0,
                              0, 0);
    }
    ss.frontStale = 0;
    return 0;
}

// The front image is shown whole at every present, so a drawn rectangle needs no output of its own.
int OutputFrontScreenRect(const int32_t* rect) {
    (void)rect;
    return 0;
}
