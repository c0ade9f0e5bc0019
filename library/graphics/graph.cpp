// The graph table and the draw state: creation and deletion of graph handles, the setters of blend,
// brightness, sampling and draw area, the restore callback and the default camera's matrices.
#include "library/graphics/graph.h"

#include <cmath>
#include <cstring>

#include "library/core/handle.h"
#include "library/core/init.h"
#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/core/message.h"
#include "library/graphics/d3dstate.h"
#include "library/graphics/graphload.h"
#include "library/graphics/movie.h"
#include "library/graphics/screen.h"
#include "library/graphics/surface2d.h"
#include "library/softrender/blendtables.h"
#include "platform/sys/codepage.h"

namespace {

// The table is a function-local static, so it is built on first use and every function here shares
// the one instance. Slots are chosen by the UsedEnd policy and capped at kHandleLimitGraph.
HandleTable<GraphRecord>& Table() {
    static HandleTable<GraphRecord> table(kHandleKindGraph, kHandleLimitGraph, HandleSlotChoice::UsedEnd);
    return table;
}

// Pins a colour or blend value into 0..255. For example, -5 gives 0 and 300 gives 255.
int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// A screen depth of 0 is reported as 16 bits.
int ScreenDepthOrDefault() {
    const int d = GetScreenState().depth;
    return d == 0 ? 16 : d;
}

} // namespace

GraphManageState& GetGraphManageState() {
    // Starts uninitialised with 3D off and both colours 0. RestoreGraphsFromFiles is the restore
    // callback, and the font size is 16 with thickness 6.
    static GraphManageState state{0, 0, 0, 0, RestoreGraphsFromFiles, 16, 6};
    return state;
}

GraphRecord* GetGraphRecord(int handle) {
    // Rejects negative handles, handles of another kind and slots past the limit before the table
    // is asked. So a foreign handle yields null rather than a record of another kind.
    if (handle < 0 || (handle & kHandleKindMask) != kHandleKindGraph) return nullptr;
    if ((handle & kHandleSlotMask) >= kHandleLimitGraph) return nullptr;
    return Table().Get(handle);
}
int GetGraphCount() {
    return Table().Count();
}
int GetGraphSlotEnd() {
    return Table().UsedEnd();
}
GraphRecord* GetGraphRecordAt(int slot) {
    return Table().At(slot);
}

int GetGraphSize(int handle, int* width, int* height) {
    int w, h;
    // The two draw targets and -3 have no record and report the screen size. Any other handle must
    // name a live graph, or the call fails with -1 and leaves the outputs untouched.
    if (handle == kDrawTargetBack || handle == kDrawTargetFront || handle == -3) {
        GetScreenSize(&w, &h);
    } else {
        const GraphRecord* g = GetGraphRecord(handle);
        if (!g) return -1;
        w = g->width;
        h = g->height;
    }
    if (width) *width = w;
    if (height) *height = h;
    return 0;
}

