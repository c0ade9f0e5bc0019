// Graphics start, restart and end, graph management start and end, and the seams through which
// library core and the software renderer reach graphics.
#include <cstring>

#include "library/core/init.h"
#include "library/core/log.h"
#include "library/core/screenlog.h"
#include "library/core/startup_seam.h"
#include "library/graphics/colordata.h"
#include "library/graphics/d3dstate.h"
#include "library/graphics/dispatch.h"
#include "library/graphics/font.h"
#include "library/graphics/graph.h"
#include "library/graphics/graphload.h"
#include "library/graphics/movie.h"
#include "library/graphics/screen.h"
#include "library/graphics/surface2d.h"
#include "platform/display/display.h"
#include "platform/sys/codepage.h"

int InitGraphicsSystem() {
    // A failed first start is fatal only if software rendering is already on. Otherwise the mode
    // is switched and the start retried once, and a second failure is fatal.
    if (InitDirectDraw() != 0) {
        if (GetScreenState().softwareRender) FatalErrorExit(SJ("DirectDraw の初期化に失敗しました"));
        LogWrite(SJ("ソフトウエアレンダリングモードに変更します\n"));
        SetSoftwareRenderMode(0);
        if (InitDirectDraw() != 0) FatalErrorExit(SJ("DirectDraw の初期化に失敗しました"));
    }
    // The flag is set only after a start succeeded, since both failure paths exit.
    GetScreenState().graphicsInitialised = 1;
    return 0;
}

int TerminateGraphicsSystem() {
    TerminateDirectDraw();
    CloseDirect3DLayer();
    display::ReleasePresenter();
    GetScreenState().graphicsInitialised = 0;
    return 0;
}

int InitGraphManage() {
    GraphManageState& gm = GetGraphManageState();
    // A second call does nothing.
    if (gm.initialised) return 0;
    LogWrite(SJ("グラフィック管理系の初期化を行います\n"));
    LogIndentIn();
    // The reset runs before initialised is set, leaving the table and draw state at their
    // defaults.
    ResetGraphManageState();
    gm.initialised = 1;
    DeleteAllSurface2D();
    // 3D counts as enabled unless clearing the 3D surface data returns -1.
    gm.direct3DEnabled = DeleteAllSurfaceData3D() != -1 ? 1 : 0;
    LogWrite(gm.direct3DEnabled ? SJ("３Ｄグラフィック描画機能を使用します\n") : SJ("３Ｄグラフィック描画機能は使用しません\n"));
    DrawState& ds = GetDrawState();
    ds.newGraphDepth = 0;
    ds.drawTarget = kDrawTargetBack;
    // The back buffer is selected and the screen size recorded before SetDrawTargetUnlocked makes
    // the front buffer the target.
    SelectDrawTargetSurface(kDrawTargetBack, kDrawTargetBack);
    int w, h;
    GetScreenSize(&w, &h);
    ds.targetSize[0] = w;
    ds.targetSize[1] = h;
    SetDrawTargetUnlocked(kDrawTargetFront);
    SetDrawArea(0, 0, w, h);
    // Drawing is enabled only after the target has been chosen.
    ds.drawDisabled = 0;
    gm.fontSize = 16;
    gm.fontThickness = 6;
    InitFontManage();
    LogIndentOut();
    LogWrite(SJ("グラフィック管理系の初期化は正常に終了しました\n"));
    return 0;
}

int TerminateGraphManage() {
    GraphManageState& gm = GetGraphManageState();
    if (!gm.initialised) return 0;
    // Fonts go first. initialised is cleared last because DeleteAllGraphHandles does nothing once
    // it is 0.
    DeleteAllFontHandles();
    DeleteAllGraphHandles(0);
    gm.initialised = 0;
    LogWrite(SJ("グラフィック管理系の終了処理は正常に終了しました\n"));
    return 0;
}

int RestoreAllGraphsAndFonts() {
    // Every live record is marked before the callback runs, so the callback can see which graphs
    // need their pixels again.
    for (int slot = 0; slot < GetGraphSlotEnd(); ++slot)
        if (GraphRecord* g = GetGraphRecordAt(slot)) g->restoreNeeded = 1;
    if (GetGraphManageState().restoreCallback) GetGraphManageState().restoreCallback();
    RecreateAllFonts();
    return 0;
}

