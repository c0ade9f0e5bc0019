// Direct3D start-up and end over the 3D device layer: device choice, texture format records, the
// device slots with their default states, and the release and re-acquisition around a restart.
#include "library/graphics/d3dstate.h"

#include <cstring>

#include "library/core/log.h"
#include "library/graphics/graph.h"
#include "library/graphics/screen.h"
#include "platform/display/display.h"
#include "platform/sys/codepage.h"

namespace {

// Up to four device slots. A slot counts only while its valid flag is set: GetDevice3D returns
// null for any other slot, and CreateDevice3D takes the first slot whose flag is clear.
Device3DRecord g_devices[4];

// Which record a copy fills and from where, in the order the copies are made.
constexpr int kFormatFillIns[][2] = {{1, 0}, {3, 2}, {4, 2}, {5, 3}, {6, 0}, {7, 1}, {8, 3}};

// A record is empty while its bit depth is zero. ClearTextureFormatRecords sets this before
// enumeration, and FillEmptyTextureFormatRecords uses it to find records the device never offered.
bool RecordEmpty(int index) { return GetDirect3DState().formats[index].colorData.bitDepth == 0; }

// The device's pixel format and the ColorData built from it go into the same record, so one index
// yields both.
void StoreFormat(int index, const d3d::PixelFormat& f, const ColorData& cd) {
    GetDirect3DState().formats[index].format = f;
    GetDirect3DState().formats[index].colorData = cd;
}

// The front screen's pixels as a device surface: the device draws straight into the screen memory
// that presentation shows, and the layer reads its pixels back only when the CPU touches them.
d3d::Surface* MakeScreenSurface() {
    ScreenState& ss = GetScreenState();
    void* pixels = nullptr;
    int pitch = 0, width = 0, height = 0, bits = 0;
    // With screens in memory the front image supplies pixels, pitch and size directly. Its 565
    // kind maps to 16 bits and every other kind to 32.
    if (ss.screensInMemory) {
        if (!IsMemImgValid(&ss.frontImage)) return nullptr;
        pixels = ss.frontImage.pixels;
        pitch = ss.frontImage.pitch;
        width = ss.frontImage.width;
        height = ss.frontImage.height;
        bits = ss.frontImage.kind == kMemImgKind565 ? 16 : 32;
    } else {
        // The lock is taken only to learn the pixel pointer and pitch and is released at once. The
        // pointer and pitch are then handed to CreateOver below.
        if (!ss.primary || display::Lock(ss.primary, &pixels, &pitch) != 0) return nullptr;
        display::Unlock(ss.primary);
        width = display::Width(ss.primary);
        height = display::Height(ss.primary);
        bits = display::GetFormat(ss.primary).bits;
    }
    // A 16-bit screen gets an R5G6B5 description and any other depth X8R8G8B8, always with the
    // render-target cap.
    d3d::SurfaceDesc desc{uint32_t(width), uint32_t(height), bits == 16 ? d3d::FormatR5G6B5() : d3d::FormatX8R8G8B8(),
                          d3d::kCapsRenderTarget};
    d3d::Surface* s = nullptr;
    // Null on any failure. InitDirect3D then creates no device and fails start-up, and
    // AcquireDirect3DObject returns -1.
    return d3d::Surface::CreateOver(pixels, pitch, desc, &s) == d3d::kOk ? s : nullptr;
}

void ReleaseScreenSurface() {
    Direct3DState& st = GetDirect3DState();
    // The pointer is nulled after release, so a later call finds nothing and releases nothing.
    if (st.screenSurface) st.screenSurface->Release();
    st.screenSurface = nullptr;
}

// Start-up failure after the interface was taken: everything taken goes again.
int FailStartUp(bool devices) {
    Direct3DState& st = GetDirect3DState();
    // DeleteDevice3D frees only valid slots, so passing true before any slot was filled changes
    // nothing.
    if (devices) DeleteDevice3D();
    // Every caller reaches this only after CreateDirect3D succeeded, so the interface is present
    // here.
    st.direct3D->Release();
    st.direct3D = nullptr;
    ReleaseScreenSurface();
    return -1;
}

uint32_t AddressMode() {
    // The first 3D draw setting chooses the texture address mode. Zero falls back to clamp, and
    // any other value is sent to the device unchanged.
    const int32_t a = GetDrawState().setting3D[0];
    return a == 0 ? d3d::kTaddressClamp : uint32_t(a);
}

void LogFormatRecord(int index, bool alpha) {
    const ColorData& c = GetDirect3DState().formats[index].colorData;
    // Alpha records log four widths and four masks at eight hex digits; the others log three of
    // each at six digits.
    if (alpha) {
        LogPrintf("\t\t BIT:%u  ALPHA:%u  RED:%u  GREEN:%u  BLUE:%u ", c.bitDepth, c.alphaWidth, c.redWidth,
                  c.greenWidth, c.blueWidth);
        LogPrintf("\t\t ALPHA:%08x RED:%08x GREEN:%08x BLUE:%08x \n", c.alphaMask, c.redMask, c.greenMask,
                  c.blueMask);
    } else {
        LogPrintf("\t\t BIT:%u  RED:%u  GREEN:%u  BLUE:%u ", c.bitDepth, c.redWidth, c.greenWidth, c.blueWidth);
        LogPrintf("\t\t RED:%06x GREEN:%06x BLUE:%06x \n", c.redMask, c.greenMask, c.blueMask);
    }
}

}  // namespace