int AddGraphRecord(int width, int height, int want3D, GraphRecord** out, int alphaFlag, int extraFlag) {
    DrawState& ds = GetDrawState();
    // A creation while drawing is disabled makes nothing: -1, never a handle-looking 0.
    if (ds.drawDisabled) return -1;
    // Running out of slots ends the program rather than returning an error.
    if (Table().Count() >= kHandleLimitGraph)
        FatalErrorExit(SJ("グラフィックの数が許容量を越えました終了します"));
    const int handle = Table().Add(-1);
    if (handle == -1) FatalErrorExit(SJ("メモリの確保に失敗しました"));
    GraphRecord* g = Table().Get(handle);
    g->handle = handle;
    g->width = width;
    g->height = height;
    g->movieHandle = -1;
    const ScreenState& ss = GetScreenState();
    // A graph goes 3D only when four things hold: the caller asks, the use-3D setting is on, 3D is
    // enabled and software rendering is off. IsDraw3DActive tests the same three settings.
    g->uses3D =
        (want3D && ds.useGraph3D && GetGraphManageState().direct3DEnabled && !ss.softwareRender) ? 1 : 0;
    // Draw targets stay in memory images, which the 3D device draws into directly.
    if (ds.createDrawValid == 1) g->uses3D = 0;
    // Draw-target graphs are always drawable and carry neither an alpha channel nor an alpha test,
    // whatever alphaFlag says.
    if (ds.createDrawValid == 1) {
        g->drawValid = 1;
        g->alphaChFlag = 0;
        g->alphaTestFlag = 0;
    } else {
        g->drawValid = 0;
        g->alphaChFlag = alphaFlag ? 1 : 0;
        g->alphaTestFlag = uint8_t(ds.alphaTestDefault);
    }
    if (g->uses3D) {
        // For 3D graphs an explicit depth wins; otherwise 32 with alpha, else the screen depth.
        // For example, alphaFlag 0 on a depth-0 screen gives 16.
        g->colorBitDepth =
            uint8_t(ds.newGraphDepth ? ds.newGraphDepth : (alphaFlag ? 32 : ScreenDepthOrDefault()));
        g->systemMem = 0;
    } else {
        // Software rendering ignores the requested depth and takes the screen's, so newGraphDepth
        // 24 still yields the screen depth there.
        g->colorBitDepth =
            uint8_t(ds.newGraphDepth == 0 || ss.softwareRender ? ScreenDepthOrDefault() : ds.newGraphDepth);
        g->systemMem = uint8_t(ds.newGraphSystemMem);
        g->extraFlag = uint8_t(extraFlag);
    }
    if (out) *out = g;
    return handle;
}

int CreateGraphOfSize(int width, int height, int want3D, int alphaFlag, int extraFlag) {
    GraphRecord* g = nullptr;
    // The record comes first so that any later failure can release it through the normal delete
    // path.
    const int handle = AddGraphRecord(width, height, want3D, &g, alphaFlag, extraFlag);
    if (handle == -1) return -1;
    // A zero or negative size also fails here, after the record exists. It is cleaned up the same
    // way as a surface that could not be made.
    if (width <= 0 || height <= 0 || (g->uses3D ? CreateSurface3DGrid(g) : AddGraphSurface2D(g)) != 0) {
        LogWrite(SJ("グラフィックの作成に失敗しました\n"));
        DeleteGraphHandleUnlocked(handle, 0);
        return -1;
    }
    return handle;
}

int MakeScreenFormatGraph(int width, int height, int flag) {
    // A nonzero flag asks for a non-3D graph. Zero lets AddGraphRecord choose 3D when the settings
    // allow it.
    return CreateGraphOfSize(width, height, !flag, 0, 0);
}

int SetGraphDeletedFlag(int handle, int32_t* flag) {
    GraphRecord* g = GetGraphRecord(handle);
    if (!g) return -1;
    // The caller owns the int. It is reset to 0 now and set to 1 when the graph is deleted, so it
    // must outlive the graph or be replaced by null first.
    g->deletedFlag = flag;
    if (flag) *flag = 0;
    return 0;
}

int DeleteGraphHandleUnlocked(int handle, int logFlag) {
    DrawState& ds = GetDrawState();
    // While drawing is disabled nothing is deleted, yet 0 is returned.
    if (ds.drawDisabled) return 0;
    GraphRecord* g = GetGraphRecord(handle);
    if (!g) return -1;
    // A deleted graph must not stay bound as the draw target or the blend graph.
    if (ds.drawTarget == handle) {
        // The front buffer becomes the target and the draw area widens to the whole screen, so
        // later draws do not go to the deleted graph.
        ds.drawTarget = kDrawTargetFront;
        SelectDrawTargetSurface(kDrawTargetFront, handle);
        int w, h;
        GetScreenSize(&w, &h);
        ds.targetSize[0] = w;
        ds.targetSize[1] = h;
        SetDrawArea(0, 0, w, h);
    }
    if (ds.blendGraph == handle) ds.blendGraph = -1;
    CloseGraphMovie(handle);
    g->uses3D ? DeleteGraphSurface3D(g) : DeleteGraphSurfaces2D(g);
    if (logFlag) LogPrintf(SJ("グラフィック %s の削除"), g->fileName);
    if (g->ownedBuffer) FreeMemory(g->ownedBuffer);
    // The flag is written before the slot is freed, while the record is still readable.
    if (g->deletedFlag) *g->deletedFlag = 1;
    Table().Delete(handle);
    return 0;
}

