// The stored story run played back on each render path: Direct3D, DirectDraw with the 3D device
// refused, and the library's software rendering. Play must not depend on how frames are drawn: every
// frame gives the stored hash on every path. The frames of play at their hardest (for each stage the
// second with the most live bullets) are drawn and presented on each path and look alike on all.
//
// Drawing every frame of a whole run on Direct3D over Mesa's software rasteriser would take most of
// CI's time, so the whole run is played with drawing skipped except in windows: the hardest second
// of every stage and the first second of every minute of play.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/play/state.h"
#include "game/shell/state.h"
#include "library/core/lock.h"
#include "library/graphics/graph.h"
#include "tests/app/replay_fixture.h"

namespace {

using gh::RenderPath;

constexpr long kSecond = 120; // stream bytes of 60 frames

// The stream position of the frame last played back (0 before the first).
long PlayedPosition() {
    FILE* f = Shell().ReplayFile;
    const long at = f ? std::ftell(f) : -1;
    return at < 0 ? -1 : at - kReplayHeaderSize;
}

// Draws only the frames of play inside the windows (ranges of stream positions, both ends included):
// before every other pass the draw area is emptied, so that the game's draws are clipped away early.
class DrawWindows : public gh::Driver {
  public:
    std::vector<std::pair<long, long>> windows;
    int drawn = 0;
    std::set<RenderPath> pathsSeen;

    void BeforePass(gh::Game& game) override {
        bool draw = false;
        if (game.Scene() == 101 && Shell().ReplayPlayback == 1 && PlayedPosition() >= 0) {
            const long next = PlayedPosition() + 2; // the frame this pass reads
            for (const auto& [first, last] : windows) draw = draw || (next >= first && next <= last);
        }
        LibraryLockScope lock;
        if (draw)
            SetDrawArea(0, 0, 640, 480);
        else
            SetDrawArea(0, 0, 0, 0);
        if (draw) {
            ++drawn;
            pathsSeen.insert(game.ActivePath());
        }
    }
};

// Keeps the picture presented at the end of the frames at given stream positions.
class FrameKeeper : public gh::Driver {
  public:
    std::set<long> positions;
    std::map<long, std::vector<uint32_t>> pictures;
    int width = 0, height = 0;

    void AfterPass(gh::Game& game) override {
        if (game.Scene() != 101 || Shell().ReplayPlayback != 1) return;
        const long at = PlayedPosition();
        if (positions.count(at) && !pictures.count(at)) pictures[at] = game.Frame(&width, &height);
    }
};

// The frame in the middle of a hardest second.
long MiddleOf(const e2e::HardSecond& h) { return h.firstPosition + 2 * 30; }

// Distinct colours of the play field (x 145..494), a picture of a busy frame has many.
int FieldColours(const std::vector<uint32_t>& picture, int width, int height) {
    std::set<uint32_t> colours;
    for (int y = 0; y < height; ++y)
        for (int x = 145; x < 495 && x < width; ++x) colours.insert(picture[size_t(y) * size_t(width) + size_t(x)]);
    return int(colours.size());
}

// The share of pixels of which a channel differs by more than `tolerance`.
double Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
    if (a.size() != b.size() || a.empty()) return 1.0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const int d = int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance) {
                ++n;
                break;
            }
        }
    return double(n) / double(a.size());
}

// The picture seen from a step back: each block of size x size pixels becomes its mean colour. Two
// rasterisers place the edges of a thin bullet a pixel apart; in a frame of thousands of overlapping
// bullets those edges are a tenth of the picture, yet a block's mean moves little. A sprite missing,
// misplaced or of the wrong colour or blend still moves it.
std::vector<uint32_t> Blocks(const std::vector<uint32_t>& picture, int width, int height, int size) {
    std::vector<uint32_t> blocks;
    for (int by = 0; by + size <= height; by += size)
        for (int bx = 0; bx + size <= width; bx += size) {
            uint32_t mean = 0;
            for (int shift : {0, 8, 16}) {
                int sum = 0;
                for (int y = by; y < by + size; ++y)
                    for (int x = bx; x < bx + size; ++x) sum += int((picture[size_t(y) * width + x] >> shift) & 0xFF);
                mean |= uint32_t(sum / (size * size)) << shift;
            }
            blocks.push_back(mean);
        }
    return blocks;
}

class LongRunRenderPaths : public testing::TestWithParam<RenderPath> {
  protected:
    void SetUp() override {
        replay_ = e2e::ReadFixtureReplay();
        ASSERT_FALSE(replay_.empty());
        ASSERT_TRUE(e2e::ReadHashList(list_));
        ASSERT_EQ(list_.hardest.size(), 7u);
    }
    std::vector<uint8_t> replay_;
    e2e::HashList list_;
};