// The screen is re-made under every graph: records stay, pixels come back from their files.
int RestartGraphicsSystem() {
    ScreenState& ss = GetScreenState();
    DrawState& ds = GetDrawState();
    LogIndentIn();
    // While this is set, deletes and the blend and draw-area setters return early, so they leave
    // the surfaces being rebuilt alone.
    ds.drawDisabled = 1;
    ReleaseDirect3DObject();
    ReleaseMainSurfaces();
    // Every surface data's pixels are re-made empty, as a lost display would leave them.
    for (int slot = 0; slot < GetGraphSlotEnd(); ++slot)
        if (GraphRecord* g = GetGraphRecordAt(slot))
            if (MEMIMG* img = GetGraphMemImg(g)) {
                // Each memory image is filled with 0, and its run table and premultiplied data are
                // marked invalid.
                FillMemImgRect(img, nullptr, 0);
                img->runTableValid = 0;
                img->premulValid = 0;
            }
    SetupScreenColorData();
    CreateOutputSurfaces();
    SelectDrawTargetSurface(ds.drawTarget, ds.drawTarget);
    // If 3D was wanted but the device cannot be acquired again, 3D is shut down and the restart
    // goes on without it.
    if (!ss.softwareRender && !ss.no3DRequest && AcquireDirect3DObject() != 0) TerminateDirect3D();
    // Drawing is re-enabled before the screen is cleared and presented and the graphs and fonts
    // restored.
    ds.drawDisabled = 0;
    ClearScreenUnlocked();
    PresentFrameUnlocked();
    RestoreAllGraphsAndFonts();
    ReopenAllMovies();
    LogIndentOut();
    return 0;
}

int RestoreAllGraphSurfaces() {
    // Does nothing before start-up or while drawing is disabled.
    if (!GetGraphManageState().initialised || GetDrawState().drawDisabled) return 0;
    RestoreMainSurfaces();
    return 0;
}

int RestoreGraphSurfaces(int handle) {
    if (GetDrawState().drawDisabled) return 0;
    // Only checks the handle: 0 for a live graph, -1 otherwise.
    return GetGraphRecord(handle) ? 0 : -1;
}

void RegisterGraphicsSeams() {
    FillSoftwareDrawSeam();
    LibrarySeam& s = GetLibrarySeam();
    s.GetNo3DRequest = GetNo3DRequest;
    s.SetSoftwareRenderMode = SetSoftwareRenderMode;
    s.GetRequestedColorBitDepth = GetRequestedColorBitDepth;
    s.SetWindowCopyModeEarly = SetWindowCopyModeEarly;
    // Passing null puts back the default restore callback.
    s.ResetGraphRestoreCallback = [] { return SetGraphRestoreCallback(nullptr); };
    s.HasGraphRestoreCallback = HasGraphRestoreCallback;
    s.GetScreenSize = GetScreenSize;
    s.GetScreenSizeAndDepth = GetScreenSizeAndDepth;
    s.InitGraphicsSystem = InitGraphicsSystem;
    s.TerminateGraphicsSystem = TerminateGraphicsSystem;
    s.SetWaitVSync = SetWaitVSync;
    s.SetDrawTarget = SetDrawTargetUnlocked;
    s.GetDrawTarget = GetDrawTarget;
    s.ApplyScreenMode = ApplyScreenMode;
    s.PaintScreen = PaintScreen;
    s.RestartGraphicsSystem = RestartGraphicsSystem;
    s.RestoreAllGraphSurfaces = RestoreAllGraphSurfaces;
    s.RestoreAllSurface2D = RestoreAllSurface2D;
    s.PlayAllGraphMovies = PlayAllGraphMovies;
    s.PauseAllGraphMovies = PauseAllGraphMovies;
    s.ReleaseAllMovies = ReleaseAllMovies;
    s.GetDisplayModeChanged = IsDisplayModeChanged;
    s.HasDirectDrawObject = [] { return GetScreenState().object; };
    s.GetGdiOutputMode = GetGdiOutputMode;
    s.SetGdiOutputMode = SetGdiOutputMode;
    // Refreshing the draw area does nothing and reports success.
    s.RefreshDrawArea = [] { return 0; };
    // The on-screen log draws with a font of its own.
    ScreenLogServices log;
    log.hasScreen = [] { return GetScreenState().object ? 1 : 0; };
    log.createFont = [](int size, int thickness, int fontType) {
        return CreateFontToHandleUnlocked(nullptr, size, thickness, fontType, -1, -1, 0, -1, -1);
    };
    log.deleteFont = DeleteFontHandle;
    log.screenHeight = [] {
        int w, h;
        GetScreenSize(&w, &h);
        return h;
    };
    log.colorCode = [](int r, int g, int b) { return int(GetColorCodeUnlocked(r, g, b)); };
    log.drawString = [](int x, int y, const char* text, int color, int font, int edgeColor) {
        return DrawStringWithFontHandleUnlocked(x, y, text, uint32_t(color), font, uint32_t(edgeColor), 0);
    };
    SetScreenLogServices(log);
}