int DeleteAllGraphHandles(int logFlag) {
    if (!GetGraphManageState().initialised || GetDrawState().drawDisabled) return 0;
    // UsedEnd is read on every pass, and empty slots report -1, so gaps are skipped.
    for (int slot = 0; slot < Table().UsedEnd(); ++slot) {
        const int h = Table().HandleAt(slot);
        if (h != -1) DeleteGraphHandleUnlocked(h, logFlag);
    }
    return 0;
}

int FillGraph(int handle, int r, int g, int b, int a) {
    GraphRecord* rec = GetGraphRecord(handle);
    if (!rec) return -1;
    return rec->uses3D ? FillGraph3D(rec, r, g, b, a) : FillGraphSurfaces2D(rec, r, g, b, a);
}

int CaptureScreenToGraph(int x1, int y1, int x2, int y2, int handle, int flag) {
    GraphRecord* g = GetGraphRecord(handle);
    if (!g) return -1;
    // The 3D scene is ended first, before the screen is read into the graph.
    EndScene3D();
    return g->uses3D ? GetDrawScreenGraph3D(x1, y1, x2, y2, g, flag) : CaptureScreenToGraph2D(x1, y1, x2, y2, g);
}

// --- Draw state ---

int SetDrawBlendUnlocked(int mode, int param) {
    DrawState& ds = GetDrawState();
    if (ds.drawDisabled) return 0;
    // A repeated call with the same mode and param returns early without waiting.
    if (int(ds.blendMode) == mode && ds.blendParam == param) return 0;
    // The wait comes before any field changes, so mode and param are updated together.
    WaitWhileInactive();
    ds.blendMode = uint32_t(mode);
    // The stored param is clamped; for example, 300 is kept as 255.
    ds.blendParam = Clamp255(param);
    return 0;
}

int SetDrawBlendChecked(int mode, int param) {
    if (mode < 0 || mode > 4) return -1; // the 3D blend table has no row for other modes
    return SetDrawBlendUnlocked(mode, param);
}

int GetDrawBlend(int* mode, int* param) {
    if (mode) *mode = int(GetDrawState().blendMode);
    if (param) *param = GetDrawState().blendParam;
    return 0;
}

int SetDrawBlendGraph(int handle, int p1, int p2) {
    DrawState& ds = GetDrawState();
    if (ds.drawDisabled) return 0;
    if (ds.blendGraph == handle && ds.blendGraphParam[0] == p1 && ds.blendGraphParam[1] == p2) return 0;
    // -1 unbinds the blend graph. Any other handle must name a live graph, else -1 is returned and
    // the state stays as it was.
    if (handle != -1 && !GetGraphRecord(handle)) return -1;
    ds.blendGraph = handle;
    WaitWhileInactive();
    ds.blendGraphParam[0] = Clamp255(p1);
    ds.blendGraphParam[1] = Clamp255(p2);
    // The lookup map is rebuilt from the clamped parameters each time either of them changes.
    BuildBlendGraphMap(ds.blendGraphParam[0], ds.blendGraphParam[1]);
    return 0;
}

int SetDrawBrightnessUnlocked(int r, int g, int b) {
    DrawState& ds = GetDrawState();
    // brightness holds blue, green and red at indices 0, 1 and 2, matching the low-to-high bytes
    // of the packed value.
    if (ds.brightness[2] == r && ds.brightness[1] == g && ds.brightness[0] == b) return 0;
    // Each channel is clamped and packed as 0xRRGGBB. For example, (300, 128, -1) gives 0xFF8000.
    SetDrawBrightnessRgb(ds,
                         uint32_t(Clamp255(r)) << 16 | uint32_t(Clamp255(g)) << 8 | uint32_t(Clamp255(b)));
    return 0;
}

int SetDrawBrightColor(uint32_t rgb) {
    // The top byte is dropped, so only 0xRRGGBB reaches the draw state.
    SetDrawBrightnessRgb(GetDrawState(), rgb & 0xFFFFFF);
    return 0;
}

int SetDrawSamplingUnlocked(int mode) {
    DrawState& ds = GetDrawState();
    if (ds.drawDisabled || ds.drawMode == mode) return 0;
    ds.drawMode = mode;
    return 0;
}
int GetDrawSampling() {
    return GetDrawState().drawMode;
}

