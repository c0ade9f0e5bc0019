// Movie handles over the platform's movie streams: opening (from the file's bytes in memory when it
// lives in an archive), the per-draw frame update, play and pause, closing and the restart pair.
#include "library/graphics/movie.h"

#include <cstring>

#include "library/core/fileaccess.h"
#include "library/core/handle.h"
#include "library/core/log.h"
#include "library/graphics/d3dstate.h"
#include "library/graphics/graph.h"
#include "library/graphics/imageload.h"
#include "library/graphics/screen.h"
#include "library/graphics/surface2d.h"
#include "platform/movie/movie.h"
#include "platform/sys/codepage.h"
#include "platform/sys/file.h"

namespace {

HandleTable<MovieRecord>& Table() {
    static HandleTable<MovieRecord> table(kHandleKindMovie, kHandleLimitMovie, HandleSlotChoice::FirstFree);
    return table;
}

constexpr int64_t kUpdateIntervalMs = 18;
constexpr size_t kCopyPiece = 0x100000;

// On the clock the movies run on (the monotonic clock, or a test's), so that a test can drive both.
int64_t NowMs() { return int64_t(movie::Now() / 1000); }

// Kind 2 asks for 24-bit RGB frames; every other kind gets the screen's own format.
movie::FrameFormat FrameFormatFor(int surfaceKind) {
    if (surfaceKind == 2) return movie::FrameFormat::Bgr24;
    return GetScreenState().depth == 16 ? movie::FrameFormat::Rgb565 : movie::FrameFormat::Xrgb8888;
}

void BuildFrameColor(ColorData* cd, movie::FrameFormat format) {
    switch (format) {
    case movie::FrameFormat::Bgr24:
        BuildColorData(cd, 24, 0xFF0000, 0xFF00, 0xFF, 0);
        break;
    case movie::FrameFormat::Rgb565:
        BuildColorData(cd, 16, 0xF800, 0x7E0, 0x1F, 0);
        break;
    case movie::FrameFormat::Xrgb8888:
        BuildColorData(cd, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        break;
    }
}

movie::Movie* OpenStream(const std::string& path, movie::FrameFormat format, movie::OpenError* error) {
    std::string systemPath;
    if (sys::ResolvePath(path.c_str(), &systemPath) != 0 || systemPath.empty()) {
        *error = movie::OpenError::CannotOpen;
        return nullptr;
    }
    return movie::Open(systemPath.c_str(), format, error);
}

// Reads the whole of path through the file-access table (archive members too), a piece at a time.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* out) {
    const FileHandle in = FileOpen(path, 0, 1, 0);
    if (in == 0) return false;
    bool ok = true;
    for (;;) {
        const size_t at = out->size();
        out->resize(at + kCopyPiece);
        const int64_t got = FileRead(out->data() + at, 1, kCopyPiece, in);
        out->resize(at + size_t(got > 0 ? got : 0));
        if (got < 0) ok = false;
        if (got <= 0) break;
    }
    FileClose(in);
    return ok;
}

// Closing the stream also removes its temporary copy.
void ReleaseStream(MovieRecord* m) {
    movie::Close(m->stream);
    m->stream = nullptr;
    m->frame.clear();
    m->frame.shrink_to_fit();
}

void FreeMovie(int handle) {
    ReleaseStream(Table().Get(handle));
    Table().Delete(handle);
}

MovieRecord* MovieOfGraph(int graph, int* result) {
    const GraphRecord* g = GetGraphRecord(graph);
    *result = g ? 0 : -1;
    if (!g || g->movieHandle == -1) return nullptr;
    MovieRecord* m = GetMovieRecord(g->movieHandle);
    if (!m) *result = -1;
    return m;
}

int Play(MovieRecord* m) {
    m->pausedByAll = 0;
    if (!m->stream || m->playing) return 0;
    movie::Play(m->stream);
    m->playing = 1;
    return 0;
}

int Pause(MovieRecord* m) {
    if (!m->stream || !m->playing) return 0;
    movie::Pause(m->stream);
    m->playing = 0;
    return 0;
}

}  // namespace

