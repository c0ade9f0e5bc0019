// Movies as graphs: a clip written by the test opens through graph loading, stays still while
// paused, plays frame by frame into its graph when drawn and ends; archive members play from a
// temporary copy that never outlives the movie; files that are no movies are refused cleanly; the
// table limit; the restart pair and the activation pair.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "library/core/archivepack.h"
#include "library/core/clock.h"
#include "library/core/lock.h"
#include "library/graphics/d3dstate.h"
#include "library/graphics/drawstate.h"
#include "library/graphics/graph.h"
#include "library/graphics/graphload.h"
#include "library/graphics/imageload.h"
#include "library/graphics/movie.h"
#include "platform/sys/codepage.h"
#include "screen_fixture.h"
#include "tests/platform/movie/clip_writer.h"
#include "tests/platform/movie/movie_clock.h"
#include "wait_until.h"

using namespace screentest;

namespace {

// Eight 16 x 16 frames at 10 a second, each a solid colour of its own.
const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                                        0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080};
constexpr int64_t kFrameMicros = 100000;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GraphMovieTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Temporary copies land in a folder of the test's own, so that leftovers can be counted.
        const char* old = std::getenv("TMPDIR");
        hadTmp_ = old != nullptr;
        if (old) oldTmp_ = old;
        tmpDir_ = std::filesystem::current_path() / "tmpdir";
        std::filesystem::create_directory(tmpDir_);
        setenv("TMPDIR", tmpDir_.c_str(), 1);
        ASSERT_TRUE(cliptest::WriteClip("clip.bin", 16, 16, kColours, 10, false));
    }
    void TearDown() override {
        if (hadTmp_)
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        ScreenTest::TearDown();
    }

    int TempFiles() const {
        return int(std::distance(std::filesystem::directory_iterator(tmpDir_), std::filesystem::directory_iterator()));
    }
    static bool LogHas(const char* utf8) {
        const auto log = ReadAll("Log.txt");
        return std::string(log.begin(), log.end()).find(SJ(utf8)) != std::string::npos;
    }
    static MovieRecord* MovieOf(int graph) {
        LibraryLockScope lock;
        const GraphRecord* g = GetGraphRecord(graph);
        return g ? GetMovieRecord(g->movieHandle) : nullptr;
    }
    static bool Uses3D(int graph) {
        LibraryLockScope lock;
        const GraphRecord* g = GetGraphRecord(graph);
        return g && g->uses3D;
    }
    static int Locked(int (*f)(int), int graph) {
        LibraryLockScope lock;
        return f(graph);
    }
    static int Locked(int (*f)()) {
        LibraryLockScope lock;
        return f();
    }
    static int MovieCount() {
        LibraryLockScope lock;
        return GetMovieCount();
    }
    // Draws graph at (0, 0) and presents; the colour at (1, 1).
    static uint32_t Show(int graph) {
        EXPECT_EQ(ClearScreen(), 0);
        EXPECT_EQ(DrawGraphAt(0, 0, graph, 0), 0);
        EXPECT_EQ(PresentFrame(), 0);
        return At(Frame(), 1, 1);
    }
    // Plays graph's movie to its end a frame time at a time: at each step the graph is drawn until
    // it shows the frame due at the movie's time, then the clock moves on. The colours shown, in
    // order, without repeats.
    std::vector<uint32_t> PlayToEnd(int graph) {
        EXPECT_EQ(Locked(PlayGraphMovie, graph), 0);
        std::vector<uint32_t> shown;
        auto show = [&] {
            const uint32_t c = Show(graph);
            if (shown.empty() || shown.back() != c) shown.push_back(c);
        };
        while (MovieOf(graph)->playing) {
            const size_t at = size_t(movie::Tell(MovieOf(graph)->stream) / kFrameMicros);
            const uint32_t due = kColours[std::min(at, kColours.size() - 1)];
            if (!WaitUntil([&] {
                    show();
                    return shown.back() == due || !MovieOf(graph)->playing;
                })) {
                ADD_FAILURE() << "frame " << at << " never showed";
                break;
            }
            clock_.Advance(kFrameMicros);
        }
        show();
        return shown;
    }

    // A file that loading must refuse, with the line that says why (null: a movie cut after its
    // headers, which either line may refuse).
    struct Refusal {
        const char* file;
        const char* line;
    };
    // Loading fails with -1 and its lines, and leaves neither a movie nor a temporary copy.
    void ExpectRefused(const Refusal& c) {
        std::remove("Log.txt");
        EXPECT_EQ(LoadGraphFromFile(c.file, 0), -1) << c.file;
        if (c.line)
            EXPECT_TRUE(LogHas(c.line)) << c.file;
        else
            EXPECT_TRUE(LogHas("動画ファイルではない可能性があります！") ||
                        LogHas((std::string("ファイル:") + c.file + " が開けませんでした").c_str()))
                << c.file;
        EXPECT_TRUE(LogHas("ムービーファイルオープン処理時にエラーが発生しました")) << c.file;
        EXPECT_TRUE(
            LogHas((std::string("右記のグラフィックファイルのロードに失敗しました：") + c.file).c_str()))
            << c.file;
        EXPECT_EQ(TempFiles(), 0) << c.file;
        EXPECT_EQ(MovieCount(), 0) << c.file;
    }
    // A movie resumed past its third frame plays to its end without showing its first two again.
    void ExpectPlaysOnFromWhereItWas(int graph) {
        const auto shown = PlayToEnd(graph);
        for (const uint32_t c : shown) {
            EXPECT_NE(c, kColours[0]);
            EXPECT_NE(c, kColours[1]);
        }
        EXPECT_EQ(shown.back(), kColours.back());
    }
    // Packs the files under "mov" into Data.dat and makes the library read it.
    void PackArchive(const std::vector<ArchivePackNode>& files) {
        ArchivePackNode mov{"mov", true, {}, 0, 0, files};
        ArchivePackNode root{"", true, {}, 0, 0, {mov}};
        ArchivePackOptions options;
        options.keyString = "Reel4Moth";
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_EQ(BuildArchiveImage(root, options, &image, &error), 0) << error;
        WriteFile("Data.dat", image);
        ASSERT_EQ(SetArchiveExtension("dat"), 0);
        ASSERT_EQ(SetArchiveKeyString("Reel4Moth"), 0);
    }

    std::filesystem::path tmpDir_;
    std::string oldTmp_;
    bool hadTmp_ = false;
    // The movies' time moves only when a test moves it.
    cliptest::ManualMovieClock clock_;
};