Direct3DState& GetDirect3DState() {
    // A function-local static, value-initialised on first use and shared by every caller.
    static Direct3DState state{};
    return state;
}

Device3DRecord* GetDevice3D(int index) {
    // Indices outside 0 to 3, including the -1 left by a failed CreateDevice3D, give null, as do
    // slots not marked valid.
    if (index < 0 || index >= 4 || !g_devices[index].valid) return nullptr;
    return &g_devices[index];
}

int EnumDevicesCallback(const char*, const char*, const d3d::DeviceDesc* desc, d3d::DeviceType type, void* context) {
    // Only 16- and 32-bit screens are served. Any other depth leaves need at zero, every device is
    // skipped, and found stays zero.
    const int depth = GetScreenState().depth;
    const uint32_t need = depth == 16 ? uint32_t(d3d::kBitDepth16) : depth == 32 ? uint32_t(d3d::kBitDepth32) : 0u;
    if (!desc || need == 0 || !(desc->renderBitDepth & need)) return 1;
    Direct3DState& st = GetDirect3DState();
    *static_cast<int32_t*>(context) = 1;
    st.deviceDesc = *desc;
    st.deviceType = type;
    // The transform-and-lighting device is the best there is: no need to look further.
    return type == d3d::DeviceType::TnLHal ? 0 : 1;
}

int EnumZBufferFormatsCallback(const d3d::PixelFormat* format, void* context) {
    // A null format ends the walk with found still zero, so InitDirect3D fails start-up.
    if (!format) return 0;
    // Only a plain 16-bit Z buffer with no FourCC is taken. The first one found ends the walk by
    // returning 0.
    if (format->flags != d3d::kPfZBuffer || format->fourCC != 0 || format->bitCount != 16) return 1;
    GetDirect3DState().zBufferFormat = *format;
    *static_cast<int32_t*>(context) = 1;
    return 0;
}

