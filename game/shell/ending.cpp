// The ending narration (scenes 30 and 31): each character's ending told line by line over
// full-screen pictures that crossfade at every new page, then a fade out to the run's end.
#include <cstdio>

#include "game/content/story/words.h"
#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

namespace {

// One line of narration: its line index, the y of its row and its colour (kEndingColours).
struct EndingRow {
    int index, y, colour;
};

// What a page-end index does.
enum class PageTurn {
    Next,     // jump to the next page, swap the pictures and load the next page's picture
    GoOn,     // jump, keeping the page and its picture
    Close,    // swap at the jump line, then the end
    Linger,   // swap at the jump line, keep its two lines on screen, load a last picture
    Last,     // load the closing black picture and end
};

struct PageEnd {
    int index;
    PageTurn turn;
    int jumpTo;
    const char* picture;  // under "Data/img/event/"
    int thenLine;         // Linger: the line after the swap
};

struct Ending {
    const char* name;     // the words' key prefix
    const PageEnd* pageEnds;
    int pageEndCount;
    const EndingRow* rows;
    int rowCount;
};

constexpr int kEndLine = 1000;
constexpr int kEarlierLinesBelow = 600;

constexpr EndingRow kRowsE1[] = {
    {0, 294, 0}, {1, 314, 0}, {2, 334, 0}, {3, 354, 8}, {4, 374, 0}, {5, 394, 0}, {6, 414, 0}, {7, 434, 0},
    {8, 454, 0}, {101, 314, 0}, {102, 334, 0}, {103, 354, 0}, {104, 374, 8}, {105, 394, 8}, {106, 414, 8},
    {107, 434, 0}, {108, 454, 0}, {201, 334, 0}, {202, 354, 0}, {203, 374, 0}, {204, 394, 0}, {205, 414, 0},
    {206, 434, 0}, {207, 454, 8}, {301, 374, 0}, {302, 394, 0}, {303, 414, 0}, {304, 434, 0}, {305, 454, 0},
    {401, 354, 0}, {402, 374, 0}, {403, 394, 0}, {404, 414, 0}, {405, 434, 0}, {406, 454, 0},
};
constexpr EndingRow kRowsE2[] = {
    {0, 254, 0}, {1, 274, 0}, {2, 294, 0}, {3, 314, 0}, {4, 334, 0}, {5, 354, 0}, {6, 374, 0}, {7, 394, 0},
    {8, 414, 0}, {9, 434, 8}, {10, 454, 0}, {101, 274, 0}, {102, 294, 0}, {103, 314, 0}, {104, 334, 0},
    {105, 354, 0}, {106, 374, 0}, {107, 394, 0}, {108, 414, 8}, {109, 434, 8}, {110, 454, 0}, {201, 254, 0},
    {202, 274, 0}, {203, 294, 8}, {204, 314, 8}, {205, 334, 8}, {301, 354, 8}, {302, 374, 0}, {303, 394, 0},
    {304, 414, 0}, {305, 434, 0}, {306, 454, 0}, {401, 274, 0}, {402, 294, 0}, {403, 314, 0}, {404, 334, 0},
    {405, 354, 0}, {406, 374, 0}, {407, 394, 0}, {408, 414, 0}, {409, 434, 0}, {410, 454, 0}, {501, 274, 0},
    {502, 294, 0}, {503, 314, 0}, {504, 334, 0}, {505, 354, 8}, {506, 374, 0}, {507, 394, 0}, {508, 414, 0},
    {509, 434, 0}, {510, 454, 0}, {512, 434, 0}, {513, 454, 0},
};
constexpr EndingRow kRowsE3[] = {
    {0, 274, 0}, {1, 294, 0}, {2, 314, 0}, {3, 334, 0}, {4, 354, 0}, {5, 374, 8}, {6, 394, 8}, {7, 414, 0},
    {8, 434, 0}, {9, 454, 0}, {101, 334, 0}, {102, 354, 0}, {103, 374, 0}, {104, 394, 8}, {105, 414, 8},
    {106, 434, 8}, {107, 454, 0}, {201, 314, 0}, {202, 334, 0}, {203, 354, 0}, {204, 374, 0}, {205, 394, 0},
    {206, 414, 0}, {207, 434, 0}, {208, 454, 0}, {301, 294, 0}, {302, 314, 0}, {303, 334, 8}, {304, 354, 8},
    {305, 374, 8}, {306, 394, 8}, {307, 414, 0}, {308, 434, 0}, {309, 454, 0}, {401, 394, 0}, {402, 414, 0},
    {403, 434, 0}, {404, 454, 0},
};
constexpr EndingRow kRowsE4[] = {
    {0, 254, 0}, {1, 274, 0}, {2, 294, 0}, {3, 314, 0}, {4, 334, 0}, {5, 354, 0}, {6, 374, 0}, {7, 394, 0},
    {8, 414, 8}, {9, 434, 8}, {10, 454, 0}, {101, 174, 0}, {102, 194, 0}, {103, 214, 0}, {104, 234, 0},
    {105, 254, 0}, {106, 274, 8}, {107, 294, 8}, {108, 314, 8}, {109, 334, 8}, {201, 354, 0}, {202, 374, 0},
    {203, 394, 0}, {204, 414, 0}, {205, 434, 0}, {206, 454, 0}, {301, 334, 0}, {302, 354, 0}, {303, 374, 0},
    {304, 394, 0}, {305, 414, 0}, {306, 434, 0}, {307, 454, 0}, {401, 354, 0}, {402, 374, 0}, {403, 394, 0},
    {404, 414, 0}, {405, 434, 0}, {406, 454, 0}, {408, 434, 0}, {409, 454, 0},
};

constexpr PageEnd kPagesE1[] = {
    {9, PageTurn::Next, 101, "ED1-1.jpg", 0},   {109, PageTurn::Next, 201, "ED1-2.jpg", 0},
    {208, PageTurn::Next, 301, "ED1-2.jpg", 0}, {306, PageTurn::Next, 401, "black.jpg", 0},
    {407, PageTurn::Close, 512, nullptr, 0},
};
constexpr PageEnd kPagesE2[] = {
    {11, PageTurn::Next, 101, "ED1-3.jpg", 0},  {111, PageTurn::Next, 201, "ED1-4.jpg", 0},
    {206, PageTurn::GoOn, 301, nullptr, 0},     {307, PageTurn::Next, 401, "ED1-5.jpg", 0},
    {411, PageTurn::Next, 501, "ED1-6.jpg", 0}, {511, PageTurn::Linger, 512, "ED1-6b.jpg", 514},
    {514, PageTurn::Last, kEndLine, "black.jpg", 0},
};
constexpr PageEnd kPagesE3[] = {
    {10, PageTurn::Next, 101, "ED2-1.jpg", 0},  {108, PageTurn::Next, 201, "ED2-2.jpg", 0},
    {209, PageTurn::Next, 301, "ED2-3.jpg", 0}, {310, PageTurn::Next, 401, "black.jpg", 0},
    {405, PageTurn::Close, 512, nullptr, 0},
};
constexpr PageEnd kPagesE4[] = {
    {11, PageTurn::Next, 101, "ED2-4.jpg", 0},  {110, PageTurn::GoOn, 201, nullptr, 0},
    {207, PageTurn::Next, 301, "ED2-5.jpg", 0}, {308, PageTurn::Next, 401, "ED2-6.jpg", 0},
    {407, PageTurn::Linger, 408, "ED2-6b.jpg", 410}, {410, PageTurn::Last, kEndLine, "black.jpg", 0},
};

template <typename T, int N>
constexpr int Count(const T (&)[N]) {
    return N;
}

// By character, then stage 6 or 7.
constexpr Ending kEndings[2][2] = {
    {{"e1", kPagesE1, Count(kPagesE1), kRowsE1, Count(kRowsE1)},
     {"e2", kPagesE2, Count(kPagesE2), kRowsE2, Count(kRowsE2)}},
    {{"e3", kPagesE3, Count(kPagesE3), kRowsE3, Count(kRowsE3)},
     {"e4", kPagesE4, Count(kPagesE4), kRowsE4, Count(kRowsE4)}},
};

// The run ended after stage 7 or (any other stage) after stage 6.
const Ending& CurrentEnding() {
    return kEndings[Player().PlayerCharacter == 1 ? 1 : 0][Play().stage == 7 ? 1 : 0];
}

uint32_t EndingColour(int colour) {
    static const int kColours[9][3] = {{255, 255, 255}, {0, 0, 0},     {0, 0, 155},   {155, 100, 0},   {0, 155, 0},
                                       {155, 0, 0},     {100, 0, 155}, {155, 0, 100}, {100, 100, 255}};
    const int* c = kColours[colour];
    return GetColorCode(c[0], c[1], c[2]);
}

void DrawRow(const Ending& ending, const EndingRow& row) {
    char key[32];
    std::snprintf(key, sizeof key, "ending.%s.%03d", ending.name, row.index);
    DrawStringWithFontHandle(3, row.y, StoryWords(key), EndingColour(row.colour), Res().font14, 0, 0);
}

// Loads a picture into the next slot. After a swap both slots hold one graph: it stays, as the shown one.
void LoadNextPicture(const char* file) {
    ScreenState& scr = Screens();
    if (scr.NextEventPicture != scr.ShownEventPicture) DeleteGraphHandle(scr.NextEventPicture, 0);
    char path[64];
    std::snprintf(path, sizeof path, "Data/img/event/%s", file);
    scr.NextEventPicture = LoadGraphFromFile(path, 0);
}

void SwapEventPicture() {
    ScreenState& scr = Screens();
    scr.EndingPageStart = scr.EndingLine;
    scr.EventFade = 0;
    if (scr.ShownEventPicture != scr.NextEventPicture) DeleteGraphHandle(scr.ShownEventPicture, 0);
    scr.ShownEventPicture = scr.NextEventPicture;
}

void TurnPage(const PageEnd& end) {
    ScreenState& scr = Screens();
    scr.EndingLine = end.jumpTo;
    switch (end.turn) {
    case PageTurn::Next:
        SwapEventPicture();
        LoadNextPicture(end.picture);
        break;
    case PageTurn::GoOn: break;
    case PageTurn::Close:
        SwapEventPicture();
        scr.EndingLine = kEndLine;
        break;
    case PageTurn::Linger:
        SwapEventPicture();
        scr.EndingLine = end.thenLine;
        LoadNextPicture(end.picture);
        break;
    case PageTurn::Last: LoadNextPicture(end.picture); break;
    }
}

// The newest line: its text, or at a page-end index the turn of the page. Earlier lines of the page
// are drawn as text only, so that a page that goes on never turns again at its old page end.
void DrawNewestLine(int index) {
    const Ending& ending = CurrentEnding();
    for (int i = 0; i < ending.pageEndCount; ++i) {
        if (ending.pageEnds[i].index != index) continue;
        TurnPage(ending.pageEnds[i]);
        return;
    }
    for (int i = 0; i < ending.rowCount; ++i)
        if (ending.rows[i].index == index) DrawRow(ending, ending.rows[i]);
}

void DrawEarlierLines(int first, int last) {
    const Ending& ending = CurrentEnding();
    for (int i = 0; i < ending.rowCount; ++i)
        if (ending.rows[i].index >= first && ending.rows[i].index <= last) DrawRow(ending, ending.rows[i]);
}

} // namespace