TEST_P(GraphMovieTest, AClipPlaysIntoItsGraphOnlyWhilePlayingAndEnds) {
    const int g = LoadGraphFromFile("clip.bin", 0);
    ASSERT_NE(g, -1);
    int w = 0, h = 0;
    ASSERT_EQ(GetGraphSize(g, &w, &h), 0);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(Uses3D(g), GetParam() == Path::Direct3D);
    EXPECT_EQ(MovieCount(), 1);
    EXPECT_EQ(TempFiles(), 0);
    // Paused, drawing leaves the graph as it was, however much time passes.
    const uint32_t still = Show(g);
    clock_.Advance(250000);
    EXPECT_EQ(Show(g), still);

    const auto shown = PlayToEnd(g);
    EXPECT_EQ(MovieOf(g)->playing, 0);
    // Frames arrive in order: every colour shown is a frame's, later ones after earlier ones.
    size_t next = 0;
    for (const uint32_t c : shown) {
        if (c == still) continue;
        auto it = std::find(kColours.begin() + long(next), kColours.end(), c);
        ASSERT_NE(it, kColours.end()) << std::hex << c;
        next = size_t(it - kColours.begin());
    }
    EXPECT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.back(), kColours.back());
    // An ended movie keeps its last frame; playing it again does not bring frames back.
    EXPECT_EQ(Locked(PlayGraphMovie, g), 0);
    EXPECT_EQ(Show(g), kColours.back());

    EXPECT_EQ(DeleteGraphHandle(g, 0), 0);
    EXPECT_EQ(MovieCount(), 0);
}

