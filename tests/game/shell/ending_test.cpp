// The ending narration through the game harness: each of the four endings runs from scene 30 to the
// run's end with its pages and pictures in order, lines come with Z at the key-repeat rate or one a
// frame with Ctrl, pages crossfade, and no picture is deleted while it is on screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/core/log.h"
#include "library/graphics/graph.h"
#include "library/redivuv.h"
#include "tests/game/harness/harness.h"
#include "tests/game/shell/screens_support.h"

namespace {

using namespace rdv;

std::string g_log;
void KeepLog(const char* text, size_t length) { g_log.append(text, length); }

// The event pictures asked for, in order, read from the log lines of their failed loads.
std::vector<std::string> PicturesAsked() {
    std::vector<std::string> asked;
    size_t at = 0;
    while ((at = g_log.find("Data/img/event/", at)) != std::string::npos) {
        const size_t end = g_log.find(".jpg", at);
        asked.push_back(g_log.substr(at + 15, end - at - 15));
        at = end;
    }
    return asked;
}

class Ending : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(game.Start(), 0);
        game.Run(2);
    }
    void TearDown() override {
        game.End();
        SetLogDebugSink(nullptr);
    }
    void Begin(int stage, int character) {
        Play().stage = stage;
        Player().PlayerCharacter = character;
        Play().wholeScreen = stage == 7 ? 1 : 0;
        Shell().SceneNumber = 30;
    }
    gh::Game game;
};

// With the event pictures missing every load shows in the log, in order; the ending still runs.
TEST_F(Ending, EachEndingRunsItsPagesAndPicturesInOrderToTheRunsEnd) {
    struct Case {
        int stage, character;
        std::vector<std::string> pictures;
        int track;
    };
    const Case cases[] = {
        {6, 0, {"black", "black", "ED1-1", "ED1-2", "ED1-2", "black"}, 17},
        {7, 0, {"black", "black", "ED1-3", "ED1-4", "ED1-5", "ED1-6", "ED1-6b", "black"}, 18},
        {6, 1, {"black", "black", "ED2-1", "ED2-2", "ED2-3", "black"}, 17},
        {7, 1, {"black", "black", "ED2-4", "ED2-5", "ED2-6", "ED2-6b", "black"}, 18},
    };
    std::remove((game.Folder() + "/Data").c_str());
    // The rest of the data stays: only the event folder is gone.
    const std::string source = std::string(SV_GAME_DATA_DIR) + "/Data";
    std::filesystem::create_directory(game.Folder() + "/Data");
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
        if (entry.path().filename() == "img") continue;
        std::filesystem::create_symlink(entry.path(), game.Folder() + "/Data/" + entry.path().filename().string());
    }
    std::filesystem::create_directory(game.Folder() + "/Data/img");
    for (const auto& entry : std::filesystem::directory_iterator(source + "/img"))
        if (entry.path().filename() != "event")
            std::filesystem::create_symlink(entry.path(), game.Folder() + "/Data/img/" + entry.path().filename().string());
    SetLogDebugSink(KeepLog);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stage " << c.stage << ", character " << c.character);
        g_log.clear();
        Begin(c.stage, c.character);
        game.Hold(kKeyLeftCtrl);
        EXPECT_TRUE(game.RunUntil([] { return Shell().SceneNumber == 112; }, 1000));
        game.Release(kKeyLeftCtrl);
        EXPECT_EQ(PicturesAsked(), c.pictures);
        EXPECT_EQ(Shell().CurrentBgm, c.track);
        EXPECT_GT(Screens().EventFade, 300);
        Shell().SceneNumber = 0;
        game.Run(2);
    }
}

// Z releases a line on its press and every 32 frames while held, each fading in over 30 frames; a
// new page resets the crossfade, which rises by 4 a frame.
TEST_F(Ending, ZReleasesLinesAtTheRepeatRateAndPagesCrossfade) {
    Begin(6, 0);
    game.Run(1);
    ASSERT_EQ(game.Scene(), 31);
    EXPECT_EQ(Screens().EventFade, 4);
    game.Hold(kKeyZ);
    std::vector<int> linesAt;
    for (int frame = 1; frame <= 300; ++frame) {
        const int before = Screens().EndingLine;
        game.Run(1);
        if (Screens().EndingLine != before) linesAt.push_back(frame);
        if (Screens().EndingLine == 101) break;
    }
    game.Release(kKeyZ);
    ASSERT_GE(linesAt.size(), 3u);
    EXPECT_EQ(linesAt[0], 2);
    EXPECT_EQ(linesAt[1], 34);
    EXPECT_EQ(linesAt[2], 66);
    // The page turned at index 9: the crossfade starts again and rises 4 a frame.
    ASSERT_EQ(Screens().EndingLine, 101);
    EXPECT_EQ(Screens().EndingPageStart, 101);
    const int fade = Screens().EventFade;
    EXPECT_LE(fade, 4);
    game.Run(10);
    EXPECT_EQ(Screens().EventFade, fade + 40);
}

// A page that goes on keeps its earlier lines and its picture; a page that turns deletes the
// picture it leaves only once the next one is shown; at its end no more than its two pictures are left.
TEST_F(Ending, PagesThatGoOnKeepTheirPictureAndNothingIsDeletedWhileShown) {
    const int graphsBefore = GetGraphCount();
    Begin(7, 0);
    game.Hold(kKeyLeftCtrl);
    int shown = -1, next = -1, graphsAtTheEnd = -1;
    bool wentOn = false;
    for (int frame = 0; frame < 1000 && Shell().SceneNumber != 112; ++frame) {
        game.Run(1);
        const ScreenState& s = Screens();
        EXPECT_NE(GetGraphRecord(s.ShownEventPicture), nullptr) << "the shown picture is alive";
        EXPECT_NE(GetGraphRecord(s.NextEventPicture), nullptr) << "the next picture is alive";
        if (s.EndingLine > 301 && s.EndingLine <= 307) {
            wentOn = true;
            EXPECT_EQ(s.EndingPageStart, 201);
            EXPECT_EQ(s.ShownEventPicture, shown);
            EXPECT_EQ(s.NextEventPicture, next);
        }
        if (s.EndingLine >= 1000 && Shell().SceneNumber == 31) graphsAtTheEnd = GetGraphCount();
        if (s.EndingLine > 201 && s.EndingLine <= 206) {
            shown = s.ShownEventPicture;
            next = s.NextEventPicture;
        }
    }
    game.Release(kKeyLeftCtrl);
    EXPECT_TRUE(wentOn);
    EXPECT_EQ(Shell().SceneNumber, 112);
    // Before the run's end loads the stage's pictures again.
    EXPECT_LE(graphsAtTheEnd, graphsBefore + 2);
    EXPECT_GT(graphsAtTheEnd, graphsBefore);
}

TEST_F(Ending, APageLooksAsItShould) {
    Begin(6, 0);
    game.Hold(kKeyLeftCtrl);
    EXPECT_TRUE(game.RunUntil([] { return Screens().EndingLine == 108; }, 300));
    game.Release(kKeyLeftCtrl);
    game.Run(70);
    EXPECT_EQ(Screens().EndingLine, 109);
    EXPECT_EQ(screens_support::CompareWithGolden(game, "ending_page"), "");
}

} // namespace
