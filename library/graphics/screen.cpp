// The screen's display object and mode: start, the mode change with its fallback chain, software
// rendering, the end, and the flags that start-up and the window read.
#include "library/graphics/screen.h"

#include <cstring>

#include "library/core/init.h"
#include "library/core/log.h"
#include "library/core/message.h"
#include "library/core/window.h"
#include "library/graphics/dispatch.h"
#include "library/graphics/graph.h"
#include "library/graphics/surface2d.h"
#include "library/softrender/blendtables.h"
#include "platform/display/display.h"
#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"

namespace {

uint32_t (*g_modeClock)() = nullptr;
void (*g_modeSleep)(uint32_t) = nullptr;
uint32_t ModeNow() { return g_modeClock ? g_modeClock() : sys::MilliTime(); }
void ModeSleep(uint32_t ms) { g_modeSleep ? g_modeSleep(ms) : sys::Sleep(ms); }

// The display mode itself: a window takes the desktop's depth; full screen sets a mode (with one
// retry without the refresh rate, which then reads 0). 0 or -1.
int ChangeScreenMode(int width, int height, int depth, int* depthOut, int* refresh) {
    ScreenState& ss = GetScreenState();
    LogPrintf(SJ("画面モードの変更処理を開始します %u x %u  %u bit "), unsigned(width), unsigned(height),
              unsigned(depth));
    LogIndentIn();
    if (GetWindowModeFlag()) {
        LogWrite(SJ("ウインドウモードにします\n"));
        int dw, dh, dbits;
        display::GetDesktopMode(&dw, &dh, &dbits);
        if (width > dw || height > dh) FatalErrorExit(SJ("デスクトップ画面のサイズが足りません、ソフトを終了します"));
        if (display::IsDisplayModeSet()) {
            LogWrite(SJ("フルスクリーンモードから抜けます\n"));
            display::RestoreDisplayMode();
            ss.modeChanged = 0;
        }
        if (dbits == 24 || depth == 24) {
            LogIndentOut();
            return -1;
        }
        // The software renderer keeps the asked depth; the display object path takes the desktop's.
        if (depthOut) *depthOut = ss.softwareRender ? depth : dbits;
        LogWrite(SJ("画面モードの変更は正常に終了しました \n"));
        LogIndentOut();
        return 0;
    }
    if (depth == 24) {
        LogIndentOut();
        return -1;
    }
    LogWrite(SJ("画面解像度を変更します... "));
    if (display::SetDisplayMode(width, height, depth, *refresh) != 0) {
        if (*refresh == 0 || display::SetDisplayMode(width, height, depth, 0) != 0) {
            LogWrite(SJ("画面モードの変更に失敗しました\n"));
            LogIndentOut();
            return -1;
        }
        *refresh = 0;
    }
    if (depthOut) *depthOut = depth;
    ss.modeChanged = 1;
    LogWrite(SJ("成功しました\n"));
    LogIndentOut();
    LogWrite(SJ("画面モードの変更は正常に終了しました \n"));
    return 0;
}

void SyncFrameState() {
    ScreenState& ss = GetScreenState();
    ScreenFrameState& f = GetScreenFrameState();
    static int objectToken;
    f.softwareRendering = ss.softwareRender;
    f.directDraw = ss.object ? &objectToken : nullptr;
    f.frontOutput = ss.screensInMemory;
    f.screenDepth = ss.depth == 0 ? 16 : ss.depth;
    f.screenStarted = ss.tablesBuilt;
    f.maskDrawing = 0;
}

}  // namespace

ScreenState& GetScreenState() {
    static ScreenState state = [] {
        ScreenState s{};
        s.frameTime = -1;
        s.vblankBudget = -1;
        return s;
    }();
    return state;
}

void SetModeChangeClock(uint32_t (*now)(), void (*sleep)(uint32_t)) {
    g_modeClock = now;
    g_modeSleep = sleep;
}

int GetSoftwareRenderFlag() { return GetScreenState().softwareRender; }
int IsDirectDrawUsed() { return GetScreenState().softwareRender ? 0 : 1; }
int SetWaitVSync(int flag) {
    GetScreenState().waitVSync = flag;
    return 0;
}
int GetWaitVSync() { return GetScreenState().waitVSync; }
int SetNo3DRequest(int flag) {
    GetScreenState().no3DRequest = GetScreenState().softwareRender ? 1 : flag;
    return 0;
}
int GetNo3DRequest() { return GetScreenState().no3DRequest; }
int SetWindowCopyModeEarly(int flag) {
    // The front screen is an image of our own in every mode, so the window copy is never needed.
    if (!GetScreenState().object) GetScreenState().windowCopyMode = 0 * flag;
    return 0;
}
int SetGdiOutputMode(int flag) {
    GetScreenState().gdiOutput = flag == 1 ? 1 : 0;
    return 0;
}
int GetGdiOutputMode() { return GetScreenState().gdiOutput; }
int GetScreenSize(int* width, int* height) {
    const ScreenState& ss = GetScreenState();
    if (width) *width = ss.width ? ss.width : 640;
    if (height) *height = ss.height ? ss.height : 480;
    return 0;
}
int GetRequestedColorBitDepth() { return GetScreenState().requestedDepth ? GetScreenState().requestedDepth : 16; }
int IsDisplayModeChanged() { return GetScreenState().modeChanged; }