TEST_P(GraphMovieTest, DrawsTakeAtMostOneFramePerPresentOr18Ms) {
    // 200 frames a second: a new frame is due every 5 ms.
    ASSERT_TRUE(cliptest::WriteClip("fast.bin", 16, 16, std::vector<uint32_t>(100, 0x204060), 200, false));
    const int g = LoadGraphFromFile("fast.bin", 0);
    ASSERT_NE(g, -1);
    ASSERT_EQ(Locked(PlayGraphMovie, g), 0);
    clock_.Advance(20000);
    // Draws until one takes a frame (the decoder hands one out whenever it gets to it).
    auto drawUntilTaken = [&](int64_t since) {
        return WaitUntil([&] {
            EXPECT_EQ(DrawGraphAt(0, 0, g, 0), 0);
            return MovieOf(g)->lastUpdateMs != since;
        });
    };
    ASSERT_TRUE(drawUntilTaken(-1));
    const int64_t taken = MovieOf(g)->lastUpdateMs;
    // Without a present, no frame is taken until 18 ms have passed since the last one, though a
    // new one is due every 5 ms: 17 ms on, draws for a while take nothing (the while gives the
    // decoder time to have a frame out; a slow machine can only hide a fault here).
    clock_.Advance(17000);
    EXPECT_TRUE(HoldsThroughout(
        [&] {
            EXPECT_EQ(DrawGraphAt(0, 0, g, 0), 0);
            return MovieOf(g)->lastUpdateMs == taken;
        },
        std::chrono::milliseconds(100)))
        << MovieOf(g)->lastUpdateMs - taken << " ms after the last";
    clock_.Advance(1000);
    ASSERT_TRUE(drawUntilTaken(taken));
    const int64_t second = MovieOf(g)->lastUpdateMs;
    EXPECT_EQ(second - taken, 18);
    // A presented frame lets the next draw take the newest frame at once.
    ASSERT_EQ(PresentFrame(), 0);
    clock_.Advance(2000);
    ASSERT_TRUE(drawUntilTaken(second));
    EXPECT_EQ(MovieOf(g)->lastUpdateMs - second, 2);
}

TEST_P(GraphMovieTest, AnArchiveMemberPlaysFromACopyThatGoesWithItsGraph) {
    ArchivePackNode clip{"clip.bin", false, ReadAll("clip.bin"), 0, 0, {}};
    ArchivePackNode junk{"junk.bin", false, std::vector<uint8_t>(3000, 0x5A), 0, 0, {}};
    ASSERT_TRUE(cliptest::WriteClip("sound.bin", 0, 0, kColours, 10, true));
    ArchivePackNode sound{"sound.bin", false, ReadAll("sound.bin"), 0, 0, {}};
    auto cutClip = ReadAll("clip.bin");
    cutClip.resize(200);
    ArchivePackNode cut{"cut.bin", false, cutClip, 0, 0, {}};
    ASSERT_TRUE(cliptest::WritePng("whole.png", 32, 32, 0x336699));
    auto cutPng = ReadAll("whole.png");
    cutPng.resize(cutPng.size() / 2);
    ArchivePackNode picture{"cut.png", false, cutPng, 0, 0, {}};
    PackArchive({clip, junk, sound, cut, picture});

    const int g = LoadGraphFromFile("Data/mov/clip.bin", 0);
    ASSERT_NE(g, -1);
    EXPECT_EQ(TempFiles(), 1);
    EXPECT_EQ(MovieOf(g)->tempFile, 1);
    // A graph derived from the movie's graph shows the movie but does not own it.
    EnterLibraryLock();
    const int part = DeriveGraph(0, 0, 8, 8, g);
    LeaveLibraryLock();
    ASSERT_NE(part, -1);
    const auto shown = PlayToEnd(part);
    EXPECT_EQ(shown.back(), kColours.back());
    EXPECT_EQ(DeleteGraphHandle(part, 0), 0);
    EXPECT_EQ(MovieCount(), 1);
    EXPECT_EQ(TempFiles(), 1);
    EXPECT_EQ(Show(g), kColours.back());
    EXPECT_EQ(DeleteGraphHandle(g, 0), 0);
    EXPECT_EQ(MovieCount(), 0);
    EXPECT_EQ(TempFiles(), 0);

    // Members that are no movies fail, whether or not their copy could be opened, and leave no copy.
    const Refusal cases[] = {
        {"Data/mov/junk.bin", "ファイル:Data/mov/junk.bin が開けませんでした"},
        {"Data/mov/sound.bin", "動画ファイルではない可能性があります！"},
        {"Data/mov/cut.bin", nullptr},
        {"Data/mov/cut.png", "動画ファイルではない可能性があります！"},
    };
    for (const Refusal& c : cases)
        ExpectRefused(c);
}

