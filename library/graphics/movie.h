// Movie handles: a file that no image decoder accepts, played into the graph that was made for it.
// Each draw of the graph copies the movie's newest due frame into the graph's pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/graphics/colordata.h"

namespace movie {
struct Movie;
}

struct GraphRecord;

struct MovieRecord {
    int32_t check;
    movie::Movie* stream; // null while released around a graphics restart
    int32_t ownerGraph;   // the graph made for the movie; graphs derived from it share the handle
    int32_t width, height;
    int32_t surfaceKind;  // 2: 24-bit RGB frames; anything else: the screen's format
    int32_t playing;
    int32_t pausedByAll;  // paused by PauseAllGraphMovies, so PlayAllGraphMovies resumes it
    int32_t tempFile;     // the stream plays a temporary copy of path's bytes (an archive member)
    int64_t savedTime;    // stream time kept across a restart (microseconds)
    int64_t frameTime, duration; // microseconds
    uint64_t startTime;          // microseconds
    uint64_t lastFlipCount;      // of the last frame update; all ones before the first
    int64_t lastUpdateMs;        // -1 before the first
    ColorData frameColor;
    int32_t pitch;
    std::vector<uint8_t> frame; // pitch x height
    std::string path;           // the file opened (re-opened after a restart)
};

// The record of a live movie handle, or nullptr.
MovieRecord* GetMovieRecord(int movieHandle);
int GetMovieCount();

// A paused movie handle for path with its frame size, or -1 (logged).
int OpenMovieToGraph(const char* path, int* width, int* height, int surfaceKind);
// Opens record's stream on path (0), or logs why it cannot and returns -1. A file that cannot be
// opened as it is (an archive member) is read through the file-access table and opened from memory.
int OpenMovieStream(MovieRecord* record, const char* path, int* width, int* height, int surfaceKind);
// Makes graph the movie's own: its draws show the movie and its deletion closes it.
int BindMovieToGraph(int movieHandle, int graph);
// Closes a movie handle that no graph holds yet (a graph for it could not be made).
int CloseMovieHandle(int movieHandle);

// Before each draw of a graph with a movie: takes the newest due frame into the graph, at most once
// per presented frame or 18 ms. A forced update waits up to one frame time for a frame. Both times
// are on the movies' clock (movie::Now), which a test can drive.
int UpdateMovieFrame(int graph, int force);
int TransferMovieFrameToSurface(MovieRecord* record, GraphRecord* graph);
int PlayGraphMovie(int graph);
int PauseGraphMovie(int graph);
int PlayAllGraphMovies();
int PauseAllGraphMovies();
// When a graph is deleted; only the graph the movie was made for closes it.
int CloseGraphMovie(int graph);
// Around a graphics restart: release keeps each movie's time, re-open resumes there.
int ReleaseAllMovies();
int ReopenAllMovies();