int EnumTextureFormatsCallback(const d3d::PixelFormat* format, void* context) {
    // Unlike the Z buffer walk, a null format here is skipped and the enumeration goes on.
    if (!format) return 1;
    if (format->flags & (d3d::kPfLuminance | d3d::kPfBumpDuDv | d3d::kPfFourCC | d3d::kPfAlphaOnly)) return 1;
    ColorData cd{};
    const bool alpha = (format->flags & d3d::kPfAlphaPixels) != 0;
    BuildColorDataUnlocked(&cd, int(format->bitCount), format->rMask, format->gMask, format->bMask,
                           alpha ? format->aMask : 0);
    if (alpha) {
        // Alpha formats are sorted by their alpha mask alone: 0xF000 fills record 2, 0x8000 record
        // 4, and 0xFF000000 both 3 and 5. Other masks are ignored, and no alpha format sets found.
        switch (format->aMask) {
            case 0xF000: StoreFormat(2, *format, cd); break;
            case 0xFF000000: StoreFormat(3, *format, cd); StoreFormat(5, *format, cd); break;
            case 0x8000: StoreFormat(4, *format, cd); break;
            default: break;
        }
        return 1;
    }
    // Without alpha, only 16 and 32 bits are kept, in records 0 and 1; any other depth is skipped.
    const int index = format->bitCount == 16 ? 0 : format->bitCount == 32 ? 1 : -1;
    if (index < 0) return 1;
    // A second format of the same depth wins only when it is the screen's own.
    if (RecordEmpty(index) || IsSameColorData(&cd, &GetScreenColorState()->screen)) StoreFormat(index, *format, cd);
    // Only a plain 16-bit format sets found. A device offering only 32-bit formats therefore makes
    // InitDirect3D fail.
    if (index == 0) *static_cast<int32_t*>(context) = 1;
    return 1;
}

void ClearTextureFormatRecords() {
    // Value-initialised records have bit depth zero, the empty mark that RecordEmpty tests.
    for (TextureFormatRecord& r : GetDirect3DState().formats) r = TextureFormatRecord{};
}

void FillEmptyTextureFormatRecords() {
    Direct3DState& st = GetDirect3DState();
    // Copies run in table order, so a source filled by an earlier copy is read after it was
    // filled. For example, if the device offered only a 0xF000 alpha format, record 3 takes record
    // 2, and then record 5 takes the new record 3.
    for (const auto& f : kFormatFillIns)
        if (RecordEmpty(f[0])) st.formats[f[0]] = st.formats[f[1]];
}

uint64_t MakeTextureFormatFlags(int alphaChannel, int transparent, int bits32, int drawValid) {
    // Each flag takes its own byte: alpha at bit 8, drawValid at 16, transparent at 32, and the
    // depth stored as the number 32 or 16 at bit 40. For example, (0,1,1,0) gives 1<<32 | 32<<40.
    return uint64_t(alphaChannel ? 1 : 0) << 8 | uint64_t(drawValid ? 1 : 0) << 16 |
           uint64_t(transparent ? 1 : 0) << 32 | uint64_t(bits32 ? 32 : 16) << 40;
}

int GetTextureFormatIndex(uint64_t flags) {
    // Any nonzero byte counts as set. Only a depth byte of exactly 16 selects the first record of
    // a pair; any other value selects the second.
    const bool alpha = (flags >> 8 & 0xFF) != 0, drawValid = (flags >> 16 & 0xFF) != 0;
    const bool transparent = (flags >> 32 & 0xFF) != 0;
    const int second = (flags >> 40 & 0xFF) != 16 ? 1 : 0;
    // drawValid with alpha or transparency gives 8 whatever the depth. drawValid alone gives 6 or
    // 7. Otherwise alpha gives 2 or 3, transparency 4 or 5, and neither 0 or 1. Tracing (0,1,1,0):
    // transparent is set and the depth byte is 32, so the result is 4+1=5.
    if (drawValid) return alpha || transparent ? 8 : 6 + second;
    if (alpha) return 2 + second;
    if (transparent) return 4 + second;
    return second;
}

const ColorData* GetTextureFormatForImage(uint64_t flags) { return GetTextureColorData(GetTextureFormatIndex(flags)); }

const ColorData* GetTextureFormatByFlags(int alphaChannel, int transparent, int bits32, int drawValid) {
    return GetTextureFormatForImage(MakeTextureFormatFlags(alphaChannel, transparent, bits32, drawValid));
}

const TextureFormatRecord* GetTextureFormatRecord(int index) {
    // Out-of-range indices give null, which GetTextureColorData passes on instead of a ColorData.
    return index >= 0 && index < kTextureFormatCount ? &GetDirect3DState().formats[index] : nullptr;
}

const ColorData* GetTextureColorData(int index) {
    const TextureFormatRecord* r = GetTextureFormatRecord(index);
    return r ? &r->colorData : nullptr;
}

