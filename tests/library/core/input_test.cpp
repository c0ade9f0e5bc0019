// Input devices through the public functions: injected keys as DirectInput codes and pad bits,
// the stick values with the keyboard's precedence, virtual joypads, and the key table's refresh.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <string>

#include "library/core/api.h"
#include "library/core/input.h"
#include "library/core/keycodes.h"
#include "library/core/lock.h"
#include "platform/input/input.h"
#include "startup_fixture.h"
#include "wait_until.h"

namespace {

using InputTest = StartupTest;

// Clears every injected key first, so each case holds exactly the keys given.
void Hold(std::initializer_list<uint8_t> keys) {
    input::ClearInjectedKeys();
    for (uint8_t k : keys) input::InjectKey(k, true);
}

// The buffer is prefilled with 0xAA, so every one of the 256 entries must be written: 1 for the
// held key, 0 for the rest.
TEST_F(InputTest, AnInjectedKeyReachesGetAllKeyStatesAsItsCodeOnly) {
    ASSERT_EQ(InitLibrary(), 0);
    const uint8_t keys[] = {input::kDikUp,     input::kDikDown,   input::kDikLeft,    input::kDikRight,
                            input::kDikZ,      input::kDikX,      input::kDikC,       input::kDikV,
                            input::kDikLShift, input::kDikRShift, input::kDikLControl, input::kDikRControl,
                            input::kDikReturn, input::kDikNumpadEnter, input::kDikEscape, input::kDikSpace,
                            input::kDikF12,    input::kDikYen};
    for (uint8_t key : keys) {
        SCOPED_TRACE(int(key));
        Hold({key});
        uint8_t buffer[256];
        std::memset(buffer, 0xAA, sizeof buffer);
        ASSERT_EQ(GetAllKeyStates(buffer), 0);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(buffer[i], i == key ? 1 : 0) << "index " << i;
    }
    EXPECT_EQ(GetAllKeyStates(nullptr), -1);
}

// 0x1000 in the selector adds the keyboard; the low bits choose a pad, and 1 is the first. Left
// plus Z gives 0x2 | 0x10 = 0x12, but with selector 1 alone and no pad attached it gives 0.
TEST_F(InputTest, KeysBecomePadBitsOnlyWithTheKeyboardFlag) {
    ASSERT_EQ(InitLibrary(), 0);
    struct Case {
        std::initializer_list<uint8_t> keys;
        int selector;
        int bits;
    };
    const Case cases[] = {
        {{input::kDikLeft, input::kDikZ}, 0x1001, 0x12},
        {{input::kDikLeft, input::kDikZ}, 1, 0},
        {{input::kDikNumpad2}, 0x1001, 0x1},   {{input::kDikDown}, 0x1001, 0x1},
        {{input::kDikNumpad4}, 0x1001, 0x2},   {{input::kDikRight}, 0x1001, 0x4},
        {{input::kDikNumpad6}, 0x1001, 0x4},   {{input::kDikUp}, 0x1001, 0x8},
        {{input::kDikNumpad8}, 0x1001, 0x8},   {{input::kDikX}, 0x1001, 0x20},
        {{input::kDikC}, 0x1001, 0x40},        {{input::kDikA}, 0x1001, 0x80},
        {{input::kDikS}, 0x1001, 0x100},       {{input::kDikD}, 0x1001, 0x200},
        {{input::kDikQ}, 0x1001, 0x400},       {{input::kDikW}, 0x1001, 0x800},
        {{input::kDikEscape}, 0x1001, 0x1000}, {{input::kDikSpace}, 0x1001, 0x2000},
        {{input::kDikV, input::kDikLShift, input::kDikReturn}, 0x1001, 0}, // keys outside the table
        {{input::kDikZ}, 0x1000, 0x10},        // keyboard only
        {{input::kDikZ}, 0x1009, 0x10},        // a pad that is not there still reads the keys
        {{input::kDikZ}, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("selector " + std::to_string(c.selector) + " bits " + std::to_string(c.bits));
        Hold(c.keys);
        EXPECT_EQ(GetPadInputBits(c.selector), c.bits);
    }
}

// Keys give ±1000. With opposite keys both held, right and up win. The outputs start at 7, so each
// call must write them.
TEST_F(InputTest, StickFromKeysRightAndUpWinAndNullOutputsAreFine) {
    ASSERT_EQ(InitLibrary(), 0);
    struct Case {
        std::initializer_list<uint8_t> keys;
        int x, y;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{input::kDikLeft}, -1000, 0},
        {{input::kDikLeft, input::kDikRight}, 1000, 0},
        {{input::kDikNumpad4, input::kDikNumpad6}, 1000, 0},
        {{input::kDikDown}, 0, 1000},
        {{input::kDikUp, input::kDikDown}, 0, -1000},
        {{input::kDikNumpad8, input::kDikLeft}, -1000, -1000},
    };
    for (const Case& c : cases) {
        Hold(c.keys);
        int x = 7, y = 7;
        EXPECT_EQ(GetPadAnalogInput(&x, &y, 0x1001), 0);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        x = y = 7;
        // Without the keyboard flag and with no pad, both values are written as 0.
        EXPECT_EQ(GetPadAnalogInput(&x, &y, 1), 0); // no keyboard flag, no pad
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
    // Null output pointers are accepted.
    EXPECT_EQ(GetPadAnalogInput(nullptr, nullptr, 0x1001), 0);
}

TEST_F(InputTest, AVirtualPadGivesDirectionsButtonsAndStickValues) {
    // The pad is attached before InitLibrary so that the start finds it and counts one joypad.
    const int hook = input::AttachVirtualPad(6, 32, 1);
    ASSERT_GE(hook, 0) << SDL_GetError();
    ASSERT_EQ(InitLibrary(), 0);
    ASSERT_EQ(GetInputState().joypadCount, 1);
    struct Case {
        int16_t x, y;
        int button;
        int bits;
        int stickX, stickY;
    };
    // Full axes give the direction bit and ±1000, 6000 on both axes gives nothing, and 16384 gives
    // 0x4 and 333. Button n maps to bit 0x10 << n: 9 becomes 0x2000, 23 becomes 0x8000000, and 24
    // has no bit.
    const Case cases[] = {
        {32767, 0, -1, 0x4, 1000, 0},    {-32768, 0, -1, 0x2, -1000, 0}, {0, -32768, -1, 0x8, 0, -1000},
        {0, 32767, -1, 0x1, 0, 1000},    {6000, -6000, -1, 0, 0, 0},     {16384, 0, -1, 0x4, 333, 0},
        {0, 0, 0, 0x10, 0, 0},           {0, 0, 9, 0x2000, 0, 0},        {0, 0, 23, 0x8000000, 0, 0},
        {0, 0, 24, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("x " + std::to_string(c.x) + " y " + std::to_string(c.y) + " button " +
                     std::to_string(c.button));
        input::SetVirtualPadAxis(hook, 0, c.x);
        input::SetVirtualPadAxis(hook, 1, c.y);
        for (int b = 0; b < 32; ++b) input::SetVirtualPadButton(hook, b, b == c.button);
        EXPECT_EQ(GetPadInputBits(1), c.bits);
        int x = 0, y = 0;
        GetPadAnalogInput(&x, &y, 1);
        EXPECT_EQ(x, c.stickX);
        EXPECT_EQ(y, c.stickY);
    }
    // The keyboard merges in and its keys set the stick over the pad's.
    input::SetVirtualPadAxis(hook, 0, 32767);
    Hold({input::kDikLeft, input::kDikZ});
    // The keyboard's left (0x2) joins the pad's right (0x4) and Z (0x10). The stick takes the
    // keyboard's -1000.
    EXPECT_EQ(GetPadInputBits(0x1001), 0x4 | 0x2 | 0x10);
    int x = 0, y = 0;
    GetPadAnalogInput(&x, &y, 0x1001);
    EXPECT_EQ(x, -1000);
    EXPECT_EQ(GetPadInputBits(2), 0); // beyond the pads that are there

    // A pad unplugged while held reads as released, not stuck.
    input::ClearInjectedKeys();
    input::SetVirtualPadButton(hook, 3, true);
    // Button 3 is 0x10 << 3 = 0x80, and the axis still held at 32767 adds 0x4.
    EXPECT_EQ(GetPadInputBits(1), 0x4 | 0x80);
    input::DetachVirtualPads();
    EXPECT_EQ(GetPadInputBits(1), 0);
    GetPadAnalogInput(&x, &y, 1);
    EXPECT_EQ(x, 0);
}

TEST_F(InputTest, KeyStatesStartTheInputSystemAndStillFillTheBuffer) {
    ASSERT_EQ(InitLibrary(), 0);
    EnterLibraryLock();
    // The input system is ended by hand so that GetAllKeyStates must start it again; object is 1
    // afterwards.
    TerminateInputSystem();
    LeaveLibraryLock();
    Hold({input::kDikSpace});
    uint8_t buffer[256];
    std::memset(buffer, 0xAA, sizeof buffer);
    EXPECT_EQ(GetAllKeyStates(buffer), 0);
    EXPECT_EQ(buffer[input::kDikSpace], 1);
    EXPECT_EQ(buffer[input::kDikZ], 0);
    EXPECT_EQ(GetInputState().object, 1);
}

// UpdateKeyboardState returns 1 when it read the table and 0 when it skipped.
TEST_F(InputTest, TheTableIsReadOncePerMillisecondUnlessAKeyChanged) {
    ASSERT_EQ(InitLibrary(), 0);
    EnterLibraryLock();
    UpdateKeyboardState();
    // Nothing changed within the same millisecond: no read. (Tried again and again, as a tick may
    // fall between the two calls, and on a busy machine often does.)
    EXPECT_TRUE(WaitUntil([] {
        UpdateKeyboardState();
        return UpdateKeyboardState() == 0;
    }));
    input::InjectKey(input::kDikA, true);
    EXPECT_EQ(UpdateKeyboardState(), 1);
    // The key table keeps 0x80 for a held key, while GetAllKeyStates reports 1.
    EXPECT_EQ(GetInputState().keyStateTable[input::kDikA], 0x80);
    LeaveLibraryLock();
}

} // namespace
