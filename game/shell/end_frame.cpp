// The end of every pass: the frame clock and the frame-rate figure, pacing and presenting, the
// keyboard and joypad read into the two key buffers, the packing of a replay frame, and the
// key-repeat counters that the screens test.
#include <cstring>

#include "game/play/state.h"
#include "game/shell/frame.h"
#include "game/shell/resources.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "platform/sys/clock.h"

FramePacing g_framePacing = {nullptr, nullptr};

namespace {

using namespace rdv;

// The keys that a replay frame carries, in bit order.
struct PackedKey {
    int key, alsoKey; // alsoKey: the other side of Shift and Ctrl, 0 when none
};
constexpr PackedKey kByteAKeys[] = {{kKeyUp, 0}, {kKeyDown, 0}, {kKeyLeft, 0}, {kKeyRight, 0}};
constexpr PackedKey kByteBKeys[] = {{kKeyZ, 0},  {kKeyX, 0}, {kKeyLeftShift, kKeyRightShift},
                                    {kKeyV, 0},  {kKeyC, 0}, {kKeyLeftCtrl, kKeyRightCtrl}};

// The keys of the joypad actions in the order of the score record's button map.
constexpr int kActionKeys[7][2] = {
    {kKeyZ, kKeyReturn}, {kKeyEscape, 0}, {kKeyX, 0}, {kKeyLeftShift, 0}, {kKeyRightCtrl, 0}, {kKeyV, 0}, {kKeyC, 0},
};

// Milliseconds since the last reading. The library's clock wraps at 2^32 ms: the unsigned
// difference stays right across the wrap.
double ReadFrameClockDelta() {
    ShellState& sh = Shell();
    // The seam's clock counts from the same origin as FrameClock (0 at the first reading).
    if (g_framePacing.now) return g_framePacing.now() - sh.FrameClock;
    const uint32_t raw = GetMilliTime(0);
    const uint32_t delta = raw - sh.frameClockRaw;
    sh.frameClockRaw = raw;
    return static_cast<double>(delta);
}

void SleepMs(int ms) {
    if (g_framePacing.sleep)
        g_framePacing.sleep(ms);
    else
        sys::Sleep(static_cast<uint32_t>(ms));
}

// Sets a key in the live buffer and, unless a replay supplies the play keys, in the play buffer.
void SetKey(int key) {
    ShellState& sh = Shell();
    sh.LiveKeyBuffer[key] = 1;
    if (!sh.ReplayPlayback) sh.PlayKeyBuffer[key] = 1;
}

void DrawFpsFigure() {
    FigureGlyph glyphs[5];
    const int n = LayoutFpsFigure(Shell().FpsFigure, glyphs);
    for (int i = 0; i < n; ++i) {
        if (glyphs[i].digit < 0)
            DrawStringWithFontHandle(glyphs[i].x, glyphs[i].y, ".", Res().colourWhite, Res().font18, Res().colourBlack,
                                     0);
        else
            DrawGraphAt(glyphs[i].x, glyphs[i].y, Res().digitsWhite[glyphs[i].digit], 1);
    }
}

void Present() {
    PresentFrame();
    if (Player().bombTimer > 0) ClearScreen();
}

void ReadKeys() {
    ShellState& sh = Shell();
    const uint32_t padBits = static_cast<uint32_t>(GetPadInputBits(kPad1));
    GetAllKeyStates(sh.LiveKeyBuffer);
    if (!sh.ReplayPlayback) std::memcpy(sh.PlayKeyBuffer, sh.LiveKeyBuffer, sizeof sh.PlayKeyBuffer);

    // The stick (the arrows and the numeric pad count as full deflection): strictly beyond the
    // threshold in tenths of the range.
    int x = 0, y = 0;
    GetPadAnalogInput(&x, &y, kPad1WithKeyboard);
    const int t = 10 * ScoreFile().stickThreshold;
    if (y < -t) SetKey(kKeyUp);
    if (y > t) SetKey(kKeyDown);
    if (x < -t) SetKey(kKeyLeft);
    if (x > t) SetKey(kKeyRight);

    // Buttons from 1; one button may drive several actions.
    uint32_t b = padBits >> kPadButtonShift;
    for (int n = 1; b != 0; ++n, b >>= 1) {
        if (!(b & 1)) continue;
        for (int action = 0; action < 7; ++action) {
            if (ScoreFile().padButtons[action] != n) continue;
            for (int key : kActionKeys[action])
                if (key) SetKey(key);
        }
    }
}

// Packs this frame's play keys into the pending replay frame. The bytes are ORed: outside play
// nothing clears them, and ORing keeps the unused bits clear there too. The play buffer is then
// set to what playback will decode, so that the recorded run sees exactly the keys its replay shows.
void PackReplayFrame() {
    ShellState& sh = Shell();
    if (sh.ReplayPlayback || Play().PauseState >= 2 || Play().GameOverState != 0) return;
    uint8_t a = 0, b = 0;
    PackPlayKeys(sh.PlayKeyBuffer, &a, &b);
    sh.ReplayByteA |= a;
    sh.ReplayByteB |= b;
    UnpackPlayKeys(a, b, sh.PlayKeyBuffer);
}

// One key-repeat step: 30 on the frame of a press and every 32 frames while held, -1 released.
void StepRepeat(int32_t& counter, bool pressed) {
    if (!pressed) {
        counter = -1;
        return;
    }
    if (counter < 0) counter = 31;
    counter -= 1;
}

} // namespace