// Filled by EnumZBufferFormatsCallback during InitDirect3D; before that it holds a
// value-initialised format.
const d3d::PixelFormat* GetZBufferFormat() { return &GetDirect3DState().zBufferFormat; }

int InitDirect3D() {
    Direct3DState& st = GetDirect3DState();
    // A second start leaves the live interface, devices and textures alone.
    if (st.direct3D) return -1;
    LogWrite(SJ("Direct3D 関連の初期化を行います\n"));
    // Clears the whole Direct3D state, including the texture limits and the initialised flag; the
    // device slots in g_devices are not touched here.
    st = Direct3DState{};
    LogWrite(SJ("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n"));
    if (d3d::CreateDirect3D(&st.direct3D) != d3d::kOk) {
        st.direct3D = nullptr;
        return LogWrite(SJ("Direct3Dオブジェクトの作成に失敗しました\n")), -1;
    }
    LogWrite(SJ("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得しました\n"));
    int32_t found = 0;
    // A successful walk is not enough: found is set only when a device matching the screen depth
    // was seen.
    if (st.direct3D->EnumDevices(EnumDevicesCallback, &found) != d3d::kOk || !found) {
        LogWrite(SJ("現在の画面モードで使用できる描画デバイスが見つかりませんでした\n"));
        return FailStartUp(false);
    }
    found = 0;
    // Z buffer formats are asked for the HAL device type, whichever type the device walk stored.
    if (st.direct3D->EnumZBufferFormats(d3d::DeviceType::Hal, EnumZBufferFormatsCallback, &found) != d3d::kOk ||
        !found) {
        LogWrite(SJ("使用可能なＺバッファが見つかりませんでした\n"));
        return FailStartUp(true);
    }
    st.screenSurface = MakeScreenSurface();
    // -1 marks that no device exists. Both a missing screen surface and a failed CreateDevice3D
    // end start-up on the next line.
    st.currentDevice = st.screenSurface ? CreateDevice3D(st.screenSurface) : -1;
    if (st.currentDevice < 0) return FailStartUp(false);
    Device3DRecord* dev = GetDevice3D(st.currentDevice);
    dev->device->SetRenderTarget(st.screenSurface, 0);
    int address = 0;
    // Stages are set from 3 down to 0, and only the last result, for stage 0, decides whether
    // start-up goes on.
    for (int stage = 3; stage >= 0; --stage)
        address = dev->device->SetTextureStageState(uint32_t(stage), d3d::kTssAddress, AddressMode());
    if (address != d3d::kOk) return FailStartUp(true);
    ClearTextureFormatRecords();
    found = 0;
    // The walk's own return value is ignored; only found counts, and only a plain 16-bit format
    // sets it.
    dev->device->EnumTextureFormats(EnumTextureFormatsCallback, &found);
    if (!found) {
        LogWrite(SJ("使用可能なテクスチャフォーマットが見つかりませんでした\n"));
        return FailStartUp(true);
    }
    // Runs after enumeration, so records the device did not supply borrow their neighbours'
    // formats.
    FillEmptyTextureFormatRecords();
    st.endSceneEachDraw = 1;
    const d3d::DeviceDesc& d = st.deviceDesc;
    // Both limits take the smaller of width and height, so a piece within them fits either way. A
    // zero from the device falls back to 32 and 256.
    const uint32_t minSize = d.minTextureWidth < d.minTextureHeight ? d.minTextureWidth : d.minTextureHeight;
    const uint32_t maxSize = d.maxTextureWidth < d.maxTextureHeight ? d.maxTextureWidth : d.maxTextureHeight;
    st.minTextureSize = minSize ? minSize : 32;
    st.maxTextureSize = maxSize ? maxSize : 256;
    st.captureMethod[0] = st.captureMethod[1] = -1;
    st.unavailable3D = 0;
    LogIndentIn();
    LogPrintf(SJ("テクスチャ最大幅:%u 最小幅:%u "), st.maxTextureSize, st.minTextureSize);
    LogPrintf(SJ("描画制限: D_D3DPTEXTURECAPS_POW2 = %d  D_D3DPTEXTURECAPS_SQUAREONLY = %d "),
              (d.textureCaps & d3d::kTexCapsPow2) ? 1 : 0, (d.textureCaps & d3d::kTexCapsSquareOnly) ? 1 : 0);
    LogWrite(SJ("テクスチャピクセルフォーマット\n"));
    LogWrite(SJ("\t通常グラフィック用\n"));
    LogFormatRecord(0, false);
    LogFormatRecord(1, false);
    LogWrite(SJ("\tアルファチャンネル付きグラフィック用\n"));
    LogFormatRecord(2, true);
    LogFormatRecord(3, true);
    LogIndentOut();
    LogWrite(SJ("Direct3D 関連の初期化は正常に終了しました\n"));
    // Set only after every step passed. It gates ReleaseDirect3DObject and AcquireDirect3DObject.
    st.initialised = 1;
    return 0;
}

