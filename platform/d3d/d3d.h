// The 3D device layer: a small Direct3D-7-like interface (interface object, device enumeration,
// texture surfaces, render and texture-stage states, pre-transformed draws) over OpenGL 3.3 core.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace d3d {

// Results: 0 is success, every failure is negative.
enum Result : int {
    kOk = 0,
    kErrInvalidParams = -1,  // a bad argument; nothing was changed
    kErrNotReady = -2,       // no OpenGL context, or the object was released
    kErrUnsupported = -3,    // a value, format or operation the device does not offer
    kErrRefused = -4,        // refused by the test switch (SetFailure)
    kErrNotLocked = -5,      // Unlock without Lock
    kErrSurfaceBusy = -6,    // the surface is locked
    kErrWrongFormat = -7,    // the two surfaces' pixel formats differ
    kErrOutOfMemory = -8,
    kErrScene = -9,          // BeginScene inside a scene, EndScene outside one
    kErrGl = -10,            // OpenGL refused a framebuffer or a shader
};

// ---- Pixel formats --------------------------------------------------------------------------

enum PixelFormatFlags : uint32_t {
    kPfAlphaPixels = 0x1,  // the format carries alpha in aMask
    kPfAlphaOnly = 0x2,
    kPfFourCC = 0x4,
    kPfRgb = 0x40,
    kPfZBuffer = 0x400,
    kPfLuminance = 0x20000,
    kPfBumpDuDv = 0x80000,
};

struct PixelFormat {
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;  // bits per pixel, or the depth bits of a Z format
    uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    uint32_t zMask = 0;
};
bool operator==(const PixelFormat& a, const PixelFormat& b);

// The formats the device offers for textures, in its enumeration order, and the screen formats.
PixelFormat FormatR5G6B5();
PixelFormat FormatX1R5G5B5();
PixelFormat FormatA1R5G5B5();
PixelFormat FormatA4R4G4B4();
PixelFormat FormatX8R8G8B8();
PixelFormat FormatA8R8G8B8();
PixelFormat FormatZ16();

// Pixel conversion to and from 32-bit A8R8G8B8 words, widening narrow fields by bit replication
// and narrowing with rounding. Formats without alpha read as alpha 255.
uint32_t DecodePixel(const PixelFormat& format, uint32_t raw);
uint32_t EncodePixel(const PixelFormat& format, uint32_t argb);

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// ---- Surfaces ---------------------------------------------------------------------------------

enum SurfaceCaps : uint32_t {
    kCapsTexture = 0x1,       // may be bound with SetTexture: power of two, within the size limits
    kCapsSystemMemory = 0x2,  // CPU only: never a render target
    kCapsRenderTarget = 0x4,  // may be a device's render target
    kCapsZBuffer = 0x8,
    kCapsManaged = 0x10,  // accepted; every surface keeps its pixels across device loss
};

struct SurfaceDesc {
    uint32_t width = 0, height = 0;
    PixelFormat format;
    uint32_t caps = 0;
};

enum LockFlags : uint32_t {
    kLockWait = 0x1,
    kLockReadOnly = 0x10,   // the pixels are not sent back to the GPU at Unlock
    kLockWriteOnly = 0x20,  // still delivers the current pixels
};

struct LockedRect {
    uint8_t* bits = nullptr;  // the first pixel of the locked rectangle
    int32_t pitch = 0;
};

enum ColorKeyFlags : uint32_t { kColorKeySrcBlt = 0x8 };
struct ColorKey {
    uint32_t low = 0, high = 0;  // raw pixel values in the surface's format; high >= low
};

enum BltFastFlags : uint32_t {
    kBltFastNoColorKey = 0x0,
    kBltFastSrcColorKey = 0x1,  // source pixels within the source's key are not copied
    kBltFastWait = 0x10,
};

struct SurfaceState;  // the layer's own bookkeeping (CPU copy, GL copy, which side is newer)

// A surface: CPU pixels in its pixel format plus, once the GPU uses it, an OpenGL texture
// (and a framebuffer object when it is drawn into). Each side is brought up to date only when
// the other side is used: drawing uploads newer CPU pixels, Lock reads back newer GPU pixels.
class Surface {
  public:
    // A surface with its own zero-filled memory (transparent black).
    static int Create(const SurfaceDesc& desc, Surface** out);
    // A surface over memory owned by the caller (for example a screen kept by the display
    // layer). The caller tells the layer about its own writes with NoteCpuWrite and calls
    // SyncToCpu before it reads the memory itself.
    static int CreateOver(void* pixels, int32_t pitch, const SurfaceDesc& desc, Surface** out);

    void AddRef();
    uint32_t Release();  // returns the remaining count; the surface is gone at 0

    int Lock(const Rect* rect, LockedRect* out, uint32_t flags);
    int Unlock();
    int SetColorKey(uint32_t flags, const ColorKey* key);  // null key removes it
    int GetColorKey(uint32_t flags, ColorKey* key) const;  // kErrUnsupported without a key
    // Colour fill with a raw pixel value in the surface's format; null rect = whole surface.
    int BltColorFill(const Rect* rect, uint32_t color);
    // Depth fill of the surface's depth buffer (made when Z is first enabled on it).
    int BltDepthFill(const Rect* rect, uint32_t depth);
    // Copies a rectangle of src to (x, y), converting when the formats differ.
    int BltFast(int32_t x, int32_t y, Surface* src, const Rect* srcRect, uint32_t flags);
    // There is no GDI device context for a surface here.
    int GetDC(void** dc);

