// The draw operations: graphs at a point, stretched, mirrored, rotated, on four corners and from a
// source rectangle, boxes and strings, with the draw target selection and the screen clear.
#pragma once

#include <cstdint>

int DrawGraphAtUnlocked(int x, int y, int graph, int transparent);
int DrawGraphStretched(int x1, int y1, int x2, int y2, int graph, int transparent);
int DrawGraphMirrored(int x, int y, int graph, int transparent);
int DrawGraphRotatedF(float x, float y, double scale, double angle, int graph, int transparent, int turn);
int DrawGraphRotatedUnlocked(int x, int y, double scale, double angle, int graph, int transparent, int turn);
int DrawGraphFourCorner(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int graph,
                        int transparent);
int DrawGraphSourceRectUnlocked(int dx, int dy, int sx, int sy, int width, int height, int graph, int transparent,
                                int turn);
int DrawGraphStretchedSourceRect(int x1, int y1, int x2, int y2, int sx, int sy, int sw, int sh, int graph,
                                 int transparent);
int DrawBoxFilled(int x1, int y1, int x2, int y2, uint32_t colour);
int DrawBoxFrame(int x1, int y1, int x2, int y2, uint32_t colour);
int DrawBoxShapeUnlocked(int x1, int y1, int x2, int y2, uint32_t colour, int fill);
int DrawStringWithFontHandleUnlocked(int x, int y, const char* text, uint32_t colour, int font, uint32_t edgeColour,
                                     int vertical);
int SetDrawTargetUnlocked(int target);
int ClearScreenUnlocked();
