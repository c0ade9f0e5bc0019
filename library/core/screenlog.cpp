// The on-screen log: set-up, its font, drawing and the end.
#include "library/core/screenlog.h"

#include <cstring>

namespace {

// One global instance. setUp makes InitScreenLog do its work once until EndScreenLog clears it,
// and fontWanted makes the font be created at most once per set-up. Each of the 80 rows is 255
// bytes and need not end in a zero.
struct ScreenLog {
    ScreenLogServices services;
    int setUp = 0;
    int on = 0;
    int fontSize = kScreenLogFontSize;
    int fontHandle = -1;
    int fontWanted = 0;
    char lines[kScreenLogLines][kScreenLogLineBytes] = {};
    int lineCount = 0;
    int position = 0;
};

ScreenLog g_screenLog;

} // namespace

void SetScreenLogServices(const ScreenLogServices& services) {
    g_screenLog.services = services;
}

int InitScreenLog() {
    ScreenLog& s = g_screenLog;
    // The screen check comes before setUp, so without a screen the result is -1 even after set-up.
    if (s.services.hasScreen == nullptr || s.services.hasScreen() != 1) return -1;
    if (s.setUp) return 0;
    s.fontSize = kScreenLogFontSize;
    s.fontHandle = -1;
    // CreateScreenLogFont clears this whether or not createFont exists or succeeds, so a failed
    // font is not retried.
    s.fontWanted = 1;
    CreateScreenLogFont();
    std::memset(s.lines, 0, sizeof s.lines);
    s.lineCount = 0;
    s.position = 0;
    s.on = 0;
    s.setUp = 1;
    return 0;
}

int CreateScreenLogFont() {
    ScreenLog& s = g_screenLog;
    if (!s.fontWanted) return 0;
    // A handle of -1 from a failed creation is kept, and DrawScreenLog then draws nothing.
    if (s.services.createFont != nullptr) s.fontHandle = s.services.createFont(s.fontSize, 4, 1);
    s.fontWanted = 0;
    return 0;
}

int DrawScreenLog() {
    ScreenLog& s = g_screenLog;
    if (!s.setUp || s.fontHandle == -1 || s.services.drawString == nullptr ||
        s.services.screenHeight == nullptr)
        return 0;
    // Rows that fit: a 600-pixel-high screen at size 16 gives 600 / 16 = 37 rows; more than 80 is
    // capped at 80.
    int fit = s.services.screenHeight() / s.fontSize;
    if (fit > kScreenLogLines) fit = kScreenLogLines;
    // Without colorCode, -1 is passed as the text colour and 0 as the edge colour.
    const int white = s.services.colorCode != nullptr ? s.services.colorCode(255, 255, 255) : -1;
    const int black = s.services.colorCode != nullptr ? s.services.colorCode(0, 0, 0) : 0;
    for (int i = 0; i < fit; ++i) {
        char line[kScreenLogLineBytes + 1];
        // A row may fill all 255 bytes with no zero, so it is copied into a 256-byte buffer that
        // is then terminated.
        std::memcpy(line, s.lines[i], kScreenLogLineBytes);
        line[kScreenLogLineBytes] = 0;
        s.services.drawString(0, i * s.fontSize, line, white, s.fontHandle, black);
    }
    return 0;
}

int EndScreenLog() {
    ScreenLog& s = g_screenLog;
    // Never set up: there is no font to delete.
    if (!s.setUp) return 0;
    if (s.fontHandle != -1 && s.services.deleteFont != nullptr) s.services.deleteFont(s.fontHandle);
    s.fontHandle = -1;
    s.fontWanted = 0;
    s.on = 0;
    s.setUp = 0;
    return 0;
}

int GetScreenLogFlag() {
    return g_screenLog.on;
}

int GetScreenLogFont() {
    return g_screenLog.fontHandle;
}