    int NoteCpuWrite(const Rect* rect);  // null rect = whole surface
    int SyncToCpu();

    uint32_t Width() const;
    uint32_t Height() const;
    const PixelFormat& Format() const;
    uint32_t Caps() const;

    SurfaceState* state() const { return state_; }

  private:
    explicit Surface(SurfaceState* s) : state_(s) {}
    ~Surface();
    SurfaceState* state_;
    friend struct SurfaceAccess;
};

// ---- The interface object and the device ------------------------------------------------------

// Device kinds the enumeration offers (the hardware device, or its transform-and-lighting form).
enum class DeviceType : uint32_t { Hal = 1, TnLHal = 2 };

enum RenderBitDepth : uint32_t { kBitDepth8 = 0x800, kBitDepth16 = 0x400, kBitDepth24 = 0x200, kBitDepth32 = 0x100 };
enum TextureCaps : uint32_t { kTexCapsPow2 = 0x2, kTexCapsSquareOnly = 0x20 };

struct DeviceDesc {
    uint32_t renderBitDepth = 0;  // RenderBitDepth bits
    uint32_t minTextureWidth = 0, minTextureHeight = 0;
    uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
    uint32_t textureCaps = 0;  // TextureCaps bits of the triangle caps
    uint32_t maxTextureStages = 0;
};

// Enumeration callbacks return 1 to go on, 0 to stop.
using EnumDevicesCallback = int (*)(const char* description, const char* name, const DeviceDesc* desc,
                                    DeviceType type, void* context);
using EnumFormatsCallback = int (*)(const PixelFormat* format, void* context);

class Device;

class Direct3D {
  public:
    int EnumDevices(EnumDevicesCallback cb, void* context);
    int EnumZBufferFormats(DeviceType type, EnumFormatsCallback cb, void* context);
    // The device draws into target, which must be a 16- or 32-bit RGB surface outside system memory.
    int CreateDevice(DeviceType type, Surface* target, Device** out);
    uint32_t Release();

  private:
    Direct3D() = default;
    uint32_t refs_ = 1;
    friend int CreateDirect3D(Direct3D** out);
};

// Takes the interface (opening the GL context on a hidden window of the layer's own when Open was
// not called). Fails when no OpenGL 3.3 context can be had, or by the test switch.
int CreateDirect3D(Direct3D** out);

// The OpenGL context: on the given window when it was made with SDL_WINDOW_OPENGL, otherwise on a
// hidden window of the layer's own. Close releases every GL object; surfaces keep their CPU pixels.
int Open(SDL_Window* window);
void Close();
bool IsOpen();

// Test switch: makes CreateDirect3D or CreateDevice fail, so that callers' fallbacks run.
enum class FailPoint { None, Interface, Device };
void SetFailure(FailPoint point);

enum PrimitiveType : uint32_t { kPtPointList = 1, kPtLineList = 2, kPtLineStrip = 3, kPtTriangleList = 4, kPtTriangleStrip = 5, kPtTriangleFan = 6 };

// Vertex format bits. Only pre-transformed vertices are drawn: position (x, y, z, rhw), then the
// optional diffuse and specular colours (32-bit ARGB), then 0 to 2 pairs of texture coordinates.
enum VertexFormat : uint32_t {
    kFvfXyzRhw = 0x4,
    kFvfDiffuse = 0x40,
    kFvfSpecular = 0x80,
    kFvfTex0 = 0x000,
    kFvfTex1 = 0x100,
    kFvfTex2 = 0x200,
    kFvfTexCountMask = 0xF00,
};

enum RenderState : uint32_t {
    kRsTexturePerspective,  // stored; pre-transformed vertices with rhw interpolate correctly anyway
    kRsZEnable,             // 0 or 1
    kRsZWriteEnable,
    kRsZFunc,  // Cmp
    kRsShadeMode,  // ShadeMode
    kRsCullMode,   // CullMode
    kRsAlphaTestEnable,
    kRsAlphaRef,   // 0..255
    kRsAlphaFunc,  // Cmp
    kRsAlphaBlendEnable,
    kRsSrcBlend,   // Blend
    kRsDestBlend,  // Blend
    kRsTextureFactor,  // ARGB
    kRsColorKeyEnable,
    kRsColorKeyBlendEnable,  // 0 only
    kRsDitherEnable,         // stored; the device never dithers
    kRsLighting,             // stored; no effect on pre-transformed vertices
    kRsCount
};

