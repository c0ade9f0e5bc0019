// Graph creation from decoded images and files: the "_a" companion, division into cells, derived
// graphs sharing their base's pixels, and the reload of graphs from their files.
#include "library/graphics/graphload.h"

#include <cstring>

#include "library/core/fileaccess.h"
#include "library/core/log.h"
#include "library/core/message.h"
#include "library/core/report.h"
#include "library/graphics/d3dstate.h"
#include "library/graphics/graph.h"
#include "library/graphics/imageload.h"
#include "library/graphics/movie.h"
#include "library/graphics/screen.h"
#include "library/graphics/surface2d.h"
#include "platform/sys/codepage.h"

namespace {

// Opens the file for reading and decodes it through the file layer's stream functions. The handle
// is closed whether or not a decoder accepts. -2 means the file did not open and -1 means it
// opened but no decoder took it, so callers can tell a missing file from one that is not a
// picture.
int DecodeFile(const char* path, GraphImage* out) {
    const FileHandle fh = FileOpen(path, 0, 1, 0);
    if (fh == 0) return -2;
    StreamData sd{*GetFileStreamFunctions(), fh};
    const int r = DecodeImageStream(&sd, out);
    FileClose(fh);
    return r == 0 ? 0 : -1;
}

// The image carries its own alpha when its colour layout gives alpha a nonzero width. A null image
// counts as having none.
bool HasAlpha(const GraphImage* img) { return img && img->colorData.alphaWidth > 0; }

}  // namespace

// Needs room for the path, the two inserted characters and the terminator: "pics/hero.png" (13
// characters) becomes "pics/hero_a.png" and needs 16 bytes. The text from the dot on, terminator
// included, is copied after "_a".
bool CompanionAlphaName(const char* path, char* out, size_t size) {
    const size_t len = std::strlen(path);
    if (len + 3 > size) return false;
    const char* dot = std::strrchr(path, '.');
    if (!dot) {
        std::memcpy(out, path, len);
        std::memcpy(out + len, "_a", 3);
        return true;
    }
    const size_t head = size_t(dot - path);
    std::memcpy(out, path, head);
    std::memcpy(out + head, "_a", 2);
    std::memcpy(out + head + 2, dot, len - head + 1);
    return true;
}

// Both records are zeroed first, so after a negative result neither holds pixels. conversionFlag
// is not used here. The results are -2 and -1 as from DecodeFile, 1 when the companion name does
// not fit in 512 bytes or the companion cannot be decoded, and 0 when both decoded.
int LoadGraphImageWithAlpha(const char* path, GraphImage* image, GraphImage* alpha, int conversionFlag) {
    (void)conversionFlag;
    std::memset(image, 0, sizeof *image);
    std::memset(alpha, 0, sizeof *alpha);
    const int r = DecodeFile(path, image);
    if (r != 0) return r == -2 ? -2 : -1;
    char name[512];
    if (!CompanionAlphaName(path, name, sizeof name)) return 1;
    if (DecodeFile(name, alpha) != 0) {
        // Keeps alpha an empty record after the failed companion decode, so a caller that releases
        // it releases an empty record.
        std::memset(alpha, 0, sizeof *alpha);
        return 1;
    }
    return 0;
}

int CreateGraphForGraphImage(const GraphImage* image, const GraphImage* alpha, int want3D) {
    // A companion alpha image must match the picture exactly in width and height; otherwise no
    // graph is made and -1 comes back.
    if (alpha && (alpha->width != image->width || alpha->height != image->height)) return -1;
    // The graph gets an alpha channel when the picture has one or a companion is given. The extra
    // flag is set only for an 8-bit picture with neither, for example a palette image with no "_a"
    // file.
    const int alphaFlag = (HasAlpha(image) || alpha) ? 1 : 0;
    const int extra = (image->colorData.bitDepth == 8 && !alphaFlag) ? 1 : 0;
    return CreateGraphOfSize(image->width, image->height, want3D, alphaFlag, extra);
}

int CreateGraphFromGraphImage(GraphImage* image, GraphImage* alpha, int want3D, int turn, int remirror) {
    EndScene3D();
    // With turn and remirror both 1, the images are mirrored for the transfer and mirrored back
    // afterwards. A row mirror is its own inverse, so the caller gets its images back as it passed
    // them. With remirror 0, any mirroring is left to the caller.
    const bool mirror = turn == 1 && remirror == 1;
    if (mirror) {
        ConvertGraphImageInPlace(image);
        if (alpha) ConvertGraphImageInPlace(alpha);
    }
    int handle = CreateGraphForGraphImage(image, alpha, want3D);
    if (handle != -1) {
        GraphRecord* g = GetGraphRecord(handle);
        // The current directory is stored with the graph so the restore can make it current again
        // and reopen a relative file name.
        FileGetCurrentDir(g->directory, sizeof g->directory);
        // The pixels go to textures for a 3D graph and to 2D surfaces otherwise. A failed transfer
        // deletes the half-made graph, so failure always ends in -1.
        if ((g->uses3D ? TransferImageToGraphTextures(image, alpha, 0, 0, g)
                       : TransferImageToGraphSurfaces2D(image, alpha, 0, 0, g, 0)) != 0) {
            DeleteGraphHandleUnlocked(handle, 0);
            handle = -1;
        }
    }
    if (mirror) {
        ConvertGraphImageInPlace(image);
        if (alpha) ConvertGraphImageInPlace(alpha);
    }
    return handle;
}

