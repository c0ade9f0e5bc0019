// The screen's output surfaces: front and back display surfaces with work surfaces and a depth
// buffer, or, in software rendering, front, back and depth memory images; the screen colour format.
#include <cstring>

#include "library/core/init.h"
#include "library/core/log.h"
#include "library/graphics/colordata.h"
#include "library/graphics/graph.h"
#include "library/graphics/screen.h"
#include "platform/display/display.h"
#include "platform/sys/codepage.h"

// Chooses the screen's colour format and creates and releases the surfaces the screen is drawn to.
// SetupScreenColorData settles the depth, fills the shared screen ColorData and derives the format
// code from its masks; GetScreenPixelFormatUnlocked later rebuilds a pixel format description from
// the same data. CreateOutputSurfaces makes memory images in software rendering, or display
// surfaces otherwise, and clears each image and surface it fills to the graph manager's background
// colour. ReleaseMainSurfaces frees whichever set exists and resets the draw-target state.
// ScreenFormatCodeOf maps masks to a code: 5:6:5 gives 0, 5:5:5 gives 1, 8:8:8 gives 2, anything
// else 3.
int ScreenFormatCodeOf(uint32_t red, uint32_t green, uint32_t blue) {
    if (red == 0xF800 && green == 0x7E0 && blue == 0x1F) return 0;
    if (red == 0x7C00 && green == 0x3E0 && blue == 0x1F) return 1;
    if (red == 0xFF0000 && green == 0xFF00 && blue == 0xFF) return 2;
    return 3;
}

int SetupScreenColorData() {
    ScreenState& ss = GetScreenState();
    ScreenColorState* cs = GetScreenColorState();
    // Software rendering keeps only 16 or 32 bits, so a depth of 24, for example, becomes 16; with
    // a display object the depth is left alone, and any depth but 16 then builds the 32-bit format
    // below.
    if (ss.softwareRender && ss.depth != 16 && ss.depth != 32) ss.depth = 16;
    // Both paths draw in the standard formats: 5:6:5 at 16 bits, X8R8G8B8 otherwise.
    const bool d16 = ss.depth == 16;
    BuildColorDataUnlocked(&cs->screen, d16 ? 16 : 32, d16 ? 0xF800 : 0xFF0000, d16 ? 0x7E0 : 0xFF00,
                           d16 ? 0x1F : 0xFF, 0);
    // The masks passed above give code 0 at 16 bits and code 2 at 32 bits.
    ss.screenFormatCode = ScreenFormatCodeOf(cs->screen.redMask, cs->screen.greenMask, cs->screen.blueMask);
    if (!ss.softwareRender) {
        LogWrite(SJ("カラー情報\n"));
        LogIndentIn();
        LogPrintf("A:%08x  R:%08x  G:%08x  B:%08x\n", cs->screen.alphaMask, cs->screen.redMask, cs->screen.greenMask,
                  cs->screen.blueMask);
        LogIndentOut();
    }
    cs->paletteScreen = 0;
    cs->screenDepth = d16 ? 16 : 32;
    // The depth actually used and the depth asked for are kept apart, since the two can differ.
    cs->requestedDepth = GetRequestedColorBitDepth();
    return 0;
}

namespace {
uint32_t BackgroundFor(const ColorData* cd) {
    const uint32_t bg = GetGraphManageState().backgroundColor;
    return PackColor(cd, int(bg >> 16 & 255), int(bg >> 8 & 255), int(bg & 255), 255);
}
}  // namespace

