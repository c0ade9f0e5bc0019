// Graph handles (the table of GraphRecords) and the draw-state setters, the draw area, the restore
// callback and the matrices of the default camera.
#pragma once

#include <cstdint>

#include "library/graphics/drawstate.h"

struct GraphRecord {
    int32_t check;
    int32_t* deletedFlag;
    int32_t handle;
    uint8_t uses3D;
    uint8_t alphaChFlag;
    uint8_t drawValid;
    uint8_t systemMem;
    uint8_t alphaTestFlag;
    uint8_t colorBitDepth;
    uint8_t extraFlag;
    uint8_t turnFlag; // loaded mirrored: a restore mirrors the decoded image again
    int32_t transferFlag;
    int32_t pieces[64];
    int32_t pieceCount;
    char fileName[64];
    char directory[256];
    int32_t srcX, srcY;
    int32_t width, height;
    int32_t movieHandle;
    int32_t restoreNeeded;
    int32_t conversionFlag;
    void* ownedBuffer;
};

// Graph management state beside the draw state.
struct GraphManageState {
    int32_t initialised;
    int32_t direct3DEnabled;
    uint32_t transColor;      // 0xRRGGBB: the transparent colour of new graphs
    uint32_t backgroundColor; // 0xRRGGBB: fills new screens and clears
    int (*restoreCallback)();
    int32_t fontSize, fontThickness;
};
GraphManageState& GetGraphManageState();

// --- The graph table ---
GraphRecord* GetGraphRecord(int handle);
int GetGraphCount();
// One past the highest slot in use.
int GetGraphSlotEnd();
GraphRecord* GetGraphRecordAt(int slot);
int GetGraphSize(int handle, int* width, int* height);
int AddGraphRecord(int width, int height, int want3D, GraphRecord** out, int alphaFlag, int extraFlag);
int CreateGraphOfSize(int width, int height, int want3D, int alphaFlag, int extraFlag);
int MakeScreenFormatGraph(int width, int height, int flag);
int SetGraphDeletedFlag(int handle, int32_t* flag);
int DeleteGraphHandleUnlocked(int handle, int logFlag);
int DeleteAllGraphHandles(int logFlag);
int FillGraph(int handle, int r, int g, int b, int a);
int CaptureScreenToGraph(int x1, int y1, int x2, int y2, int handle, int flag);

// --- Draw-state setters and getters ---
int SetDrawBlendUnlocked(int mode, int param);
// The public form: only the modes 0..4 a caller may ask for.
int SetDrawBlendChecked(int mode, int param);
int GetDrawBlend(int* mode, int* param);
int SetDrawBlendGraph(int handle, int p1, int p2);
int SetDrawBrightnessUnlocked(int r, int g, int b);
int SetDrawBrightColor(uint32_t rgb);
int SetDrawSamplingUnlocked(int mode);
int GetDrawSampling();
int SetDrawArea(int x1, int y1, int x2, int y2);
int GetDrawArea(int32_t* rect);
int GetDrawTarget();
int SetScreenClientRect(const int32_t* rect);
int SetUseGraph3D(int flag);
int SetCreateDrawValidGraphFlag(int flag);
int SetUseSystemMemGraph(int flag);
int SetUseVideoMemGraph(int flag);
int SetGraphColorBitDepth(int bits);
int SetTransColor(int r, int g, int b);
int SetBackgroundColor(int r, int g, int b);
int GetScreenSizeAndDepth(int* width, int* height, int* depth);
int IsDraw3DActive();
int CheckDrawSourceSize(const GraphRecord* graph);
int SetMaskEnabled(int flag);
int GetMaskEnabled();
int GetDirect3DSetting();
int HasGraphRestoreCallback();
int SetGraphRestoreCallback(int (*callback)());

// --- Rectangles and matrices ---
int NormalizeRect(int32_t* rect);
int GetRectSize(const int32_t* rect, int* width, int* height);
void MakeIdentityMatrix(float* m);
void MultiplyMatrix(float* out, const float* a, const float* b);
int MakePerspectiveMatrix(float* out, float fov, float nearZ, float farZ);
void MakeViewportMatrix(float* out, float cx, float cy, float width, float height);
void MakeLookAtMatrix(float* out, const float* eye, const float* target, const float* up);
int SetWorldMatrix(const float* m);
int SetViewMatrix(const float* m);
int SetProjectionMatrix(const float* m);
// The camera every target selection installs: the z = 0 plane maps 1:1 onto target pixels.
void SetDefaultCamera(int width, int height);

// Clears the table and the draw state and gives the draw state its defaults (graph management
// start-up); keeps the restore callback and the draw-disabled flag.
void ResetGraphManageState();