TEST_P(LongRunRenderPaths, TheStoredRunPlaysBackAsStoredWhileItsHardestSecondsAreDrawn) {
    const RenderPath path = GetParam();
    gh::Game game(e2e::FixtureOptions(path, true));
    e2e::InstallFixture(game, replay_);
    ASSERT_EQ(game.Start(), 0);
    ASSERT_EQ(game.ActivePath(), path);

    DrawWindows windows;
    FrameKeeper keeper;
    for (const e2e::HardSecond& h : list_.hardest) {
        windows.windows.push_back({h.firstPosition, h.firstPosition + kSecond - 2});
        keeper.positions.insert(MiddleOf(h));
    }
    const long frames = long(list_.frames.size());
    for (long minute = 0; minute * 60 * kSecond < 2 * frames; ++minute)
        windows.windows.push_back({minute * 60 * kSecond + 2, minute * 60 * kSecond + kSecond});
    game.Add(&windows);
    game.Add(&keeper);
    e2e::RunRecorder playback;
    e2e::PlayBackSlot(game, e2e::kFixtureSlot, 1, playback, 400000);
    if (HasFatalFailure()) return;

    const e2e::ListComparison c = e2e::CompareWithList(list_, playback);
    EXPECT_EQ(c.compared, frames);
    EXPECT_EQ(c.firstDifference, -1) << "on " << gh::RenderPathName(path) << " the run left its recording at frame "
                                     << c.firstDifference;
    EXPECT_EQ(windows.drawn, int(windows.windows.size()) * 60) << "every frame of every window was drawn";
    EXPECT_EQ(windows.pathsSeen, std::set<RenderPath>{path});
    // Each stage's hardest frame was presented, busy with bullets.
    for (const e2e::HardSecond& h : list_.hardest) {
        const auto it = keeper.pictures.find(MiddleOf(h));
        ASSERT_NE(it, keeper.pictures.end()) << "stage " << h.stage;
        EXPECT_GT(FieldColours(it->second, keeper.width, keeper.height), 200) << "stage " << h.stage;
        gh::WritePngFile("hardest_stage" + std::to_string(h.stage) + "_" + gh::RenderPathName(path) + ".png",
                         it->second.data(), keeper.width, keeper.height);
    }
}

INSTANTIATE_TEST_SUITE_P(, LongRunRenderPaths, testing::ValuesIn(gh::kAllRenderPaths),
                         [](const testing::TestParamInfo<RenderPath>& info) {
                             return std::string(gh::RenderPathName(info.param));
                         });

// Each stage's hardest frame, reached by playing the stored run from that stage's start, drawn on
// every path: the three pictures agree but for the edges that each rasteriser places its own way.
TEST(LongRunHardestFrames, LookAlikeOnEveryPath) {
    const std::vector<uint8_t> replay = e2e::ReadFixtureReplay();
    e2e::HashList list;
    ASSERT_FALSE(replay.empty());
    ASSERT_TRUE(e2e::ReadHashList(list));
    for (const e2e::HardSecond& h : list.hardest) {
        std::map<RenderPath, std::vector<uint32_t>> pictures;
        int width = 0, height = 0;
        for (RenderPath path : gh::kAllRenderPaths) {
            gh::Game game(e2e::FixtureOptions(path, true));
            e2e::InstallFixture(game, replay);
            ASSERT_EQ(game.Start(), 0);
            DrawWindows windows;
            windows.windows.push_back({h.firstPosition, h.firstPosition + kSecond - 2});
            FrameKeeper keeper;
            keeper.positions.insert(MiddleOf(h));
            game.Add(&windows);
            game.Add(&keeper);
            ASSERT_TRUE(e2e::PlaySlotFromTitle(game, e2e::kFixtureSlot, h.stage));
            game.RunUntil([&] { return !keeper.pictures.empty() || game.Scene() != 101; }, 60000);
            ASSERT_EQ(keeper.pictures.size(), 1u) << "stage " << h.stage << " on " << gh::RenderPathName(path);
            pictures[path] = keeper.pictures.begin()->second;
            width = keeper.width;
            height = keeper.height;
            game.End();
        }
        const std::vector<uint32_t>& soft = pictures[RenderPath::Software];
        for (RenderPath path : {RenderPath::Direct3D, RenderPath::DirectDraw}) {
            // DirectDraw shares the software path's rasteriser: pixel for pixel. Direct3D places edges
            // its own way: its 4 x 4 blocks.
            const bool own = path == RenderPath::Direct3D;
            const double pixels = Differing(pictures[path], soft, 48);
            const double blocks =
                Differing(Blocks(pictures[path], width, height, 4), Blocks(soft, width, height, 4), 48);
            const double off = own ? blocks : pixels;
            std::printf("stage %d: %s differs from the software picture in %.2f%% of the pixels, %.2f%% of the "
                        "4 x 4 blocks\n",
                        h.stage, gh::RenderPathName(path), 100 * pixels, 100 * blocks);
            const double limit = own ? 0.01 : 0.02;
            EXPECT_LT(off, limit) << "stage " << h.stage << ": " << gh::RenderPathName(path);
            if (off >= limit)
                for (RenderPath p : gh::kAllRenderPaths)
                    gh::WritePngFile("stage" + std::to_string(h.stage) + "_" + gh::RenderPathName(p) + ".png",
                                     pictures[p].data(), width, height);
        }
    }
}

} // namespace
