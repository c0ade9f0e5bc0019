// The Direct3D back end's start-up and end: the interface, the device slots, the texture format
// records chosen from what the device offers, and the release and re-acquisition around a restart.
#pragma once

#include <cstdint>

#include "library/graphics/colordata.h"
#include "platform/d3d/d3d.h"

// A texture format as the device reports it, with the ColorData made from it. Empty while the
// ColorData's bit depth is 0.
struct TextureFormatRecord {
    d3d::PixelFormat format;
    ColorData colorData;
};
constexpr int kTextureFormatCount = 9;

// The cached device state of one device (what was last sent, so unchanged values cost nothing).
struct Device3DStateCache {
    d3d::Surface* texture;
    d3d::Surface* blendTexture;
    int32_t useDiffuseColor, useDiffuseAlpha;
    int32_t blendMode, blendParam, blendRange;
    int32_t alphaChannel, alphaTest;
    int32_t statesDirty, textureDirty, skipDraw, force;
    int32_t alphaTestEnable, alphaRef, alphaFunc, alphaBlendEnable;
    int64_t textureFactor;  // -1 until sent
    int32_t srcBlend, destBlend;
    int32_t activeStages;
    struct Stage {
        d3d::Surface* texture;
        int32_t alphaArg1, alphaArg2, alphaOp, colorArg1, colorArg2, colorOp;
    } stages[4];
    int32_t filter;
    int32_t zEnable, zWrite, zFunc;
    int32_t shadeMode, cull, address, perspective, lighting, colorKey;
    d3d::Viewport viewport;
};

struct Device3DRecord {
    int32_t valid;
    d3d::Device* device;
    d3d::Surface* defaultTarget;
    d3d::Surface* currentTarget;  // null: the default target
    Device3DStateCache cache;
    int32_t sceneBegun;
    int32_t vertexType;  // 0 colour only, 1 one texture, 2 with the blend texture
    int32_t vertexCount;
};

struct Direct3DState {
    d3d::Direct3D* direct3D;  // null while Direct3D is down
    int32_t currentDevice;
    d3d::DeviceType deviceType;
    d3d::DeviceDesc deviceDesc;
    uint32_t minTextureSize, maxTextureSize;
    TextureFormatRecord formats[kTextureFormatCount];
    d3d::PixelFormat zBufferFormat;
    int32_t initialised;
    int32_t unavailable3D;  // the draw target cannot take 3D draws: they draw nothing
    int32_t endSceneEachDraw;
    int32_t captureMethod[2];
    d3d::Surface* screenSurface;  // the front screen's pixels as the device's default target
};

Direct3DState& GetDirect3DState();
// Ends Direct3D and closes the device layer's GL context (at graphics shutdown).
void CloseDirect3DLayer();
Device3DRecord* GetDevice3D(int index);  // null for a free or out-of-range slot

int ReleaseDirect3DObject();
int AcquireDirect3DObject();
int CreateDevice3D(d3d::Surface* target);
int RecreateDevice3D(int index);
int ReleaseDirect3DDevice(int index);
int DeleteDevice3D();
int ForceDeviceStates(int index);

// The enumeration callbacks; context points at an int32_t found flag.
int EnumDevicesCallback(const char* description, const char* name, const d3d::DeviceDesc* desc,
                        d3d::DeviceType type, void* context);
int EnumZBufferFormatsCallback(const d3d::PixelFormat* format, void* context);
int EnumTextureFormatsCallback(const d3d::PixelFormat* format, void* context);
// Empties the nine records, and fills the empty ones from the others after an enumeration.
void ClearTextureFormatRecords();
void FillEmptyTextureFormatRecords();

// Format flags as a graph's format block holds them: byte 1 alpha channel, byte 2 draw-valid,
// byte 4 transparent colour, byte 5 colour bit depth.
uint64_t MakeTextureFormatFlags(int alphaChannel, int transparent, int bits32, int drawValid);
int GetTextureFormatIndex(uint64_t flags);
const ColorData* GetTextureFormatForImage(uint64_t flags);
const ColorData* GetTextureFormatByFlags(int alphaChannel, int transparent, int bits32, int drawValid);
const TextureFormatRecord* GetTextureFormatRecord(int index);
const ColorData* GetTextureColorData(int index);
const d3d::PixelFormat* GetZBufferFormat();

// --- Blend states: the inputs collected per draw, turned into device states by two tables ---

// One texture stage's arguments and operations; -1 leaves a value as it is.
struct TextureStageRecord {
    int16_t alphaArg1, alphaArg2, alphaOp, colorArg1, colorArg2, colorOp;
};
struct TextureStageProgram {
    int32_t count;
    TextureStageRecord stages[4];
};
// Internal blend mode (0..9) -> destination and source factor; -1 leaves the factor unchanged.
extern const int16_t kBlendFactorTable[10][2];
extern const TextureStageProgram kTextureStageTable[24];
extern const TextureStageProgram kUntexturedStages;
// The entry of kTextureStageTable for the blend inputs.
int TextureStageEntry(int useDiffuseAlpha, int useDiffuseColor, int blendTexture, int alphaChannel, int alphaTest);

int SetDeviceBlendMode(int index, int mode, int alphaChannel, int alphaTest);
int SetDeviceUseDiffuseColor(int index, int flag);
int SetDeviceUseDiffuseAlpha(int index, int flag);
int SetDeviceTexture(int index, d3d::Surface* texture);
// parameter or range -1 keeps the old one.
int SetDeviceBlendTexture(int index, d3d::Surface* texture, int parameter, int range);
int SetDeviceFilter(int index, int filter);
int SetDeviceZEnable(int index, int flag);
int SetBlendModeStates(int index);