enum Cmp : uint32_t { kCmpNever = 1, kCmpLess, kCmpEqual, kCmpLessEqual, kCmpGreater, kCmpNotEqual, kCmpGreaterEqual, kCmpAlways };
enum ShadeMode : uint32_t { kShadeFlat = 1, kShadeGouraud = 2 };
enum CullMode : uint32_t { kCullNone = 1, kCullCw = 2, kCullCcw = 3 };
enum Blend : uint32_t {
    kBlendZero = 1, kBlendOne, kBlendSrcColor, kBlendInvSrcColor, kBlendSrcAlpha, kBlendInvSrcAlpha,
    kBlendDestAlpha, kBlendInvDestAlpha, kBlendDestColor, kBlendInvDestColor, kBlendSrcAlphaSat
};

enum TextureStageState : uint32_t {
    kTssColorOp,
    kTssColorArg1,
    kTssColorArg2,
    kTssAlphaOp,
    kTssAlphaArg1,
    kTssAlphaArg2,
    kTssTexCoordIndex,  // 0 or 1: which coordinate pair of the vertex the stage reads
    kTssAddress,        // sets U and V
    kTssAddressU,
    kTssAddressV,
    kTssBorderColor,  // ARGB
    kTssMagFilter,    // Filter
    kTssMinFilter,    // Filter
    kTssCount
};

enum TextureOp : uint32_t {
    kTopDisable = 1,  // colour: ends the cascade at this stage
    kTopSelectArg1 = 2,
    kTopSelectArg2 = 3,
    kTopModulate = 4,
    kTopModulate2x = 5,
    kTopModulate4x = 6,
    kTopAdd = 7,
    kTopSubtract = 10,  // arg1 - arg2, clamped at 0
};
enum TextureArg : uint32_t {
    kTaDiffuse = 0,
    kTaCurrent = 1,  // the previous stage's result (the diffuse colour on stage 0)
    kTaTexture = 2,  // the stage's texture; reads as Current when no texture is bound
    kTaTFactor = 3,
    kTaSpecular = 4,
    kTaComplement = 0x10,      // modifier: 1 - value
    kTaAlphaReplicate = 0x20,  // modifier: alpha into every channel
};
enum TextureAddress : uint32_t { kTaddressWrap = 1, kTaddressMirror = 2, kTaddressClamp = 3, kTaddressBorder = 4 };
enum TextureFilter : uint32_t { kFilterPoint = 1, kFilterLinear = 2 };

enum TransformType : uint32_t { kTransformWorld = 0, kTransformView = 1, kTransformProjection = 2 };

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

// One device call as seen by the layer, for tests that check what a caller sends.
struct DeviceCall {
    enum Kind : uint32_t {
        RenderState, StageState, Texture, DrawPrimitive, DrawIndexedPrimitive, RenderTarget, SetViewport,
        BeginScene, EndScene
    };
    Kind kind;
    uint32_t a = 0, b = 0, c = 0, d = 0;  // (state, value) / (stage, state, value) / (stage, surface != 0)
                                          // / (type, fvf, vertices, indices)
};

struct DeviceStats {
    uint32_t drawCalls = 0;    // DrawPrimitive and DrawIndexedPrimitive calls received
    uint32_t glDraws = 0;      // batches submitted to OpenGL
    uint32_t uploads = 0;      // texture uploads (CPU -> GPU)
    uint32_t readBacks = 0;    // glReadPixels of a render target (GPU -> CPU)
};

struct DeviceImpl;

class Device {
  public:
    int GetCaps(DeviceDesc* out) const;
    int EnumTextureFormats(EnumFormatsCallback cb, void* context);

    int BeginScene();
    int EndScene();  // cheap: queued draws stay queued until they must be drawn

    int SetRenderTarget(Surface* target, uint32_t flags);
    Surface* GetRenderTarget() const;
    int SetViewport(const Viewport& viewport);
    int GetViewport(Viewport* out) const;

    int SetRenderState(RenderState state, uint32_t value);
    int GetRenderState(RenderState state, uint32_t* value) const;
    int SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value);
    int GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) const;
    int SetTexture(uint32_t stage, Surface* texture);  // null unbinds
    int SetTransform(TransformType type, const float matrix[16]);
    int GetTransform(TransformType type, float matrix[16]) const;

    // Vertices are read during the call; pre-transformed x and y are render-target pixels with
    // pixel centres on whole numbers. Line lists, triangle lists and (indexed) strips.
    int DrawPrimitive(PrimitiveType type, uint32_t fvf, const void* vertices, uint32_t count, uint32_t flags);
    int DrawIndexedPrimitive(PrimitiveType type, uint32_t fvf, const void* vertices, uint32_t vertexCount,
                             const uint16_t* indices, uint32_t indexCount, uint32_t flags);

    // Copies a rectangle of src (null = all) into dst at point (null = origin); same formats only.
    int Load(Surface* dst, const int32_t* point, Surface* src, const Rect* srcRect, uint32_t flags);

    // Shows target in the window the context was opened on (scaled to it) and swaps buffers.
    int PresentToWindow(Surface* target);

    const DeviceStats& Stats() const;
    void SetCallLog(std::vector<DeviceCall>* log);  // null stops recording

    uint32_t Release();

  private:
    explicit Device(DeviceImpl* impl) : impl_(impl) {}
    ~Device();
    DeviceImpl* impl_;
    friend class Direct3D;
};

}  // namespace d3d
