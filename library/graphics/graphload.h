// Graph creation from decoded images and from files: the "_a" companion alpha image, divided graphs,
// derived graphs, and the reload of every graph from its file after the screen was re-created.
#pragma once

#include <cstddef>

struct GraphImage;

// The companion alpha file of a path: "_a" inserted before the last '.' of the whole path, or
// appended when there is none. False when it does not fit.
bool CompanionAlphaName(const char* path, char* out, size_t size);
// -1 no image, 0 image and alpha image, 1 image only. An alpha image of another size is dropped by
// the caller's graph creation.
int LoadGraphImageWithAlpha(const char* path, GraphImage* image, GraphImage* alpha, int conversionFlag);
int LoadGraphFromFileEx(const char* path, int want3D, int turn, int movieFlag);
int LoadGraphFromFileUnlocked(const char* path, int not3D);
int LoadDivGraphFromFileEx(const char* path, int total, int across, int down, int width, int height, int* out,
                           int want3D, int turn);
int LoadDivGraphFromFileUnlocked(const char* path, int total, int across, int down, int width, int height, int* out,
                                 int not3D);
int CreateGraphForGraphImage(const GraphImage* image, const GraphImage* alpha, int want3D);
int CreateGraphFromGraphImage(GraphImage* image, GraphImage* alpha, int want3D, int turn, int remirror);
int CreateDivGraphFromGraphImage(GraphImage* image, GraphImage* alpha, int total, int across, int down, int width,
                                 int height, int* out, int want3D, int turn, int remirror);
int DeriveGraph(int sx, int sy, int width, int height, int base);
int SetGraphFileName(int handle, const char* name);
int RestoreGraphsFromFiles();
