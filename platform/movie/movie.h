// Movie streams: a video file decoded on a thread of its own and handed out frame by frame, each
// when its time has come on the movie's clock, converted into the pixel format the caller draws in.
// The sound track, when there is one, plays on an audio device of the movie's own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace movie {

struct Movie;

enum class FrameFormat {
    Bgr24,    // 24 bits: bytes B, G, R (masks 0xFF0000, 0xFF00, 0xFF)
    Rgb565,   // 16 bits, little-endian 5:6:5
    Xrgb8888, // 32 bits, little-endian X8R8G8B8 with X all ones
};

enum class OpenError {
    None,
    CannotOpen, // the file is missing or no container format reads it
    NotAMovie,  // read, but it has no moving picture (a still image, sound only, a zero frame size)
};

// Opens a file by its system path, paused at the start. nullptr on failure, with the reason.
Movie* Open(const char* systemPath, FrameFormat format, OpenError* error);
// Opens a movie held in memory (the bytes are not kept). They are written into a new temporary file
// of the movie's own, created exclusively in $TMPDIR (else /tmp); the file is removed when the movie
// closes, and at once when it cannot be opened. A failed write is CannotOpen.
Movie* OpenMemory(const void* data, size_t size, FrameFormat format, OpenError* error);
// Stops the decoder, closes the file (removing a temporary one) and frees the movie. nullptr is ignored.
void Close(Movie* movie);

int Width(const Movie* movie);
int Height(const Movie* movie);
FrameFormat Format(const Movie* movie);
// Bytes per frame row: (bytes per pixel x width + 3) rounded down to a multiple of 4.
int Pitch(const Movie* movie);
// Time per frame and length in microseconds (0 when the file does not say).
int64_t FrameTime(const Movie* movie);
int64_t Duration(const Movie* movie);
bool HasSound(const Movie* movie);

// The clock every movie's time is read from, in microseconds: the monotonic clock unless a test
// set one of its own (null restores the monotonic clock). After moving a clock of its own, a test
// calls ClockMoved, which wakes every decoder to look at the time again. While such a clock stands
// still, time-outs on it (WaitFrame's) do not run out.
void SetClock(uint64_t (*now)());
void ClockMoved();
uint64_t Now();

// The movie's clock runs only while it plays.
void Play(Movie* movie);
void Pause(Movie* movie);
bool IsPlaying(const Movie* movie);
// The movie's clock in microseconds.
int64_t Tell(const Movie* movie);
// Moves to the frame shown at time micros (clamped to 0); the frame there is handed out next.
void Seek(Movie* movie, int64_t micros);

enum class FrameState {
    Ready,   // a frame is due and was copied out
    Pending, // the next frame is not due yet (or still being decoded)
    Ended,   // the stream is over: no frame will follow
};
// Copies the newest due frame into pixels (rows of Pitch bytes, height rows) without waiting.
FrameState TakeFrame(Movie* movie, void* pixels);
// The same, waiting at most timeoutMs (on the movies' clock) for a frame to become due.
FrameState WaitFrame(Movie* movie, void* pixels, int timeoutMs);

} // namespace movie