int SetGraphFileName(int handle, const char* name) {
    GraphRecord* g = GetGraphRecord(handle);
    // -1 only for a handle with no record; a name that is too long still gives 0.
    if (!g) return -1;
    // A name that does not fit is kept as "" (not restorable) rather than cut, which could name
    // another file.
    const size_t len = std::strlen(name);
    if (len >= sizeof g->fileName) {
        g->fileName[0] = '\0';
        return 0;
    }
    // Copies the terminator too, hence len + 1 bytes, which fits because len is below the field
    // size.
    std::memcpy(g->fileName, name, len + 1);
    return 0;
}

namespace {

// Reason text given to SayUnreadableFile when a file opens but is neither a decodable picture nor
// a playable movie.
constexpr char kNotAPicture[] = "it is damaged or cut short, or not a picture that can be read";

// A file that exists but that no decoder accepts may be a movie: it is played into a graph of its
// frame size, made in the screen's depth in memory.
int LoadMovieGraph(const char* path, int want3D, int surfaceKind) {
    int width = 0, height = 0;
    const int movieHandle = OpenMovieToGraph(path, &width, &height, surfaceKind);
    if (movieHandle == -1) {
        LogPrintf(SJ("右記のグラフィックファイルのロードに失敗しました：%s \n"), path);
        SayUnreadableFile(path, kNotAPicture);
        return -1;
    }
    DrawState& ds = GetDrawState();
    // The draw state's depth and memory settings for new graphs are overridden for this one
    // creation only. They are put back before the result is checked, so the caller's settings
    // survive a failure too. A screen depth of 0 falls back to 16 bits.
    const int savedDepth = ds.newGraphDepth, savedSystemMem = ds.newGraphSystemMem;
    const int depth = GetScreenState().depth;
    ds.newGraphDepth = depth ? depth : 16;
    ds.newGraphSystemMem = 1;
    const int handle = CreateGraphOfSize(width, height, want3D, 0, 0);
    ds.newGraphDepth = savedDepth;
    ds.newGraphSystemMem = savedSystemMem;
    if (handle == -1) {
        LogPrintf(SJ("右記のグラフィックファイルの格納用グラフィック領域の作成に失敗しました：%s"), path);
        // With no graph to play into, the movie is closed so its handle does not stay open.
        CloseMovieHandle(movieHandle);
        return -1;
    }
    BindMovieToGraph(movieHandle, handle);
    return handle;
}

}  // namespace

int LoadGraphFromFileEx(const char* path, int want3D, int turn, int movieFlag) {
    if (GetDrawState().drawDisabled || !path) return -1;
    EndScene3D();
    WaitWhileInactive();
    GraphImage image, alpha;
    const int r = LoadGraphImageWithAlpha(path, &image, &alpha, 0);
    // A missing file is reported with the reason from the file layer and is never tried as a
    // movie. The early returns need no release because, after a negative result, neither record
    // holds pixels.
    if (r == -2) {
        LogPrintf(SJ("グラフィックファイル %s がありません"), path);
        SayUnreadableFile(path, OpenFailureReason(path));
        return -1;
    }
    // -1 here means the file opened but no decoder accepted it, so it is tried as a movie, with
    // movieFlag passed as the surface kind.
    if (r < 0) return LoadMovieGraph(path, want3D, movieFlag);
    GraphImage* a = r == 0 ? &alpha : nullptr;
    // The mirror is done here, and CreateGraphFromGraphImage gets remirror 0 so it does not mirror
    // again. turnFlag records the mirror so the restore mirrors the reloaded file the same way.
    if (turn == 1) {
        ConvertGraphImageInPlace(&image);
        if (a) ConvertGraphImageInPlace(a);
    }
    const int handle = CreateGraphFromGraphImage(&image, a, want3D, turn, 0);
    if (handle != -1) {
        SetGraphFileName(handle, path);
        GetGraphRecord(handle)->turnFlag = uint8_t(turn == 1);
    }
    // alpha is released even when unused; after a result of 1 it is an empty record.
    ReleaseGraphImage(&image);
    ReleaseGraphImage(&alpha);
    return handle;
}