int SetDrawArea(int x1, int y1, int x2, int y2) {
    DrawState& ds = GetDrawState();
    if (ds.drawDisabled) return 0;
    // The requested rectangle is kept unnormalised and unclipped. It is stored even when the
    // target size cannot be read and the effective area stays as it was.
    ds.requestedDrawArea[0] = x1;
    ds.requestedDrawArea[1] = y1;
    ds.requestedDrawArea[2] = x2;
    ds.requestedDrawArea[3] = y2;
    int w, h;
    if (GetGraphSize(ds.drawTarget, &w, &h) != 0) return 0;
    int32_t r[4] = {x1, y1, x2, y2};
    // Corners may come in either order: (100, 50, -20, 300) becomes (-20, 50, 100, 300) before
    // ClipRectUnlocked applies the bounds 0..w, 0..h.
    NormalizeRect(r);
    const int32_t bounds[4] = {0, 0, w, h};
    ClipRectUnlocked(r, bounds);
    for (int i = 0; i < 4; ++i) {
        ds.drawArea[i] = r[i];
        // A float copy is kept beside the integer area.
        ds.drawAreaF[i] = float(r[i]);
    }
    // A zero width or height marks the area empty, and an empty area skips the viewport update.
    ds.drawAreaEmpty = (r[0] == r[2] || r[1] == r[3]) ? 1 : 0;
    if (!ds.drawAreaEmpty && GetGraphManageState().direct3DEnabled && SetViewportRect3D() != 0)
        LogPrintf(SJ("ビューポートの設定に失敗しました %s"), ds.drawTarget == kDrawTargetFront  ? "Front Buffer"
                                                            : ds.drawTarget == kDrawTargetBack ? "Back Buffer"
                                                                                                : "Image Buffer");
    return 0;
}

int GetDrawArea(int32_t* rect) {
    std::memcpy(rect, GetDrawState().drawArea, sizeof(int32_t) * 4);
    return 0;
}
int GetDrawTarget() {
    return GetDrawState().drawTarget;
}
int SetScreenClientRect(const int32_t* rect) {
    std::memcpy(GetDrawState().clientRect, rect, sizeof(int32_t) * 4);
    return 0;
}

int SetUseGraph3D(int flag) {
    GetDrawState().useGraph3D = flag;
    // Before a screen object exists, the flag is also passed on, inverted, as a no-3D request.
    if (!GetScreenState().object) SetNo3DRequest(flag ? 0 : 1);
    return 0;
}
int SetCreateDrawValidGraphFlag(int flag) {
    GetDrawState().createDrawValid = flag;
    return 0;
}
// Every 2D piece lives in system memory: the display layer has no video memory.
int SetUseSystemMemGraph(int flag) {
    // With software rendering the flag is stored as given; otherwise system memory is forced on.
    GetDrawState().newGraphSystemMem = GetScreenState().softwareRender ? flag : 1;
    return 0;
}
int SetUseVideoMemGraph(int flag) {
    // In software rendering, flag 1 clears the system-memory setting and any other value sets it.
    GetDrawState().newGraphSystemMem = GetScreenState().softwareRender ? (flag != 1) : 1;
    return 0;
}
int SetGraphColorBitDepth(int bits) {
    GetDrawState().newGraphDepth = bits;
    return 0;
}
int SetTransColor(int r, int g, int b) {
    // Packed as 0xRRGGBB with each channel clamped.
    GetGraphManageState().transColor =
        uint32_t(Clamp255(r)) << 16 | uint32_t(Clamp255(g)) << 8 | uint32_t(Clamp255(b));
    return 0;
}
int SetBackgroundColor(int r, int g, int b) {
    GetGraphManageState().backgroundColor =
        uint32_t(Clamp255(r)) << 16 | uint32_t(Clamp255(g)) << 8 | uint32_t(Clamp255(b));
    return 0;
}

int GetScreenSizeAndDepth(int* width, int* height, int* depth) {
    GetScreenSize(width, height);
    if (depth) *depth = ScreenDepthOrDefault();
    return 0;
}

