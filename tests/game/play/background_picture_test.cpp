// The stage backgrounds as pictures: each stage drawn at a few frames on the software renderer,
// shrunk and compared with small golden pictures (made on the first run, looked at once): the
// layers, fades, tints and swaps where each stage puts them, and the field blanked by a bomb.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "library/redivuv.h"
#include "tests/game/harness/harness.h"

namespace {

// One moment of a stage to draw: the stage, its frame and scroll, the files for the three
// background layer slots, and an optional function that sets more play state after the common
// defaults. A layer entry left null leaves its slot at -1.
struct Scene {
    const char* name;
    int stage, stageFrame;
    double scroll;
    const char* layers[3]; // files under Data/img/back/ in the layer slots
    void (*extra)();       // further state for the scene
};

void BossFight() {
    // A DialogueStep of 10000 is the value background_test.cpp uses for the boss fight running
    // (100 there stops the dimming).
    Play().DialogueStep = 10000;
    Play().BossGaugeMax = 5000;
}
void Dimmed() {
    Play().DialogueStep = 10000;
    // Dimmed draws the stage 3 background at a fixed level of 90. BossPhaseCount stays at its
    // reset value, so the dimming has no phase to step from.
    Play().Stage3Dim = 90;
}
void CrossFading() {
    Play().BackgroundFade = 50;
}
void FadingIn() {
    Play().BackgroundFade = 60;
}
void Closing() {
    Play().BackgroundFade = 128;
}
void BossRoom() {
    Play().BossPhaseCount = 7;
}
void WholeScreen() {
    Play().wholeScreen = 1;
    Play().BackgroundFade = 100;
}
void Bomb() {
    Player().bombTimer = 58;
} // the flash still small: the field is black

// Pairs at the same stage, frame and scroll differ only in their extra function, so each golden
// picture shows that one piece of state (stage5_tinted and stage5_boss, stage7_first and
// stage7_closing, stage1 and stage1_bomb).
const Scene kScenes[] = {
    {"stage1", 1, 600, 700.0, {"stage1-01.jpg"}, nullptr},
    {"stage2", 2, 600, 700.0, {"stage2-01.jpg"}, nullptr},
    {"stage3_first", 3, 2600, 2400.0, {"stage3-01.jpg", "stage3-02.jpg"}, nullptr},
    {"stage3_fade_in", 3, 2800, 2600.0, {"stage3-01.jpg", "stage3-02.jpg"}, nullptr},
    {"stage3_dimmed", 3, 21000, 3900.0, {"stage3-01.jpg", "stage3-02.jpg"}, Dimmed},
    {"stage4_early", 4, 1000, 900.0, {"stage4-01.jpg"}, nullptr},
    {"stage4_red", 4, 3000, 2900.0, {"stage4-01.jpg"}, nullptr},
    {"stage4_dark", 4, 7000, 6900.0, {"stage4-01.jpg"}, nullptr},
    {"stage5_first", 5, 1000, 1000.0, {"stage5-01.jpg", "stage5-02.jpg", "stage5-03.jpg"}, nullptr},
    {"stage5_tinted", 5, 3000, 3000.0, {"stage5-01.jpg", "stage5-02.jpg", "stage5-03.jpg"}, nullptr},
    {"stage5_boss", 5, 3000, 3000.0, {"stage5-01.jpg", "stage5-02.jpg", "stage5-03.jpg"}, BossFight},
    {"stage5_late", 5, 9500, 6000.0, {"stage5-01.jpg", "stage5-02.jpg", "stage5-03.jpg"}, nullptr},
    {"stage6_first", 6, 5000, 2000.0, {"stage6-01.jpg", "stage6-02.jpg", "stage6-03.jpg"}, nullptr},
    {"stage6_cross_fade", 6, 10500, 60.0, {"stage6-01b.jpg", "stage6-02.jpg", "stage6-03.jpg"}, CrossFading},
    {"stage6_second", 6, 11600, 100.0, {"stage6-01b.jpg", "stage6-02b.jpg", "stage6-03.jpg"}, FadingIn},
    {"stage7_first", 7, 1000, 1500.0, {"stage7-01.jpg", "stage7-02.jpg"}, nullptr},
    {"stage7_closing", 7, 1000, 1500.0, {"stage7-01.jpg", "stage7-02.jpg"}, Closing},
    {"stage7_boss_room", 7, 4500, 1500.0, {"stage7-01.jpg", "stage7-02.jpg"}, BossRoom},
    {"stage7_whole_screen", 7, 100000, 1500.0, {"stage7-01.jpg", "stage7-02.jpg"}, WholeScreen},
    {"stage1_bomb", 1, 600, 700.0, {"stage1-01.jpg"}, Bomb},
};

// The field (x 145..494), or the whole screen in whole-screen mode, shrunk by box averages.
struct Shrunk {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};

// Averages each factor-by-factor box of a 640x480 frame, starting at column x0, into one pixel.
// Each channel is summed on its own and divided with truncation. Example: the field, 350 columns
// from 145, with factor 5 gives 70x96 pixels, and the whole screen with factor 8 gives 80x60.
// Columns left over when width is not a multiple of factor are dropped.
Shrunk Shrink(const std::vector<uint32_t>& frame, int x0, int width, int factor) {
    Shrunk s;
    s.w = width / factor;
    s.h = 480 / factor;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            unsigned sum[3] = {};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    // The frame is row-major with 640 pixels to a row. Channel c=0 is red (shift
                    // 16), 1 is green and 2 is blue.
                    const uint32_t p = frame[size_t(y * factor + dy) * 640 + size_t(x0 + x * factor + dx)];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p >> (16 - 8 * c) & 0xFF;
                }
            uint32_t out = 0;
            for (int c = 0; c < 3; ++c)
                out |= (sum[c] / unsigned(factor * factor)) << (16 - 8 * c);
            s.px.push_back(out);
        }
    return s;
}