// not3D is inverted into want3D, with no mirror and movie flag 0.
int LoadGraphFromFileUnlocked(const char* path, int not3D) { return LoadGraphFromFileEx(path, !not3D, 0, 0); }

int DeriveGraph(int sx, int sy, int width, int height, int base) {
    // While drawing is disabled nothing is made: -1, never a handle-looking 0.
    if (GetDrawState().drawDisabled) return -1;
    const GraphRecord* b = GetGraphRecord(base);
    if (!b) return -1;
    // The cell must start inside the base and keep a positive size after the cut.
    if (sx < 0 || sy < 0 || sx >= b->width || sy >= b->height || width <= 0 || height <= 0) return -1;
    // A cell that runs past the base's right or bottom edge is cut: sx 48 and width 32 on a
    // 64-wide base leave width 16.
    if (sx + width > b->width) width = b->width - sx;
    if (sy + height > b->height) height = b->height - sy;
    GraphRecord* g = nullptr;
    // The derived record takes the base's 3D, alpha and extra flags so it is created with the same
    // kind of storage.
    const int handle = AddGraphRecord(width, height, b->uses3D, &g, b->alphaChFlag, b->extraFlag);
    if (handle == -1) return -1;
    // The base record is looked up again after the new record was added, instead of reusing the
    // earlier pointer.
    b = GetGraphRecord(base);
    g->movieHandle = b->movieHandle;
    std::memcpy(g->fileName, b->fileName, sizeof g->fileName);
    std::memcpy(g->directory, b->directory, sizeof g->directory);
    g->drawValid = b->drawValid;
    g->alphaChFlag = b->alphaChFlag;
    g->alphaTestFlag = b->alphaTestFlag;
    g->colorBitDepth = b->colorBitDepth;
    g->conversionFlag = b->conversionFlag;
    g->turnFlag = b->turnFlag;
    // srcX and srcY add up through chains of derivations, giving the cell's position in the base's
    // source picture. A cell at 8 of a base that itself starts at 16 starts at 24, and the restore
    // transfers from there.
    g->srcX = b->srcX + sx;
    g->srcY = b->srcY + sy;
    if ((g->uses3D ? DeriveSurface3D(g, sx, sy, width, height, b)
                   : AddGraphSurface2DShared(g, sx, sy, width, height, b)) != 0) {
        LogWrite(SJ("グラフィックの派生に失敗しました終了します"));
        DeleteGraphHandleUnlocked(handle, 0);
        return -1;
    }
    return handle;
}

int CreateDivGraphFromGraphImage(GraphImage* image, GraphImage* alpha, int total, int across, int down, int width,
                                 int height, int* out, int want3D, int turn, int remirror) {
    // A count below 1 makes nothing and writes nothing to out, yet returns 0.
    if (total < 1) return 0;
    // The whole picture goes into a base graph first and the cells are derived from it. The base
    // handle is deleted at the end, on success or failure, leaving only the cell handles.
    const int base = CreateGraphFromGraphImage(image, alpha, want3D, turn, remirror);
    if (base == -1) return -1;
    int made = 0;
    bool failed = false;
    // Cells are taken row by row until total is reached. With across 4, down 2, width 32 and total
    // 6, row 0 gives x 0, 32, 64, 96 and row 1 gives 0 and 32.
    for (int row = 0; row < down && made < total && !failed; ++row) {
        // A mirrored sheet's cells run from the image's right edge leftwards.
        int x = turn ? image->width - width : 0;
        // With turn on a 128-wide picture and width 32, each row's x runs 96, 64, 32, 0.
        for (int col = 0; col < across && made < total; ++col, x += turn ? -width : width) {
            const int h = DeriveGraph(x, row * height, width, height, base);
            if (h == -1) {
                failed = true;
                break;
            }
            out[made++] = h;
        }
    }
    // One failed cell undoes the whole division: the handles made so far are deleted and their
    // slots set to -1.
    if (failed) {
        LogWrite(SJ("グラフィックの分割に失敗しました in CreateDivGraphFromGraphImage\n"));
        for (int i = 0; i < made; ++i) {
            DeleteGraphHandleUnlocked(out[i], 0);
            out[i] = -1;
        }
        DeleteGraphHandleUnlocked(base, 0);
        return -1;
    }
    // When across times down is less than total, the slots no cell reached are set to -1.
    for (int i = made; i < total; ++i) out[i] = -1;
    DeleteGraphHandleUnlocked(base, 0);
    return 0;
}