int IsDraw3DActive() {
    return GetDrawState().useGraph3D && GetGraphManageState().direct3DEnabled &&
           !GetScreenState().softwareRender;
}

int CheckDrawSourceSize(const GraphRecord* graph) {
    const DrawState& ds = GetDrawState();
    // With no blend graph bound, the check passes. It fails if the blend handle no longer names a
    // graph, or if the blend graph is narrower or shorter than the source.
    if (ds.blendGraph == -1) return 0;
    const GraphRecord* b = GetGraphRecord(ds.blendGraph);
    if (!b) return -1;
    return (b->width < graph->width || b->height < graph->height) ? -1 : 0;
}

int SetMaskEnabled(int) {
    return -1;
}
int GetMaskEnabled() {
    return 0;
}
int GetDirect3DSetting() {
    return 0;
}
int HasGraphRestoreCallback() {
    return GetGraphManageState().restoreCallback ? 1 : 0;
}
int SetGraphRestoreCallback(int (*callback)()) {
    // Null reinstalls RestoreGraphsFromFiles, so this setter never stores null.
    GetGraphManageState().restoreCallback = callback ? callback : RestoreGraphsFromFiles;
    return 0;
}

// --- Rectangles and matrices ---

int NormalizeRect(int32_t* r) {
    // Swaps so that left <= right and top <= bottom. For example, (10, 5, 2, 8) becomes (2, 5, 10,
    // 8).
    if (r[0] > r[2]) std::swap(r[0], r[2]);
    if (r[1] > r[3]) std::swap(r[1], r[3]);
    return 0;
}

int GetRectSize(const int32_t* r, int* width, int* height) {
    // Right and bottom are exclusive and no order is enforced, so an unnormalised rect gives
    // negative sizes.
    if (width) *width = r[2] - r[0];
    if (height) *height = r[3] - r[1];
    return 0;
}