int FpsFigureFromAverage(double averageMs) {
    const double f = 10000.0 / averageMs;
    if (!(f > 0.0)) return 0;
    if (f >= 9999.0) return 9999;
    return static_cast<int>(f);
}

int LayoutFpsFigure(int figure, FigureGlyph out[5]) {
    if (figure < 0) figure = 0;
    if (figure > 9999) figure = 9999;
    int n = 0;
    int x0 = 32;
    if (figure >= 1000) {
        out[n++] = {figure / 1000 % 10, 32, 6};
        x0 = 40;
    }
    out[n++] = {figure / 100 % 10, x0, 6};
    out[n++] = {figure / 10 % 10, x0 + 8, 6};
    out[n++] = {-1, x0 + 14, 2};
    out[n++] = {figure % 10, x0 + 22, 6};
    return n;
}

int PacingSleepMs(double frameTimeMs) {
    if (!(frameTimeMs >= 0.0) || frameTimeMs >= 10.0) return -1;
    return static_cast<int>(10.0 - frameTimeMs);
}

void PackPlayKeys(const uint8_t keys[256], uint8_t* a, uint8_t* b) {
    *a = 0;
    *b = 0;
    for (int i = 0; i < 4; ++i)
        if (keys[kByteAKeys[i].key]) *a |= static_cast<uint8_t>(1 << i);
    for (int i = 0; i < 6; ++i)
        if (keys[kByteBKeys[i].key] || (kByteBKeys[i].alsoKey && keys[kByteBKeys[i].alsoKey]))
            *b |= static_cast<uint8_t>(1 << i);
}

void UnpackPlayKeys(uint8_t a, uint8_t b, uint8_t keys[256]) {
    for (int i = 0; i < 4; ++i) keys[kByteAKeys[i].key] = (a >> i) & 1;
    for (int i = 0; i < 6; ++i) {
        keys[kByteBKeys[i].key] = (b >> i) & 1;
        if (kByteBKeys[i].alsoKey) keys[kByteBKeys[i].alsoKey] = 0;
    }
}

void EndFrame() {
    ShellState& sh = Shell();

    // 1. The 60-frame average.
    if (sh.FrameCounter == 60) {
        sh.AverageFrameTime = (sh.FrameClock - sh.FrameCheckpoint) / 60.0;
        sh.FrameCheckpoint = sh.FrameClock;
        sh.FrameCounter = 0;
    }
    sh.FrameCounter += 1;

    // 2. The screen flash.
    if (sh.ScreenFlashCounter > 0) {
        DrawBoxShape(0, 0, 640, 480, Res().ScreenFlashColor, 1);
        sh.ScreenFlashCounter -= 1;
        if (sh.ScreenFlashCounter > 10) sh.ScreenFlashCounter = 0;
    }

    // 3. The frame-rate figure, in play only.
    if (sh.SceneNumber == 101 && sh.AverageFrameTime != 0) {
        sh.FpsFigure = FpsFigureFromAverage(sh.AverageFrameTime);
        DrawFpsFigure();
    }

    // 4. The frame time: from this point of the last pass to here, the last sleep and vertical
    // blank included. A clock that went back counts as no time.
    double frameTime = ReadFrameClockDelta();
    if (!(frameTime >= 0.0)) frameTime = 0.0;
    sh.FrameTime = frameTime;
    sh.FrameClock += frameTime;

    // 5. Pacing and presenting. Holding Ctrl while watching a replay runs up to four frames a
    // displayed frame: no sleep, and three frames of four not shown.
    const bool fastForward =
        (sh.LiveKeyBuffer[kKeyLeftCtrl] || sh.LiveKeyBuffer[kKeyRightCtrl]) && sh.ReplayPlayback == 1;
    if (fastForward) {
        if (sh.FrameCounter % 4 == 0) Present();
    } else {
        const int sleepMs = PacingSleepMs(sh.FrameTime);
        if (sleepMs >= 0) SleepMs(sleepMs);
        Present();
    }

    // 6..8. Keyboard, stick and buttons; 9. the replay frame.
    ReadKeys();
    PackReplayFrame();
}

void UpdateMenuKeyRepeat() {
    ShellState& sh = Shell();
    static constexpr int kKeys[kMenuRepeatKeys] = {kKeyDown, kKeyUp, kKeyRight, kKeyLeft, kKeyZ, kKeyEscape};
    for (int i = 0; i < kMenuRepeatKeys; ++i) StepRepeat(sh.menuRepeat[i], sh.LiveKeyBuffer[kKeys[i]] != 0);
}

void UpdatePlayKeyRepeat() {
    ShellState& sh = Shell();
    static constexpr int kKeys[kPlayRepeatKeys] = {kKeyDown, kKeyUp, kKeyZ};
    for (int i = 0; i < kPlayRepeatKeys; ++i) StepRepeat(sh.playRepeat[i], sh.PlayKeyBuffer[kKeys[i]] != 0);
}