int TerminateDirect3D() {
    Direct3DState& st = GetDirect3DState();
    if (!st.direct3D) return -1;
    LogWrite(SJ("Direct3D 関連の終了処理を行います\n"));
    // An open scene is ended first. Vertices are then flushed, the draw target and surface data
    // released, and the devices deleted, all before the interface they came from.
    if (Device3DRecord* dev = GetDevice3D(st.currentDevice)) {
        if (dev->sceneBegun && dev->device) dev->device->EndScene();
        dev->sceneBegun = 0;
    }
    st.endSceneEachDraw = 0;
    FlushVertices3D();
    ReleaseDrawTarget3D();
    DeleteAllSurface3DData();
    DeleteDevice3D();
    st.direct3D->Release();
    st.direct3D = nullptr;
    ReleaseScreenSurface();
    LogWrite(SJ("Direct3D 関連の終了処理は正常に終了しました\n"));
    st.initialised = 0;
    return 0;
}

int CreateDevice3D(d3d::Surface* target) {
    Direct3DState& st = GetDirect3DState();
    if (!st.direct3D) return -1;
    int index = 0;
    while (index < 4 && g_devices[index].valid) ++index;
    if (index == 4) return -1;
    Device3DRecord& rec = g_devices[index];
    // The slot is reset before the attempt, so a failed creation leaves valid at zero and the slot
    // free again.
    rec = Device3DRecord{};
    LogWrite(SJ("３Ｄデバイスを作成します... "));
    if (st.direct3D->CreateDevice(st.deviceType, target, &rec.device) != d3d::kOk) {
        rec.device = nullptr;
        return LogWrite(SJ("３Ｄデバイスの作成に失敗しました\n")), -1;
    }
    Device3DStateCache& c = rec.cache;
    // Every stage starts without a texture, with texture and diffuse as arguments and both
    // operations disabled.
    for (auto& stage : c.stages) stage = {nullptr, d3d::kTaTexture, d3d::kTaDiffuse, d3d::kTopDisable,
                                          d3d::kTaTexture, d3d::kTaDiffuse, d3d::kTopDisable};
    c.zEnable = 1;
    c.zFunc = 4;
    c.shadeMode = d3d::kShadeFlat;
    c.address = d3d::kTaddressClamp;
    c.blendParam = -1;
    c.statesDirty = 1;
    c.alphaTestEnable = c.alphaRef = c.alphaFunc = c.alphaBlendEnable = c.srcBlend = c.destBlend = -1;
    c.textureFactor = -1;
    // Overrides the clamp set above; AddressMode still yields clamp when the draw setting is zero.
    c.address = AddressMode();
    rec.vertexType = 1;
    rec.defaultTarget = target;
    // Must be set before ForceDeviceStates, since GetDevice3D there rejects slots that are not
    // valid.
    rec.valid = 1;
    ForceDeviceStates(index);
    LogWrite(SJ("３Ｄデバイスの作成に成功しました\n"));
    return index;
}