void MakeIdentityMatrix(float* m) {
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void MultiplyMatrix(float* out, const float* a, const float* b) {
    // The product is built in a temporary, so out may alias a or b; RecomputeProduct relies on
    // this.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
    std::memcpy(out, r, sizeof r);
}

int MakePerspectiveMatrix(float* out, float fov, float nearZ, float farZ) {
    // Near and far too close, or a half-angle whose sine is near zero, return -1 and leave out
    // untouched.
    if (std::fabs(farZ - nearZ) < 0.01f || std::fabs(std::sin(fov / 2)) < 0.01f) return -1;
    int w, h;
    GetScreenSize(&w, &h);
    // ys is the cotangent of half the field of view, and xs scales it by height over width so
    // pixels stay square.
    const float ys = std::cos(fov / 2) / std::sin(fov / 2);
    const float xs = ys * float(h) / float(w);
    // With w taken from z (out[11]) and out[14] = -zs*near, z = near maps to depth 0. z = far maps
    // to zs*(far-near)/far = 1.
    const float zs = farZ / (farZ - nearZ);
    std::memset(out, 0, sizeof(float) * 16);
    out[0] = xs;
    out[5] = ys;
    out[10] = zs;
    out[11] = 1.0f;
    out[14] = -(zs * nearZ);
    return 0;
}

void MakeViewportMatrix(float* out, float cx, float cy, float width, float height) {
    std::memset(out, 0, sizeof(float) * 16);
    // Maps x in -1..1 onto cx ± width/2 and y onto cy ∓ height/2; the y axis is negated.
    out[0] = width * 0.5f;
    out[5] = height * -0.5f;
    out[10] = 1.0f;
    out[15] = 1.0f;
    out[12] = cx;
    out[13] = cy;
}

void MakeLookAtMatrix(float* out, const float* eye, const float* target, const float* up) {
    auto norm = [](float* v) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero-length vector is left as is rather than divided by zero.
        if (l > 0) v[0] /= l, v[1] /= l, v[2] /= l;
    };
    float z[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    norm(z);
    // x is up × z and y is z × x. If up is parallel to the view direction, x comes out as zero.
    float x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
    norm(x);
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    // The axes fill the columns, and the last row holds the negated dot products with eye, the
    // row-vector form that MultiplyMatrix composes left to right.
    const float m[16] = {x[0],
                         y[0],
                         z[0],
                         0,
                         x[1],
                         y[1],
                         z[1],
                         0,
                         x[2],
                         y[2],
                         z[2],
                         0,
                         -(x[0] * eye[0] + x[1] * eye[1] + x[2] * eye[2]),
                         -(y[0] * eye[0] + y[1] * eye[1] + y[2] * eye[2]),
                         -(z[0] * eye[0] + z[1] * eye[1] + z[2] * eye[2]),
                         1};
    std::memcpy(out, m, sizeof m);
}

namespace {
void RecomputeProduct() {
    DrawState& ds = GetDrawState();
    float t[16];
    // Composes in row-vector order: world, view, projection, viewport. Each matrix setter calls
    // this, so productMatrix is refreshed whenever world, view or projection changes.
    MultiplyMatrix(t, ds.worldMatrix, ds.viewMatrix);
    MultiplyMatrix(t, t, ds.projectionMatrix);
    MultiplyMatrix(ds.productMatrix, t, ds.viewportMatrix);
    // viewRotationT receives the transpose of the view matrix's upper-left 3x3.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ds.viewRotationT[i * 3 + j] = ds.viewMatrix[j * 4 + i];
}
} // namespace

int SetWorldMatrix(const float* m) {
    std::memcpy(GetDrawState().worldMatrix, m, sizeof(float) * 16);
    RecomputeProduct();
    return 0;
}
int SetViewMatrix(const float* m) {
    std::memcpy(GetDrawState().viewMatrix, m, sizeof(float) * 16);
    RecomputeProduct();
    return 0;
}
int SetProjectionMatrix(const float* m) {
    std::memcpy(GetDrawState().projectionMatrix, m, sizeof(float) * 16);
    RecomputeProduct();
    return 0;
}

void SetDefaultCamera(int width, int height) {
    DrawState& ds = GetDrawState();
    MakeIdentityMatrix(ds.worldMatrix);
    MakeViewportMatrix(ds.viewportMatrix, float(width) / 2, float(height) / 2, float(width), float(height));
    // 1.7320509 is √3, the cotangent of 30°, so at this distance the 60° (1.0471976 rad) field of
    // view spans exactly the target height. For 640x480, distance ≈ 415.7, near ≈ 41.6 and far ≈
    // 1415.7.
    const float distance = float(height) / 2 * 1.7320509f;
    const float eye[3] = {float(width) / 2, float(height) / 2, -distance};
    // The camera looks down +z from the centre of the target.
    const float target[3] = {eye[0], eye[1], eye[2] + 1.0f};
    const float up[3] = {0, 1, 0};
    MakeLookAtMatrix(ds.viewMatrix, eye, target, up);
    MakePerspectiveMatrix(ds.projectionMatrix, 1.0471976f, distance * 0.1f, distance + 1000.0f);
    RecomputeProduct();
}

void ResetGraphManageState() {
    DrawState& ds = GetDrawState();
    // drawDisabled survives the reset; every other draw-state field is rebuilt from its defaults.
    const int32_t disabled = ds.drawDisabled;
    // Each record's surfaces are released, 3D or 2D by its own flag, before the table empties.
    Table().DeleteAll([](int32_t, GraphRecord* g) { g->uses3D ? DeleteGraphSurface3D(g) : DeleteGraphSurfaces2D(g); });
    ds = DrawState{};
    ds.drawDisabled = disabled;
    ds.blendGraph = -1;
    ds.setting3D[0] = 3;
    ds.setting3D[1] = 0;
    ds.setting3D[2] = 0;
    ds.setting3D[3] = 4;
    ds.setting3DF = 0.2f;
    ds.useGraph3D = 1;
    ds.alphaTestDefault = 1;
    SetDrawBrightnessRgb(ds, kNoBrightness);
    ds.newGraphSystemMem = 1;
    MakeIdentityMatrix(ds.worldMatrix);
    MakeIdentityMatrix(ds.viewMatrix);
    MakeIdentityMatrix(ds.projectionMatrix);
    MakeIdentityMatrix(ds.viewportMatrix);
    MakeIdentityMatrix(ds.productMatrix);
    // initialised, direct3DEnabled and the restore callback are left as they were.
    GetGraphManageState().transColor = 0;
    GetGraphManageState().backgroundColor = 0;
}