// --- 3D graph pieces: how a graph is cut into power-of-two textures ---

constexpr int kMaxGraphPieces = 64;

// Texture limits and screen width that the cut depends on.
struct TextureCutLimits {
    uint32_t deviceMin, deviceMax;  // the device's texture size limits
    int32_t screenWidth;
};
// The texture sizes along one side of size pixels; at most capacity are written to out (null: none).
// Returns the number of pieces, which may exceed capacity.
int GetTextureSizeFor(int size, int single, const TextureCutLimits& limits, int32_t* out, int capacity);
// The same with the device's limits and the screen width; out holds kMaxGraphPieces entries.
int GetTextureSize(int size, int32_t* out, int single);

struct PiecePlan {
    int32_t x, y;                  // in the graph
    int32_t width, height;         // of the graph's pixels in the piece
    int32_t texWidth, texHeight;   // of its texture
};
// The grid of a width x height graph in row-major order; square-only devices get square textures.
// Returns the piece count, or -1 (with the log line) when more than kMaxGraphPieces are needed.
int PlanSurface3DGrid(int width, int height, int single, const TextureCutLimits& limits, bool squareOnly,
                      PiecePlan* out);

struct GraphRecord;
struct GraphImage;

// A texture shared by the pieces of a graph and of the graphs derived from it.
struct Texture3D {
    d3d::Surface* surface;
    int32_t refCount;
    int32_t width, height;
    int32_t formatIndex;
    uint8_t alphaChFlag, alphaTestFlag;
};

struct Surface3DVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};

struct Surface3DDataRecord {
    int32_t check;
    int32_t* deletedFlag;
    int16_t x, y;        // in the graph
    int16_t texX, texY;  // where the piece's pixels start in its texture
    int16_t srcX, srcY;  // in the image transferred into it
    int16_t width, height;
    Surface3DVertex vertices[4];  // top-left, top-right, bottom-left, bottom-right
    uint8_t diagonal[4];          // 1: on or above the diagonal from bottom-left to top-right
    int32_t format;
    Texture3D* texture;
};

Surface3DDataRecord* GetSurface3DData(int handle);
int DeleteSurface3DData(int handle);
int DeleteAllSurface3DData();
int DeleteGraphSurface3D(GraphRecord* graph);
int GetSurface3DCount();
int CreateSurface3DGrid(GraphRecord* graph);
int DeriveSurface3D(GraphRecord* graph, int x, int y, int width, int height, const GraphRecord* source);
// Converts image (alpha from alphaImage when given) from (srcX, srcY) into every piece of the graph.
int TransferImageToGraphTextures(const GraphImage* image, const GraphImage* alphaImage, int srcX, int srcY,
                                 GraphRecord* graph);
int FillGraph3D(GraphRecord* graph, int r, int g, int b, int a);

// --- 3D draws ---
int DrawGraphAt3D(float x, float y, const GraphRecord* graph, int transparent, int intFlag);
int DrawGraphStretched3D(float x1, float y1, float x2, float y2, const GraphRecord* graph, int transparent,
                         int intFlag);
int DrawGraphRotated3D(float x, float y, double scale, double angle, const GraphRecord* graph, int transparent,
                       int turn);
// Corners top-left, top-right, bottom-left, bottom-right.
int DrawGraphFourCorner3D(const float* xs, const float* ys, const GraphRecord* graph, int transparent);
int DrawGraphFourCorner3DInt(const int* xs, const int* ys, const GraphRecord* graph, int transparent);
// Indexed triangle strips over a grid of columns x rows vertices (row-major).
int DrawDeviceGrid(int index, int columns, int rows, const Surface3DVertex* vertices);
// Boxes and frames in screen colour codes, corners ordered; the software renderer draws them when
// the draw target cannot take 3D draws.
int DrawBoxFilled3D(int x1, int y1, int x2, int y2, uint32_t colour);
int DrawBoxFrame3D(int x1, int y1, int x2, int y2, uint32_t colour);
int SetDeviceColorKeyEnable(int index, int flag);
// Drops the device's hold on the draw target's memory (which is about to go or change).
void ReleaseDrawTarget3D();
// The device surface over the draw target's memory (made on first use); null when the device cannot
// draw into the target.
d3d::Surface* DrawTargetSurface3D();

// --- Draw target and capture ---

// Follows a change of draw target (old is the previous one). -1 for a graph the device cannot draw
// into; 3D draws then draw nothing until the target changes.
int SetDrawTarget3D(int target, int old);
int SetDrawAreaViewport3D(int maskFlag);
// The device's viewport := the draw area moved by the client offset; -1 when the area is empty.
int SetViewportRect3D();
int ClearDrawTarget3D();
// Copies the rectangle of the draw target into the graph's pieces, by the first capture method
// that works (remembered for the next capture of the same kind of graph).
int GetDrawScreenGraph3D(int x1, int y1, int x2, int y2, GraphRecord* graph, int front);

// --- Movie frames into 3D graphs ---

// Sets the texture's colour key from the current transparent colour (textures without alpha channel
// or alpha test only).
int SetSurfaceDataColorKey(Texture3D* texture);
// Puts a movie frame into every piece of the graph, each piece its rectangle of the frame. With
// alphaInLowerHalf the frame's upper half is the picture and its lower half the picture's alpha.
int TransferMovieFrameToTextures(const GraphImage* frame, int alphaInLowerHalf, GraphRecord* graph);

struct ImageRect;
// Converts rect of image (alpha from alphaImage when given) into the graph at (destX, destY): only
// the pieces it overlaps, each clipped to the overlap.
int TransferImageRectToGraphTextures(const GraphImage* image, const GraphImage* alphaImage, const ImageRect* rect,
                                     int destX, int destY, GraphRecord* graph);