// Sends every default the library relies on, whatever the device held before.
int ForceDeviceStates(int index) {
    Device3DRecord* rec = GetDevice3D(index);
    if (!rec || !rec->device) return -1;
    d3d::Device* dev = rec->device;
    const Device3DStateCache& c = rec->cache;
    // One filter choice serves magnification and minification in all four stages.
    const uint32_t filter = c.filter ? d3d::kFilterLinear : d3d::kFilterPoint;
    for (uint32_t stage = 0; stage < 4; ++stage) {
        dev->SetTextureStageState(stage, d3d::kTssAddress, uint32_t(c.address));
        dev->SetTextureStageState(stage, d3d::kTssMagFilter, filter);
        dev->SetTextureStageState(stage, d3d::kTssMinFilter, filter);
        // Stages 1 and 2 read the graph's coordinates, 0 and 3 the blend graph's.
        dev->SetTextureStageState(stage, d3d::kTssTexCoordIndex, stage == 1 || stage == 2 ? 1 : 0);
        const Device3DStateCache::Stage& s = c.stages[stage];
        dev->SetTexture(stage, s.texture);
        dev->SetTextureStageState(stage, d3d::kTssAlphaOp, uint32_t(s.alphaOp));
        dev->SetTextureStageState(stage, d3d::kTssAlphaArg1, uint32_t(s.alphaArg1));
        dev->SetTextureStageState(stage, d3d::kTssAlphaArg2, uint32_t(s.alphaArg2));
        dev->SetTextureStageState(stage, d3d::kTssColorOp, uint32_t(s.colorOp));
        dev->SetTextureStageState(stage, d3d::kTssColorArg1, uint32_t(s.colorArg1));
        dev->SetTextureStageState(stage, d3d::kTssColorArg2, uint32_t(s.colorArg2));
    }
    dev->SetRenderState(d3d::kRsColorKeyBlendEnable, 0);
    dev->SetRenderState(d3d::kRsCullMode, d3d::kCullNone);
    dev->SetRenderState(d3d::kRsLighting, uint32_t(c.lighting));
    dev->SetRenderState(d3d::kRsTexturePerspective, uint32_t(c.perspective));
    dev->SetRenderState(d3d::kRsShadeMode, uint32_t(c.shadeMode));
    dev->SetRenderState(d3d::kRsColorKeyEnable, uint32_t(c.colorKey));
    dev->SetRenderState(d3d::kRsDitherEnable, 0);
    // The cache says Z is on so that the first draw switches it off on purpose.
    dev->SetRenderState(d3d::kRsZEnable, uint32_t(c.zEnable));
    dev->SetRenderState(d3d::kRsZWriteEnable, uint32_t(c.zWrite));
    dev->SetRenderState(d3d::kRsZFunc, uint32_t(c.zFunc));
    // The viewport is sent only once both its width and height are nonzero; until then the device
    // keeps its own.
    if (c.viewport.width && c.viewport.height) dev->SetViewport(c.viewport);
    // A new device holds its own defaults, not what the cache remembers: the blend states are all
    // unknown until sent, so that a state this pass leaves alone is still sent when next needed.
    Device3DStateCache& w = rec->cache;
    w.alphaFunc = w.alphaRef = w.alphaTestEnable = w.alphaBlendEnable = w.srcBlend = w.destBlend = -2;
    w.textureFactor = -2;
    // force is raised only for this call to SetBlendModeStates and lowered right after.
    rec->cache.force = 1;
    SetBlendModeStates(index);
    rec->cache.force = 0;
    return 0;
}

int RecreateDevice3D(int index) {
    Direct3DState& st = GetDirect3DState();
    Device3DRecord* rec = GetDevice3D(index);
    if (!st.direct3D || !rec) return -1;
    // A device freed by ReleaseDirect3DDevice is rebuilt on the slot's default target. A device
    // still present is kept, and only its states are sent again.
    if (!rec->device) {
        LogWrite(SJ("３Ｄデバイスを作成します... "));
        if (st.direct3D->CreateDevice(st.deviceType, rec->defaultTarget, &rec->device) != d3d::kOk) {
            rec->device = nullptr;
            return LogWrite(SJ("３Ｄデバイスの作成に失敗しました\n")), -1;
        }
        LogWrite(SJ("３Ｄデバイスの作成に成功しました\n"));
    }
    rec->cache.force = 1;
    // A target other than the default that was current before is bound again to the device.
    if (rec->currentTarget && rec->currentTarget != rec->defaultTarget)
        rec->device->SetRenderTarget(rec->currentTarget, 0);
    rec->cache.texture = nullptr;
    // Cached textures are forgotten, so nothing in the cache names a texture the device was not
    // given.
    for (auto& s : rec->cache.stages) s.texture = nullptr;
    // Vertices counted for the old device are dropped, not drawn.
    rec->vertexCount = 0;
    rec->cache.statesDirty = 1;
    ForceDeviceStates(index);
    return 0;
}