TEST_P(GraphMovieTest, AnArchiveMemberIsReadAgainWhenItsMovieIsReopened) {
    PackArchive({ArchivePackNode{"clip.bin", false, ReadAll("clip.bin"), 0, 0, {}}});
    const int g = LoadGraphFromFile("Data/mov/clip.bin", 0);
    ASSERT_NE(g, -1);
    ASSERT_EQ(Locked(PlayGraphMovie, g), 0);
    clock_.Advance(350000);
    Show(g);
    ASSERT_EQ(Locked(ReleaseAllMovies), 0);
    EXPECT_EQ(TempFiles(), 0);
    EXPECT_EQ(MovieOf(g)->savedTime, 350000);
    ASSERT_EQ(Locked(ReopenAllMovies), 0);
    EXPECT_EQ(TempFiles(), 1);
    EXPECT_EQ(MovieOf(g)->tempFile, 1);
    ExpectPlaysOnFromWhereItWas(g);
    EXPECT_EQ(DeleteGraphHandle(g, 0), 0);
    EXPECT_EQ(TempFiles(), 0);
}

TEST_P(GraphMovieTest, FilesThatAreNoMoviesAreRefusedWithTheirLine) {
    std::vector<uint8_t> noise(4096);
    uint32_t x = 12345;
    for (auto& b : noise) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    WriteFile("noise.bin", noise);
    ASSERT_TRUE(cliptest::WritePng("whole.png", 32, 32, 0x336699));
    auto png = ReadAll("whole.png");
    png.resize(png.size() / 2);
    WriteFile("cut.png", png);
    ASSERT_TRUE(cliptest::WriteClip("sound.mkv", 0, 0, kColours, 10, true));
    auto clip = ReadAll("clip.bin");
    clip.resize(200);
    WriteFile("cut.mkv", clip);
    const Refusal cases[] = {
        {"noise.bin", "ファイル:noise.bin が開けませんでした"},
        {"cut.png", "動画ファイルではない可能性があります！"}, // a damaged picture is no one-frame movie
        {"sound.mkv", "動画ファイルではない可能性があります！"},
        {"cut.mkv", nullptr},
    };
    const int graphs = [] {
        LibraryLockScope lock;
        return GetGraphCount();
    }();
    for (const Refusal& c : cases)
        ExpectRefused(c);
    LibraryLockScope lock;
    EXPECT_EQ(GetGraphCount(), graphs);
}

TEST_P(GraphMovieTest, TheHundredAndFirstMovieIsRefused) {
    std::vector<int> graphs;
    for (int i = 0; i < 100; ++i) {
        graphs.push_back(LoadGraphFromFile("clip.bin", 0));
        ASSERT_NE(graphs.back(), -1) << i;
    }
    EXPECT_EQ(LoadGraphFromFile("clip.bin", 0), -1);
    EXPECT_EQ(MovieCount(), 100);
    // A freed slot is taken again.
    EXPECT_EQ(DeleteGraphHandle(graphs[40], 0), 0);
    graphs[40] = LoadGraphFromFile("clip.bin", 0);
    EXPECT_NE(graphs[40], -1);
    for (const int g : graphs) EXPECT_EQ(DeleteGraphHandle(g, 0), 0);
    EXPECT_EQ(MovieCount(), 0);
}