int InitDirectDraw() {
    ScreenState& ss = GetScreenState();
    if (ss.object) return -1;
    LogWrite(SJ("DirectDraw 関連の初期化を行います\n"));
    LogIndentIn();
    if (ss.softwareRender) {
        GetDrawState().useGraph3D = 0;
        SetUseVideoMemGraph(0);
        SetSoftwareRenderMode(0);
    }
    LogWrite(SJ("DirectDraw オブジェクトの取得を行います....  "));
    if (display::CreateObject() != 0) {
        LogWrite(SJ("オブジェクトの取得に失敗しました\n"));
        FatalErrorExit(SJ("DirectDrawオブジェクトの作成に失敗しました"));
    }
    LogWrite(SJ("成功\n"));
    ss.object = 1;
    if (!ss.width) ss.width = 640;
    if (!ss.height) ss.height = 480;
    if (!ss.depth) ss.depth = 16;
    ss.requestedDepth = ss.depth;
    SyncFrameState();
    if (ApplyScreenMode(-1, -1, -1, 1, -1) < 0) {
        LogIndentOut();
        TerminateDirectDraw();
        return -1;
    }
    ss.ddInitialised = 1;
    LogWrite(SJ("オーバーレイサーフェスは使用しません\n"));
    LogIndentOut();
    LogWrite(SJ("DirectDraw 関連の初期化は正常に終了しました\n"));
    BuildBlendTables();
    ss.tablesBuilt = 1;
    SyncFrameState();
    // The back screen starts cleared; drawing then goes to the front screen.
    if (GetGraphManageState().initialised) {
        SetDrawTargetUnlocked(kDrawTargetBack);
        ClearScreenUnlocked();
        SetDrawTargetUnlocked(kDrawTargetFront);
    }
    return 0;
}

int TerminateDirectDraw() {
    ScreenState& ss = GetScreenState();
    if (!ss.object && !ss.softwareRender) return 0;
    LogWrite(SJ("DirectDraw 関連の終了処理をおこないます\n"));
    LogIndentIn();
    TerminateGraphManage();
    DeleteAllSurface2D();
    TerminateDirect3D();
    ReleaseMainSurfaces();
    LogWrite(SJ("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n"));
    // The desktop gets its mode back before the object goes.
    if (display::IsDisplayModeSet()) display::RestoreDisplayMode();
    ss.modeChanged = 0;
    display::ReleaseObject();
    ss.object = 0;
    LogWrite(SJ("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n"));
    LogWrite(SJ("画面モードを元に戻す処理は正常に終了しました\n"));
    LogIndentOut();
    LogWrite(SJ("DirectDraw 関連の終了処理は正常に終了しました\n"));
    ss.tablesBuilt = 0;
    ss.ddInitialised = 0;
    SyncFrameState();
    return 0;
}

int SetScreenModeUnlocked(int width, int height, int depth, int refresh) {
    ScreenState& ss = GetScreenState();
    int w, h;
    GetScreenSize(&w, &h);
    const int curDepth = ss.depth ? ss.depth : 16;
    if (width == -1) width = w;
    if (height == -1) height = h;
    if (depth == -1) depth = curDepth;
    if (refresh == -1) refresh = ss.refresh;
    // Checked before anything is deleted: a refused request changes nothing.
    if (width <= 0 || height <= 0 || (depth != 8 && depth != 16 && depth != 32) || refresh < 0) return -1;
    const int oldW = w, oldH = h, oldD = curDepth, oldR = ss.refresh;
    DeleteAllGraphHandles(0);
    ss.requestedDepth = depth;
    ApplyScreenMode(width, height, depth, 0, refresh);
    if (ss.width == width && ss.height == height && ss.depth == depth && ss.refresh == refresh) return 0;
    if (ss.width == oldW && ss.height == oldH && ss.depth == oldD && ss.refresh == oldR) return -1;
    if (ss.width == 640 && ss.height == 480 && ss.depth == 16 && ss.refresh == 0) return -2;
    return -1;
}