int ReleaseDirect3DDevice(int index) {
    Device3DRecord* rec = GetDevice3D(index);
    if (!rec) return -1;
    // Releasing a device that is already gone is not an error. The slot stays valid, so
    // RecreateDevice3D can fill it again.
    if (!rec->device) return 0;
    rec->device->Release();
    rec->device = nullptr;
    LogWrite(SJ("Ｄｉｒｅｃｔ３Ｄデバイスを削除しました\n"));
    return 0;
}

int DeleteDevice3D() {
    for (Device3DRecord& rec : g_devices) {
        if (!rec.valid) continue;
        if (rec.device) rec.device->Release();
        // The reset clears valid, so the slot is free for CreateDevice3D.
        rec = Device3DRecord{};
        LogWrite(SJ("３Ｄデバイスの削除は正常に終了しました\n"));
    }
    return 0;
}

int ReleaseDirect3DObject() {
    Direct3DState& st = GetDirect3DState();
    // Only a library whose InitDirect3D completed has anything to release here.
    if (!st.initialised) return -1;
    FlushVertices3D();
    ReleaseDrawTarget3D();
    // Only the current device is released, and its slot stays valid for AcquireDirect3DObject to
    // refill.
    ReleaseDirect3DDevice(st.currentDevice);
    // The screen memory under the default target goes with the screen.
    ReleaseScreenSurface();
    LogWrite(SJ("Ｄｉｒｅｃｔ３Ｄオブジェクトを解放します\n"));
    if (st.direct3D) {
        st.direct3D->Release();
        st.direct3D = nullptr;
        LogWrite(SJ("Ｄｉｒｅｃｔ３Ｄオブジェクトを解放しました\n"));
    } else {
        LogWrite(SJ("Ｄｉｒｅｃｔ３Ｄオブジェクトは既に解放されています\n"));
    }
    return 0;
}

int AcquireDirect3DObject() {
    Direct3DState& st = GetDirect3DState();
    // A library never started has nothing to acquire again, so this counts as success.
    if (!st.initialised) return 0;
    LogWrite(SJ("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n"));
    if (st.direct3D) return LogWrite(SJ("Ｄｉｒｅｃｔ３Ｄオブジェクトは既に取得されています\n")), 0;
    if (d3d::CreateDirect3D(&st.direct3D) != d3d::kOk) {
        st.direct3D = nullptr;
        return LogWrite(SJ("Direct3Dオブジェクトの作成に失敗しました\n")), -1;
    }
    LogWrite(SJ("Ｄｉｒｅｃｔ３Ｄオブジェクトは正常に取得されました\n"));
    // The screen's memory may have been made again: the device's default target follows it.
    ReleaseScreenSurface();
    st.screenSurface = MakeScreenSurface();
    Device3DRecord* rec = GetDevice3D(st.currentDevice);
    // On failure the new interface stays held, and the device is left unrebuilt.
    if (!rec || !st.screenSurface) return -1;
    rec->defaultTarget = st.screenSurface;
    // Cleared so that RecreateDevice3D binds no target made for the earlier screen memory.
    rec->currentTarget = nullptr;
    return RecreateDevice3D(st.currentDevice);
}

// The layer's GL context lives on a window of its own that must not outlive the library's video
// start (a mode change keeps it); the next start opens a new one.
void CloseDirect3DLayer() {
    // Direct3D is ended before the layer itself closes.
    TerminateDirect3D();
    d3d::Close();
}

// Graph management learns from this whether Direct3D is up (graphs then get 3D pieces).
int DeleteAllSurfaceData3D() { return DeleteAllSurface3DData(); }