// Reads a PNG with libpng's simplified API as 8-bit RGB and packs each pixel into 0x00RRGGBB, the
// same layout Shrink produces. It returns false on either read failure before it touches *s.
bool ReadPicture(const std::string& path, Shrunk* s) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 in the finish call means tightly packed rows, matching this buffer size.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    s->w = int(image.width);
    s->h = int(image.height);
    s->px.clear();
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        s->px.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    return true;
}

// Equal within a small step per channel (the averages absorb a decoder's rounding).
::testing::AssertionResult MatchesGolden(const std::string& name, const Shrunk& got) {
    const std::string dir = std::string(SV_TEST_SOURCE_DIR) + "/golden";
    const std::string file = dir + "/background_" + name + ".png";
    // A missing golden picture is written from this run and counts as a pass. The first run
    // therefore always passes, and removing a file makes it again.
    if (!std::filesystem::exists(file)) {
        std::filesystem::create_directories(dir);
        if (!gh::WritePngFile(file, got.px.data(), got.w, got.h))
            return ::testing::AssertionFailure() << "cannot write " << file;
        std::printf("made the golden picture %s\n", file.c_str());
        return ::testing::AssertionSuccess();
    }
    Shrunk want;
    if (!ReadPicture(file, &want)) return ::testing::AssertionFailure() << "cannot read " << file;
    if (want.w != got.w || want.h != got.h)
        return ::testing::AssertionFailure() << file << " has another size";
    // worst is the largest single-channel difference over all pixels. Because only a strictly
    // larger difference replaces it, at keeps the first pixel reaching it.
    int worst = 0, at = 0;
    for (size_t i = 0; i < got.px.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(got.px[i] >> (8 * c) & 0xFF) - int(want.px[i] >> (8 * c) & 0xFF));
            if (d > worst) {
                worst = d;
                at = int(i);
            }
        }
    if (worst <= 4) return ::testing::AssertionSuccess();
    // The actual picture goes to the current working folder, not the golden folder. The reported
    // position is x = at % w, y = at / w in the shrunk picture.
    gh::WritePngFile("background_" + name + ".actual.png", got.px.data(), got.w, got.h);
    return ::testing::AssertionFailure()
           << name << ": a channel differs by " << worst << " at (" << at % got.w << ", " << at / got.w
           << ") of the shrunk picture; see background_" << name << ".actual.png";
}

// One software-rendered game serves every scene. Each scene resets play state, sets common
// defaults, applies its extra function, draws only the stage background into the back buffer and
// presents it, then compares the presented frame.
TEST(BackgroundPicture, EachStageAtItsMoments) {
    gh::Options options;
    options.path = gh::RenderPath::Software;
    gh::Game game(options);
    ASSERT_EQ(game.Start(), 0);
    SetDrawTarget(rdv::kDrawTargetBack);
    // These two graphs are loaded once and given to Res() again for every scene after the reset.
    const int sub = LoadGraphFromFile("Data/img/player/sub.png", 0);
    const int standard = LoadGraphFromFile("Data/img/process/Standard.jpg", 0);
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        ResetPlayState();
        Play().stage = scene.stage;
        Play().StageFrame = scene.stageFrame;
        Play().StageScroll = scene.scroll;
        // The common defaults for every scene: no dimming, a fade of 255, bombTimer -30 as in
        // background_test.cpp, and the ship placed at (32000, 40000). A scene's extra function can
        // override them afterwards.
        Play().Stage3Dim = 255;
        Play().BackgroundFade = 255;
        Player().bombTimer = -30;
        Player().x = 32000;
        Player().y = 40000;
        Play().PauseState = 2; // a picture of the frame, with no clock moving on
        Res().SubUnitGraph = sub;
        Res().standardGraph = standard;
        // The previous scene's layer handles are deleted before this scene's files are loaded, so
        // handles do not pile up over the table.
        for (int k = 0; k < 3; ++k) {
            DeleteGraphHandle(Res().StageBackgroundGraphs[k], 0);
            Res().StageBackgroundGraphs[k] =
                scene.layers[k]
                    ? LoadGraphFromFile((std::string("Data/img/back/") + scene.layers[k]).c_str(), 0)
                    : -1;
        }
        if (scene.extra) scene.extra();
        // Every scene's draw starts from the same blend, full brightness and a cleared screen.
        SetDrawBlend(rdv::kBlendNone, 0);
        SetDrawBrightness(255, 255, 255);
        ClearScreen();
        DrawStageBackground();
        ASSERT_EQ(PresentFrame(), 0);
        const std::vector<uint32_t> frame = game.Frame();
        ASSERT_EQ(frame.size(), 640u * 480u);
        // Read after the draw, wholeScreen picks the area to compare: the 640-wide screen at
        // factor 8, or the field at factor 5.
        const bool whole = Play().wholeScreen != 0;
        EXPECT_TRUE(MatchesGolden(scene.name, whole ? Shrink(frame, 0, 640, 8) : Shrink(frame, 145, 350, 5)));
    }
}

} // namespace