int ApplyScreenMode(int width, int height, int depth, int force, int refresh) {
    ScreenState& ss = GetScreenState();
    GraphManageState& gm = GetGraphManageState();
    const uint32_t savedTrans = gm.transColor;
    if (width == -1) width = ss.width;
    if (height == -1) height = ss.height;
    if (depth == -1) depth = ss.depth;
    if (refresh == -1) refresh = ss.refresh;
    if (width == ss.width && height == ss.height && depth == ss.depth && refresh == ss.refresh && !force) return 0;
    LogWrite(SJ("画面モード変更処理を開始します\n"));
    LogIndentIn();
    const int oldW = ss.width, oldH = ss.height, oldD = ss.depth, oldR = ss.refresh;
    ss.width = width;
    ss.height = height;
    ss.depth = depth;
    ss.refresh = refresh;
    if (!ss.softwareRender && !ss.object) {
        LogIndentOut();
        return 0;
    }
    // A display needs time between mode changes: 2060 ms after one less than 2000 ms ago.
    const uint32_t now = ModeNow();
    if (ss.modeChangeCount > 0 && now - ss.lastModeChangeMs < 2000) ModeSleep(ss.lastModeChangeMs + 2060 - now);
    else ModeSleep(60);
    ss.lastModeChangeMs = ModeNow();
    ++ss.modeChangeCount;

    DeleteAllGraphHandles(0);
    TerminateGraphManage();
    TerminateDirect3D();
    ReleaseMainSurfaces();
    DeleteAllSurface2D();

    int result = 0;
    if (ss.depth == 8) {
        // No palette screens on this display: the fallback chain takes over.
        result = -1;
    }
    if (!ss.width) ss.width = 640;
    if (!ss.height) ss.height = 480;
    if (!ss.depth) ss.depth = 16;
    if (GetWindowModeFlag() == 0) ApplyWindowStyle();
    int outDepth = ss.depth;
    if (result == 0 && ChangeScreenMode(ss.width, ss.height, ss.depth, &outDepth, &ss.refresh) == 0) {
        ss.depth = outDepth;
    } else {
        result = -1;
        ss.width = oldW ? oldW : 640;
        ss.height = oldH ? oldH : 480;
        ss.depth = oldD ? oldD : 16;
        ss.refresh = oldR;
        outDepth = ss.depth;
        const bool differs = ss.width != width || ss.height != height || ss.depth != depth || ss.refresh != 0;
        if (!(differs && ss.depth != 8 && ChangeScreenMode(ss.width, ss.height, ss.depth, &outDepth, &ss.refresh) == 0)) {
            result = -2;
            ss.width = 640;
            ss.height = 480;
            ss.depth = 16;
            ss.refresh = 0;
            outDepth = 16;
            if (ChangeScreenMode(640, 480, 16, &outDepth, &ss.refresh) != 0)
                FatalErrorExit(SJ("予期せぬ画面モード変更不能現象が起きました\n"));
        }
        ss.depth = outDepth;
    }
    SetupScreenColorData();
    if (GetWindowModeFlag() || ss.softwareRender) ApplyWindowStyle();
    SyncFrameState();
    if (CreateOutputSurfaces() < 0) {
        LogIndentOut();
        LogWrite(SJ("DirectDrawSurface の初期化に失敗しました\n"));
        return -1;
    }
    // Without a 3D device the library draws with 2D pieces: a refused 3D start is no failure.
    if (!ss.softwareRender && !ss.no3DRequest && InitDirect3D() < 0)
        LogWrite(SJ("３Ｄグラフィック描画機能は使用しません\n"));
    InitGraphManage();
    ss.frameTime = ss.softwareRender ? -1 : (1000 + display::GetRefreshRate() / 2) / display::GetRefreshRate();
    ss.vblankBudget = ss.frameTime < 0 ? -1 : (ss.frameTime * 2 - 4) / 3;
    if (ss.frameTime >= 0) LogPrintf(SJ("１フレーム当たりの時間は %d msecです"), ss.frameTime);
    gm.transColor = savedTrans;
    LogIndentOut();
    LogWrite(SJ("画面モード変更処理は正常に終了しました\n"));
    ss.flipCount = 0;
    SyncFrameState();
    return result;
}

int ResetRenderModeForTest() {
    ScreenState& ss = GetScreenState();
    if (ss.graphicsInitialised || ss.object) return -1;
    ss.softwareRender = 0;
    ss.no3DRequest = 0;
    SyncFrameState();
    return 0;
}

int SetSoftwareRenderMode(int hardware) {
    ScreenState& ss = GetScreenState();
    if (!(ss.softwareRender || hardware == 0)) return 0;
    GetDrawState().useGraph3D = 0;
    const bool was = ss.softwareRender;
    ss.softwareRender = 1;
    ss.no3DRequest = 1;
    GetDrawState().newGraphSystemMem = 1;
    SyncFrameState();
    if (ss.object && !was) {
        const int target = GetDrawState().drawTarget;
        DeleteAllGraphHandles(0);
        // The display object's surfaces go; the screen becomes memory images.
        ApplyScreenMode(-1, -1, -1, 1, -1);
        if (target == kDrawTargetBack || target == kDrawTargetFront) {
                SetDrawTargetUnlocked(target);
        }
    }
    return 0;
}