MovieRecord* GetMovieRecord(int movieHandle) { return Table().Get(movieHandle); }
int GetMovieCount() { return Table().Count(); }

int OpenMovieStream(MovieRecord* m, const char* path, int* width, int* height, int surfaceKind) {
    const movie::FrameFormat format = FrameFormatFor(surfaceKind);
    const std::string original = path;
    const std::string cannotOpen = std::string(SJ("ファイル:")) + original + SJ(" が開けませんでした");
    m->path = original;
    m->tempFile = 0;
    movie::OpenError error = movie::OpenError::None;
    movie::Movie* stream = OpenStream(m->path, format, &error);
    if (!stream && error == movie::OpenError::CannotOpen) {
        // Members of a data archive are no files of their own: their bytes are played from a
        // temporary copy that belongs to the stream (made again whenever the stream is re-opened).
        std::vector<uint8_t> image;
        if (ReadWholeFile(original.c_str(), &image)) {
            stream = movie::OpenMemory(image.data(), image.size(), format, &error);
            m->tempFile = stream ? 1 : 0;
        }
    }
    if (!stream) {
        LogWrite(error == movie::OpenError::NotAMovie ? SJ("動画ファイルではない可能性があります！")
                                                      : cannotOpen.c_str());
        return -1;
    }
    m->stream = stream;
    m->surfaceKind = surfaceKind;
    m->width = movie::Width(stream);
    m->height = movie::Height(stream);
    m->pitch = movie::Pitch(stream);
    BuildFrameColor(&m->frameColor, format);
    m->frame.assign(size_t(m->pitch) * size_t(m->height), 0);
    m->frameTime = movie::FrameTime(stream);
    m->duration = movie::Duration(stream);
    m->lastFlipCount = ~uint64_t(0);
    m->lastUpdateMs = -1;
    m->startTime = movie::Now();
    if (width) *width = m->width;
    if (height) *height = m->height;
    return 0;
}

int OpenMovieToGraph(const char* path, int* width, int* height, int surfaceKind) {
    if (!path) return -1;
    const int handle = Table().Add(-1, {nullptr, SJ("メモリの確保に失敗しました in OpenMovieToGraph"), nullptr});
    if (handle == -1) return -1;
    MovieRecord* m = Table().Get(handle);
    m->ownerGraph = -1;
    if (OpenMovieStream(m, path, width, height, surfaceKind) != 0) {
        FreeMovie(handle);
        LogWrite(SJ("ムービーファイルオープン処理時にエラーが発生しました"));
        return -1;
    }
    m->playing = 0;
    return handle;
}

int BindMovieToGraph(int movieHandle, int graph) {
    MovieRecord* m = GetMovieRecord(movieHandle);
    GraphRecord* g = GetGraphRecord(graph);
    if (!m || !g) return -1;
    m->ownerGraph = graph;
    g->movieHandle = movieHandle;
    return 0;
}

int CloseMovieHandle(int movieHandle) {
    if (!GetMovieRecord(movieHandle)) return -1;
    FreeMovie(movieHandle);
    return 0;
}

int UpdateMovieFrame(int graph, int force) {
    int result;
    MovieRecord* m = MovieOfGraph(graph, &result);
    if (!m || !m->stream) return result;
    const uint64_t flips = GetScreenState().flipCount;
    const int64_t now = NowMs();
    if (!force) {
        if (!m->playing || !movie::IsPlaying(m->stream)) return 0;
        if (flips == m->lastFlipCount && now - m->lastUpdateMs < kUpdateIntervalMs) return 0;
    }
    // A forced update waits at most one frame time, so it can never hang the draw.
    const int waitMs = int(m->frameTime / 1000) > 0 ? int(m->frameTime / 1000) : 1;
    const movie::FrameState state =
        force ? movie::WaitFrame(m->stream, m->frame.data(), waitMs) : movie::TakeFrame(m->stream, m->frame.data());
    if (state == movie::FrameState::Ended) {
        m->playing = 0;
        return 0;
    }
    if (state != movie::FrameState::Ready) return 0;
    // Graphs derived from the movie's graph share its pixels: the frame always goes to the owner.
    if (GraphRecord* owner = GetGraphRecord(m->ownerGraph)) {
        if (owner->uses3D) {
            const GraphImage frame{m->frameColor, m->width, m->height, m->pitch, m->frame.data()};
            TransferMovieFrameToTextures(&frame, 0, owner);
        } else {
            TransferMovieFrameToSurface(m, owner);
        }
    }
    m->lastFlipCount = flips;
    m->lastUpdateMs = now;
    return 0;
}