void ResetEventPictures() {
    ScreenState& scr = Screens();
    DeleteGraphHandle(scr.ShownEventPicture, 0);
    if (scr.NextEventPicture != scr.ShownEventPicture) DeleteGraphHandle(scr.NextEventPicture, 0);
    scr.ShownEventPicture = LoadGraphFromFile("Data/img/event/black.jpg", 0);
    scr.NextEventPicture = LoadGraphFromFile("Data/img/event/black.jpg", 0);
    scr.EndingLine = 0;
    scr.EndingPageStart = 0;
    scr.EventFade = 0;
}

void EndingSceneFrame() {
    ScreenState& scr = Screens();
    ShellState& sh = Shell();

    if (scr.EventFade < 250) DrawGraphAt(0, 0, scr.ShownEventPicture, 0);
    SetDrawBlend(rdv::kBlendAlpha, scr.EventFade);
    if (scr.EventFade <= 254) scr.EventFade += 4;
    DrawGraphAt(0, 0, scr.NextEventPicture, 0);
    SetDrawBlend(rdv::kBlendNone, 0);

    // The newest line fades in over the 30 frames after each press.
    SetDrawBlend(rdv::kBlendAlpha, 255 - 8 * sh.playRepeat[kPlayRepeatZ]);
    DrawNewestLine(scr.EndingLine - 1);
    SetDrawBlend(rdv::kBlendNone, 0);
    if (scr.EndingLine < kEarlierLinesBelow) DrawEarlierLines(scr.EndingPageStart, scr.EndingLine - 2);

    UpdatePlayKeyRepeat();
    const bool advance = sh.playRepeat[kPlayRepeatZ] == 30 || CtrlHeld(sh.PlayKeyBuffer);
    if (advance) scr.EndingLine += 1;

    if (scr.EndingLine >= kEndLine) {
        if (scr.EventFade < 250) DrawGraphAt(0, 0, scr.ShownEventPicture, 0);
        SetDrawBlend(rdv::kBlendAlpha, scr.EventFade);
        if (scr.EventFade > 300 && advance) {
            sh.SceneNumber = 112;
            StartStage();
            ResetGameObjects();
        }
        if (scr.EventFade <= 300) scr.EventFade += 4;
        DrawGraphAt(0, 0, scr.NextEventPicture, 0);
        SetDrawBlend(rdv::kBlendNone, 0);
    }
}