int LoadDivGraphFromFileEx(const char* path, int total, int across, int down, int width, int height, int* out,
                           int want3D, int turn) {
    if (GetDrawState().drawDisabled || !path || !out) return -1;
    WaitWhileInactive();
    GraphImage image, alpha;
    const int r = LoadGraphImageWithAlpha(path, &image, &alpha, 0);
    // Unlike the single-graph load, a file that no decoder accepts is not tried as a movie. Both
    // failures are logged and reported, using the file layer's reason for a file that did not
    // open.
    if (r < 0) {
        LogPrintf(SJ("右記のグラフィックファイルのロードに失敗しました：%s"), path);
        SayUnreadableFile(path, r == -2 ? OpenFailureReason(path) : kNotAPicture);
        return -1;
    }
    GraphImage* a = r == 0 ? &alpha : nullptr;
    // As in the single-graph load, the mirror happens here with remirror 0 below, and each cell's
    // turnFlag records it.
    if (turn == 1) {
        ConvertGraphImageInPlace(&image);
        if (a) ConvertGraphImageInPlace(a);
    }
    const int res = CreateDivGraphFromGraphImage(&image, a, total, across, down, width, height, out, want3D, turn, 0);
    if (res == 0) {
        for (int i = 0; i < total; ++i) {
            // Slots left at -1 are skipped; only real cells get the file name and turn flag.
            if (out[i] == -1) continue;
            SetGraphFileName(out[i], path);
            GetGraphRecord(out[i])->turnFlag = uint8_t(turn == 1);
        }
    }
    ReleaseGraphImage(&image);
    ReleaseGraphImage(&alpha);
    return res;
}

int LoadDivGraphFromFileUnlocked(const char* path, int total, int across, int down, int width, int height, int* out,
                                 int not3D) {
    return LoadDivGraphFromFileEx(path, total, across, down, width, height, out, !not3D, 0);
}

int RestoreGraphsFromFiles() {
    LogWrite(SJ("グラフィックを復帰します\n"));
    // The current directory is saved and made current again at the end, because each graph's own
    // directory is set while it is reloaded.
    char saved[512] = "";
    FileGetCurrentDir(saved, sizeof saved);
    GraphImage image{}, alpha{};
    int held = -1;  // what image holds: -1 nothing, 0 image and alpha, 1 image only
    char heldName[64] = "", heldDir[256] = "";
    int heldConv = 0, heldTurn = 0;
    for (int slot = 0; slot < GetGraphSlotEnd(); ++slot) {
        GraphRecord* g = GetGraphRecordAt(slot);
        // restoreNeeded is cleared before any reload, so a graph whose file fails is not tried
        // again on a later call unless it is flagged again.
        if (!g || !g->restoreNeeded) continue;
        g->restoreNeeded = 0;
        // Graphs with an empty file name, such as those whose name did not fit, are skipped.
        if (g->fileName[0] == '\0') continue;
        // Reuse only images actually held: a failed decode leaves nothing to reuse.
        const bool same = held >= 0 && std::strcmp(heldName, g->fileName) == 0 &&
                          std::strcmp(heldDir, g->directory) == 0 && heldConv == g->conversionFlag &&
                          heldTurn == g->turnFlag;
        // Consecutive graphs from the same file, directory, conversion and turn share one decode,
        // as the cells of one sheet do. Only the latest file is held, so graphs of one file
        // separated by another file are decoded again.
        if (!same) {
            // The old buffers are released before the reload because LoadGraphImageWithAlpha
            // zeroes its records without freeing them.
            ReleaseGraphImage(&image);
            ReleaseGraphImage(&alpha);
            held = -1;
            // The graph's stored directory is made current so a relative file name opens as it did
            // at load time.
            if (g->directory[0]) FileSetCurrentDir(g->directory);
            const int r = LoadGraphImageWithAlpha(g->fileName, &image, &alpha, g->conversionFlag);
            // A file that no longer decodes leaves the graph as it is, and held stays -1, so the
            // next graph naming that file tries the decode again.
            if (r < 0) continue;
            // The file on disk is unmirrored, so a turned graph's picture is mirrored again, along
            // with the alpha only when one was decoded.
            if (g->turnFlag) {
                ConvertGraphImageInPlace(&image);
                if (r == 0) ConvertGraphImageInPlace(&alpha);
            }
            held = r;
            std::memcpy(heldName, g->fileName, sizeof heldName);
            std::memcpy(heldDir, g->directory, sizeof heldDir);
            heldConv = g->conversionFlag;
            heldTurn = g->turnFlag;
        }
        // Each graph takes its region of the picture from its srcX and srcY, so cells of one sheet
        // each get their own part. The alpha is passed only when held is 0.
        if (g->uses3D)
            TransferImageToGraphTextures(&image, held == 0 ? &alpha : nullptr, g->srcX, g->srcY, g);
        else
            TransferImageToGraphSurfaces2D(&image, held == 0 ? &alpha : nullptr, g->srcX, g->srcY, g, g->conversionFlag);
    }
    ReleaseGraphImage(&image);
    ReleaseGraphImage(&alpha);
    if (saved[0]) FileSetCurrentDir(saved);
    return 0;
}