int TransferMovieFrameToSurface(MovieRecord* m, GraphRecord* graph) {
    MEMIMG* dst = GetGraphMemImg(graph);
    if (!dst || m->frame.empty()) return -1;
    const int width = graph->width < m->width ? graph->width : m->width;
    const int height = graph->height < m->height ? graph->height : m->height;
    if (m->surfaceKind == 2 || !IsSameColorData(dst->colorData, &m->frameColor) ||
        dst->colorData->pixelBytes != m->frameColor.pixelBytes) {
        const ImageRect rect{0, 0, width, height};
        ConvertPixelFormatBlt(dst->pixels, dst->pitch, dst->colorData, m->frame.data(), m->pitch, &m->frameColor,
                              nullptr, 0, nullptr, 0, 0, &rect, 0, 0, 0, 0, 0, 0, 0);
    } else {
        const size_t rowBytes = size_t(width) * m->frameColor.pixelBytes;
        for (int y = 0; y < height; ++y)
            std::memcpy(dst->pixels + size_t(y) * size_t(dst->pitch),
                        m->frame.data() + size_t(y) * size_t(m->pitch), rowBytes);
    }
    dst->runTableValid = 0;
    dst->premulValid = 0;
    return 0;
}

int PlayGraphMovie(int graph) {
    int result;
    MovieRecord* m = MovieOfGraph(graph, &result);
    return m ? Play(m) : result;
}

int PauseGraphMovie(int graph) {
    int result;
    MovieRecord* m = MovieOfGraph(graph, &result);
    if (!m) return result;
    m->pausedByAll = 0;
    return Pause(m);
}

// Activation resumes only what deactivation paused, not movies the program paused or never started.
int PlayAllGraphMovies() {
    for (int slot = 0; slot < Table().UsedEnd(); ++slot)
        if (MovieRecord* m = Table().At(slot); m && m->pausedByAll) Play(m);
    return 0;
}

int PauseAllGraphMovies() {
    for (int slot = 0; slot < Table().UsedEnd(); ++slot)
        if (MovieRecord* m = Table().At(slot); m && m->playing) {
            Pause(m);
            m->pausedByAll = 1;
        }
    return 0;
}

int CloseGraphMovie(int graph) {
    const GraphRecord* g = GetGraphRecord(graph);
    if (!g) return -1;
    if (g->movieHandle == -1) return 0;
    MovieRecord* m = GetMovieRecord(g->movieHandle);
    if (!m || m->ownerGraph != graph) return 0;
    FreeMovie(g->movieHandle);
    return 0;
}

int ReleaseAllMovies() {
    for (int slot = 0; slot < Table().UsedEnd(); ++slot) {
        MovieRecord* m = Table().At(slot);
        if (!m || !m->stream) continue;
        m->savedTime = movie::Tell(m->stream);
        ReleaseStream(m);
    }
    return 0;
}

// One movie that cannot be opened again does not keep the others from coming back.
int ReopenAllMovies() {
    int result = 0;
    for (int slot = 0; slot < Table().UsedEnd(); ++slot) {
        MovieRecord* m = Table().At(slot);
        if (!m || m->stream) continue;
        const std::string path = m->path;
        if (OpenMovieStream(m, path.c_str(), nullptr, nullptr, m->surfaceKind) != 0) {
            result = -1;
            continue;
        }
        movie::Seek(m->stream, m->savedTime);
        // The restart emptied the graph's pixels: the frame at the saved time goes back at once,
        // also for a paused movie, which no draw would update.
        UpdateMovieFrame(m->ownerGraph, 1);
        if (m->playing) movie::Play(m->stream);
    }
    return result;
}