TEST_P(GraphMovieTest, ARestartResumesEveryMovieThatCanBeOpenedAgain) {
    ASSERT_TRUE(cliptest::WriteClip("gone.bin", 16, 16, kColours, 10, false));
    const int gone = LoadGraphFromFile("gone.bin", 0);
    const int a = LoadGraphFromFile("clip.bin", 0);
    const int b = LoadGraphFromFile("clip.bin", 0);
    ASSERT_NE(gone, -1);
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    ASSERT_EQ(Locked(PlayGraphMovie, a), 0);
    clock_.Advance(350000);
    Show(a);
    ASSERT_EQ(Locked(ReleaseAllMovies), 0);
    EXPECT_EQ(MovieOf(a)->savedTime, 350000);
    EXPECT_EQ(MovieOf(a)->stream, nullptr);
    // Drawing a released movie's graph is harmless.
    EXPECT_EQ(DrawGraphAt(0, 0, a, 0), 0);
    // The first movie cannot come back; the ones after it do, each in its state.
    std::filesystem::remove("gone.bin");
    EXPECT_EQ(Locked(ReopenAllMovies), -1);
    EXPECT_EQ(MovieOf(gone)->stream, nullptr);
    ASSERT_NE(MovieOf(a)->stream, nullptr);
    ASSERT_NE(MovieOf(b)->stream, nullptr);
    EXPECT_EQ(MovieOf(a)->playing, 1);
    EXPECT_EQ(MovieOf(b)->playing, 0);
    ExpectPlaysOnFromWhereItWas(a);
    // A whole graphics restart with its release before it keeps the handles and the movies, and a
    // paused movie's graph shows its frame again although the restart emptied it.
    ASSERT_EQ(Locked(PlayGraphMovie, b), 0);
    clock_.Advance(250000);
    uint32_t paused = 0;
    ASSERT_TRUE(WaitUntil([&] { return (paused = Show(b)) == kColours[2]; })) << std::hex << paused;
    ASSERT_EQ(Locked(PauseGraphMovie, b), 0);
    EXPECT_EQ(Show(b), paused);
    ASSERT_EQ(Locked(ReleaseAllMovies), 0);
    ASSERT_EQ(Locked(RestartGraphicsSystem), 0);
    EXPECT_NE(MovieOf(b)->stream, nullptr);
    // The movie comes back at the time it was paused at, with the frame shown then.
    EXPECT_EQ(MovieOf(b)->savedTime, 250000);
    EXPECT_EQ(Show(b), paused);
    EXPECT_EQ(PlayToEnd(b).back(), kColours.back());
    EXPECT_EQ(DeleteGraphHandle(gone, 0), 0);
    EXPECT_EQ(DeleteGraphHandle(a, 0), 0);
    EXPECT_EQ(DeleteGraphHandle(b, 0), 0);
    EXPECT_EQ(MovieCount(), 0);
}

TEST_P(GraphMovieTest, ActivationResumesOnlyWhatDeactivationPaused) {
    const int a = LoadGraphFromFile("clip.bin", 0);
    const int b = LoadGraphFromFile("clip.bin", 0);
    const int c = LoadGraphFromFile("clip.bin", 0);
    ASSERT_EQ(Locked(PlayGraphMovie, a), 0);
    ASSERT_EQ(Locked(PlayGraphMovie, b), 0);
    ASSERT_EQ(Locked(PauseGraphMovie, b), 0);
    ASSERT_EQ(Locked(PauseAllGraphMovies), 0);
    EXPECT_EQ(MovieOf(a)->playing, 0);
    ASSERT_EQ(Locked(PlayAllGraphMovies), 0);
    EXPECT_EQ(MovieOf(a)->playing, 1);
    EXPECT_EQ(MovieOf(b)->playing, 0);
    EXPECT_EQ(MovieOf(c)->playing, 0);
    // A graph without a movie, and a bad handle.
    const int plain = [] {
        LibraryLockScope lock;
        return MakeScreenFormatGraph(8, 8, 1);
    }();
    ASSERT_NE(plain, -1);
    EXPECT_EQ(Locked(PlayGraphMovie, plain), 0);
    EXPECT_EQ(Locked(PlayGraphMovie, -1), -1);
    EXPECT_EQ(Locked(PauseGraphMovie, 12345), -1);
}

// Frames put straight into graphs of 3D pieces.
class MovieFrameTextureTest : public ScreenTest {
  protected:
    // A 32-bit X8R8G8B8 frame whose every pixel is colour(x, y), its unused byte all ones.
    template <class Colour>
    static std::vector<uint32_t> MakeFrame(int w, int h, Colour colour, GraphImage* out) {
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | colour(x, y);
        BuildColorDataUnlocked(&out->colorData, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        out->width = w;
        out->height = h;
        out->pitch = w * 4;
        return pixels;
    }
    // Transfers the frame into graph and draws the graph at (0, 0) over black.
    static std::vector<uint32_t> TransferAndShow(GraphImage* frame, std::vector<uint32_t>& pixels,
                                                 int alphaInLowerHalf, int graph, int transparent) {
        {
            LibraryLockScope lock;
            frame->pixels = reinterpret_cast<uint8_t*>(pixels.data());
            EXPECT_EQ(TransferMovieFrameToTextures(frame, alphaInLowerHalf, GetGraphRecord(graph)), 0);
        }
        EXPECT_EQ(ClearScreen(), 0);
        EXPECT_EQ(DrawGraphAt(0, 0, graph, transparent), 0);
        EXPECT_EQ(PresentFrame(), 0);
        return Frame();
    }
    static void ExpectNear(uint32_t got, uint32_t want, const char* what, int x, int y) {
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(got >> shift & 255), int(want >> shift & 255), 8)
                << what << " at " << x << "," << y << ": " << std::hex << got << " for " << want;
    }
    static int MakeGraph(int w, int h, int alphaFlag) {
        LibraryLockScope lock;
        const int g = CreateGraphOfSize(w, h, 1, alphaFlag, 0);
        EXPECT_NE(g, -1);
        EXPECT_TRUE(g != -1 && GetGraphRecord(g)->uses3D);
        return g;
    }
};