int CreateOutputSurfaces() {
    ScreenState& ss = GetScreenState();
    // On the display path this needs a display object and no primary surface yet, so a second call
    // fails with -1; software rendering skips the check and makes its images again.
    if (!ss.softwareRender && (!ss.object || ss.primary)) return -1;
    LogWrite(SJ("出力画面用の DirectDrawSurface を作成します\n"));
    LogIndentIn();
    // Memory images are used only in software rendering at a depth other than 8; otherwise the
    // display-surface branch runs.
    ss.screensInMemory = ss.softwareRender && ss.depth != 8 ? 1 : 0;
    GetScreenColorState()->frontOutput = ss.screensInMemory;
    if (ss.screensInMemory) {
        // The images follow the requested colour depth rather than ss.depth: a request of 16 gives
        // 5:6:5 images, anything else 32-bit ones.
        const int kind = GetRequestedColorBitDepth() == 16 ? kMemImgKind565 : kMemImgKind32;
        std::memset(&ss.frontImage, 0, sizeof ss.frontImage);
        std::memset(&ss.backImage, 0, sizeof ss.backImage);
        std::memset(&ss.zImage, 0, sizeof ss.zImage);
        if (CreateScreenMemImg(&ss.frontImage, ss.width, ss.height, kind) != 0)
            FatalErrorExit(SJ("プライマリサーフェス用の MEMIMG の作成に失敗しました\n"));
        if (CreateScreenMemImg(&ss.backImage, ss.width, ss.height, kind) != 0)
            FatalErrorExit(SJ("バックサーフェス用の MEMIMG の作成に失敗しました\n"));
        if (CreateZBufferMemImg(&ss.zImage, ss.width, ss.height) != 0)
            FatalErrorExit(SJ("Ｚバッファサーフェス用の MEMIMG の作成に失敗しました\n"));
        // Each image is cleared with the background colour packed in its own format with alpha
        // 255; the depth image is not filled.
        FillMemImgRect(&ss.frontImage, nullptr, BackgroundFor(ss.frontImage.colorData));
        FillMemImgRect(&ss.backImage, nullptr, BackgroundFor(ss.backImage.colorData));
        LogWrite(SJ("各スクリーンメモリの配置位置\n"));
        LogIndentIn();
        LogWrite("PrimaryBuffer : SYSTEMMEMORY( MEMIMG ) \n");
        LogWrite("BaskBuffer : SYSTEMMEMORY( MEMIMG ) \n");
    } else {
        ss.requestedDepth = ss.depth;
        const int bits = ss.depth == 16 ? 16 : 32;
        ss.primary = display::CreateSurface(ss.width, ss.height, bits, display::kCapsPrimary);
        if (!ss.primary) FatalErrorExit(SJ("プライマリサーフェスの作成に失敗しました"));
        ss.back = display::CreateSurface(ss.width, ss.height, bits, display::kCapsOffscreen);
        if (!ss.back) FatalErrorExit(SJ("バックサーフェスの作成に失敗しました"));
        // The display path packs the background through GetColorCodeUnlocked instead, splitting
        // 0xRRGGBB into its three bytes.
        const uint32_t bg = GetColorCodeUnlocked(int(GetGraphManageState().backgroundColor >> 16 & 255),
                                                 int(GetGraphManageState().backgroundColor >> 8 & 255),
                                                 int(GetGraphManageState().backgroundColor & 255));
        display::FillRect(ss.primary, nullptr, bg);
        display::FillRect(ss.back, nullptr, bg);
        ss.work1 = display::CreateSurface(ss.width, ss.height, bits, display::kCapsOffscreen | display::kCapsSystemMemory);
        if (!ss.work1) FatalErrorExit(SJ("作業用サーフェスの作成に失敗しました"));
        ss.work2 = display::CreateSurface(ss.width, ss.height, bits, display::kCapsOffscreen | display::kCapsSystemMemory);
        if (!ss.work2) FatalErrorExit(SJ("作業用サーフェス２の作成に失敗しました"));
        display::SetColorKey(ss.work1, 1, 0);
        display::SetColorKey(ss.work2, 1, 0);
        // A missing depth buffer is not fatal: the extra LogIndentOut balances the one at entry,
        // the surfaces made so far are released, and -1 is returned.
        ss.zbuffer = display::CreateSurface(ss.width, ss.height, 16, display::kCapsZBuffer);
        if (!ss.zbuffer) {
            LogWrite(SJ("Ｚバッファの作成に失敗しました\n"));
            LogIndentOut();
            ReleaseMainSurfaces();
            return -1;
        }
        ss.back->attachedZ = ss.zbuffer;
        LogWrite(SJ("各スクリーンメモリの配置位置\n"));
        LogIndentIn();
        LogWrite("PrimaryBuffer : SYSTEMMEMORY  ");
        LogWrite("BaskBuffer : SYSTEMMEMORY  ");
    }
    // Two outdents: one for the location list's LogIndentIn, which either branch opens, and one
    // for the one at entry.
    LogIndentOut();
    LogIndentOut();
    LogWrite(SJ("出力画面用の DirectDrawSurface の作成は正常に終了しました\n"));
    return 0;
}

int ReleaseMainSurfaces() {
    ScreenState& ss = GetScreenState();
    // Without a display object only software rendering has anything to release.
    if (!ss.object && !ss.softwareRender) return -1;
    if (ss.primary) LogWrite(SJ("メインサーフェスを破棄をします... 完了しました\n"));
    // Every slot is passed to ReleaseSurface and then cleared, so a later release meets only null
    // slots.
    display::Surface** all[] = {&ss.zbuffer, &ss.back, &ss.primary, &ss.work1, &ss.work2};
    for (display::Surface** s : all) {
        display::ReleaseSurface(*s);
        *s = nullptr;
    }
    // Memory images are freed and zeroed only when this module made them, and the flag is cleared
    // so a second release skips them.
    if (ss.screensInMemory) {
        ReleaseMemImg(&ss.frontImage);
        ReleaseMemImg(&ss.backImage);
        ReleaseMemImg(&ss.zImage);
        std::memset(&ss.frontImage, 0, sizeof ss.frontImage);
        std::memset(&ss.backImage, 0, sizeof ss.backImage);
        std::memset(&ss.zImage, 0, sizeof ss.zImage);
        ss.screensInMemory = 0;
    }
    // The draw-target binding goes back to its default value and the frame state's draw-target
    // image is cleared along with the surfaces.
    DrawTargetBinding& b = GetDrawTargetBinding();
    b = DrawTargetBinding{};
    GetScreenFrameState().drawTargetImage = nullptr;
    return 0;
}

// Surfaces of this display are never lost.
int RestoreMainSurfaces() { return GetScreenState().object ? 0 : -1; }

// A single static description is rebuilt on every call, so every caller gets the same pointer, and
// its contents change at the next call.
const PixelFormatDesc* GetScreenPixelFormatUnlocked() {
    static PixelFormatDesc pf;
    const ColorData& cd = GetScreenColorState()->screen;
    BuildRgbPixelFormatUnlocked(&pf, cd.bitDepth, cd.redMask, cd.greenMask, cd.blueMask, cd.alphaMask);
    return &pf;
}