TEST_P(MovieFrameTextureTest, EachPieceTakesItsOwnRectangleOfTheFrame) {
    // 700 pixels across a 640-wide screen: pieces side by side (512, 128 and 64 wide).
    const int g = MakeGraph(700, 20, 0);
    {
        LibraryLockScope lock;
        ASSERT_GE(GetGraphRecord(g)->pieceCount, 3);
    }
    auto colour = [](int x, int y) {
        return uint32_t((x & 255) << 16 | (y * 8 + 40) << 8 | ((x >> 8) * 64 + 64));
    };
    GraphImage frame{};
    auto pixels = MakeFrame(700, 20, colour, &frame);
    auto shown = TransferAndShow(&frame, pixels, 0, g, 0);
    for (int x : {0, 1, 255, 256, 510, 511, 512, 513, 600, 639})
        for (int y : {0, 1, 10, 19})
            ExpectNear(At(shown, x, y), colour(x, y), "picture", x, y);
    ExpectNear(At(shown, 5, 20), 0, "below the graph", 5, 20);
    // The right end, drawn 100 pixels further left.
    EXPECT_EQ(ClearScreen(), 0);
    EXPECT_EQ(DrawGraphAt(-100, 0, g, 0), 0);
    EXPECT_EQ(PresentFrame(), 0);
    shown = Frame();
    for (int x : {639, 640, 641, 690, 699})
        for (int y : {0, 19})
            ExpectNear(At(shown, x - 100, y), colour(x, y), "right end", x, y);
}

TEST_P(MovieFrameTextureTest, TheLowerHalfCanCarryThePicturesAlpha) {
    const int g = MakeGraph(16, 8, 1);
    // Upper half: the picture; lower half: its alpha in the blue channel, clear on the left half.
    GraphImage frame{};
    auto pixels = MakeFrame(
        16, 16, [](int x, int y) { return y < 8 ? 0xC86432u : (x < 8 ? 0u : 0xFFu); }, &frame);
    const auto shown = TransferAndShow(&frame, pixels, 1, g, 1);
    for (int y : {0, 7})
        for (int x : {0, 7, 8, 15})
            ExpectNear(At(shown, x, y), x < 8 ? 0u : 0xC86432u, "alpha", x, y);
    // The graph is the upper half only.
    ExpectNear(At(shown, 12, 8), 0, "below the graph", 12, 8);
}

TEST_P(MovieFrameTextureTest, EachFrameCutsTheTransparentColourOfTheMoment) {
    {
        LibraryLockScope lock;
        GetDrawState().alphaTestDefault = 0; // textures cut by their colour key
    }
    const int g = MakeGraph(16, 8, 0);
    GraphImage frame{};
    auto pixels = MakeFrame(
        16, 8, [](int x, int) { return x < 8 ? 0x0AC81Eu : 0x5A5A5Au; }, &frame);
    {
        LibraryLockScope lock;
        SetTransColor(0x0A, 0xC8, 0x1E);
    }
    auto shown = TransferAndShow(&frame, pixels, 0, g, 1);
    ExpectNear(At(shown, 2, 2), 0, "keyed", 2, 2);
    ExpectNear(At(shown, 12, 2), 0x5A5A5A, "kept", 12, 2);
    {
        LibraryLockScope lock;
        SetTransColor(0x5A, 0x5A, 0x5A);
    }
    shown = TransferAndShow(&frame, pixels, 0, g, 1);
    ExpectNear(At(shown, 2, 2), 0x0AC81E, "kept", 2, 2);
    ExpectNear(At(shown, 12, 2), 0, "keyed", 12, 2);
}

INSTANTIATE_TEST_SUITE_P(Paths, MovieFrameTextureTest, ::testing::Values(Path::Direct3D), PathName);

INSTANTIATE_TEST_SUITE_P(Paths, GraphMovieTest,
                         ::testing::Values(Path::DirectDraw, Path::Direct3D, Path::Software), PathName);

}  // namespace
