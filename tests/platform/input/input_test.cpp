// The input layer: the scancode to key-code table, axis scaling with the dead zone, injected keys
// and virtual joypads read through SDL.
#include "platform/input/input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Each case pairs an SDL scancode with the one-byte code DikFromScancode must give. The table
// shows how extended keys are coded: an arrow or editing key carries 0x80 above its keypad twin,
// so Up is 0xC8 and keypad 8 is 0x48, and Right Ctrl is 0x9D while Left Ctrl is 0x1D. Keys with no
// code, such as F24, give 0.
TEST(KeyCodes, GameKeysMapToTheirDirectInputCodes) {
    struct Case {
        SDL_Scancode scancode;
        uint8_t dik;
    };
    const Case cases[] = {
        {SDL_SCANCODE_UP, 0xC8},        {SDL_SCANCODE_DOWN, 0xD0},      {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},     {SDL_SCANCODE_LSHIFT, 0x2A},    {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_LCTRL, 0x1D},     {SDL_SCANCODE_RCTRL, 0x9D},     {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_KP_ENTER, 0x9C},  {SDL_SCANCODE_KP_2, 0x50},      {SDL_SCANCODE_KP_4, 0x4B},
        {SDL_SCANCODE_KP_6, 0x4D},      {SDL_SCANCODE_KP_8, 0x48},      {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_X, 0x2D},         {SDL_SCANCODE_C, 0x2E},         {SDL_SCANCODE_V, 0x2F},
        {SDL_SCANCODE_A, 0x1E},         {SDL_SCANCODE_S, 0x1F},         {SDL_SCANCODE_D, 0x20},
        {SDL_SCANCODE_Q, 0x10},         {SDL_SCANCODE_W, 0x11},         {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_SPACE, 0x39},     {SDL_SCANCODE_F11, 0x57},       {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_DELETE, 0xD3},    {SDL_SCANCODE_HOME, 0xC7},      {SDL_SCANCODE_END, 0xCF},
        {SDL_SCANCODE_PAGEUP, 0xC9},    {SDL_SCANCODE_PAGEDOWN, 0xD1},  {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_1, 0x02},         {SDL_SCANCODE_0, 0x0B},         {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F10, 0x44},       {SDL_SCANCODE_KP_0, 0x52},      {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_UNKNOWN, 0},      {SDL_SCANCODE_F24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        EXPECT_EQ(input::DikFromScancode(c.scancode), c.dik);
    }
    // Both ends of the range are probed. A value below the first scancode and one equal to
    // SDL_NUM_SCANCODES must each give 0, as an unmapped key does.
    EXPECT_EQ(input::DikFromScancode(-1), 0);
    EXPECT_EQ(input::DikFromScancode(SDL_NUM_SCANCODES), 0);
}

// Walks every scancode after SDL_SCANCODE_UNKNOWN and remembers which scancode first claimed each
// code. A second scancode landing on the same code fails, and both names appear in the message.
// Unmapped keys and the listed aliases are skipped before counting, so they neither add to the 120
// nor claim a code.
TEST(KeyCodes, EveryKeyOfAFullKeyboardHasItsOwnCode) {
    // Keys that are one physical key under two SDL names share a code; all others must differ.
    const std::set<SDL_Scancode> aliases = {SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_SYSREQ, SDL_SCANCODE_LANG3,
                                            SDL_SCANCODE_LANG4,     SDL_SCANCODE_AUDIOMUTE, SDL_SCANCODE_WWW};
    std::map<int, SDL_Scancode> seen;
    int mapped = 0;
    for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc) {
        const uint8_t dik = input::DikFromScancode(sc);
        if (dik == 0 || aliases.count(SDL_Scancode(sc))) continue;
        ++mapped;
        // On a duplicate, emplace keeps the earlier entry and returns it, so it->second names the
        // scancode that used the code first.
        auto [it, fresh] = seen.emplace(dik, SDL_Scancode(sc));
        EXPECT_TRUE(fresh) << SDL_GetScancodeName(SDL_Scancode(sc)) << " and "
                           << SDL_GetScancodeName(it->second) << " share 0x" << std::hex << int(dik);
    }
    // Letters, digits, F1-F15, the editing block, the keypad, modifiers and the punctuation row.
    EXPECT_GE(mapped, 120);
}

// The key codes of a US layout: letters on their keys, other keys without a character.
int32_t UsKey(int sc) {
    // Letter scancodes run from A to Z in order, as SDLK_a to SDLK_z do, so the offset carries
    // over. SDL_SCANCODE_C is A plus 2 and gives SDLK_a plus 2, which is SDLK_c. Every other key
    // becomes SDL_SCANCODE_TO_KEYCODE of itself, a key code that types no character.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return SDLK_a + (sc - SDL_SCANCODE_A);
    return SDL_SCANCODE_TO_KEYCODE(sc);
}

// A French layout swaps A with Q and Z with W, and types M right of L.
int32_t AzertyKey(int sc) {
    // Only six keys differ from the US table. Q and A swap, W and Z swap, the semicolon key types
    // m, and the M key types a comma, so on this layout the M position types no letter.
    switch (sc) {
    case SDL_SCANCODE_Q: return SDLK_a;
    case SDL_SCANCODE_A: return SDLK_q;
    case SDL_SCANCODE_W: return SDLK_z;
    case SDL_SCANCODE_Z: return SDLK_w;
    case SDL_SCANCODE_SEMICOLON: return SDLK_m;
    case SDL_SCANCODE_M: return SDLK_COMMA;
    default: return UsKey(sc);
    }
}

// Each case presses its scancodes and marks their positional codes in the table, as a plain read
// would. ApplyLetterLayout then rewrites letter codes by the character each key types, and codes
// lists exactly the entries that must end as 0x80. Traced on AZERTY: the Q key types a, so kDikQ
// is cleared and kDikA is set. The M key types a comma, so kDikM is cleared and nothing replaces
// it.
TEST(KeyCodes, LettersFollowTheLayoutOtherKeysTheirPosition) {
    const auto us = UsKey;
    const auto azerty = AzertyKey;
    struct Case {
        const char* name;
        int32_t (*keyOf)(int);
        std::vector<SDL_Scancode> down;
        std::vector<uint8_t> codes;
    };
    const Case cases[] = {
        {"US: by position", us, {SDL_SCANCODE_Q, SDL_SCANCODE_LEFT}, {input::kDikQ, input::kDikLeft}},
        {"the key that types A", azerty, {SDL_SCANCODE_Q}, {input::kDikA}},
        {"the key that types Z, with Shift", azerty, {SDL_SCANCODE_W, SDL_SCANCODE_LSHIFT},
         {input::kDikZ, input::kDikLShift}},
        // The key's own code stays: codes that are not letters go by position.
        {"a letter off the letter block", azerty, {SDL_SCANCODE_SEMICOLON}, {input::kDikM, input::kDikSemicolon}},
        {"a letter key that types no letter", azerty, {SDL_SCANCODE_M}, {}},
        {"digits and arrows by position", azerty, {SDL_SCANCODE_1, SDL_SCANCODE_UP}, {input::kDik1, input::kDikUp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t keys[SDL_NUM_SCANCODES] = {};
        uint8_t table[256] = {};
        for (SDL_Scancode sc : c.down) {
            keys[sc] = 1;
            table[input::DikFromScancode(sc)] = 0x80;
        }
        input::ApplyLetterLayout(keys, SDL_NUM_SCANCODES, c.keyOf, table);
        for (int i = 0; i < 256; ++i) {
            const bool expected = std::find(c.codes.begin(), c.codes.end(), i) != c.codes.end();
            EXPECT_EQ(table[i], expected ? 0x80 : 0) << "code 0x" << std::hex << i;
        }
    }
}

// The dead zone is read against 10000, the largest value SetAxisDeadZone accepts, so 2500 hides
// the inner quarter of travel and the rest is stretched over the range. Traced: 16384 is half of
// 32768, and (0.5 - 0.25) / 0.75 of 1000 gives 333, while with no dead zone it gives 500. Results
// are cut toward zero: 8216 works out to 0.98 and gives 0, while 8217 works out to 1.02 and gives
// 1. On 0..65535 a centred stick gives 32767.
TEST(Axis, ScalingAndDeadZoneAsDirectInputGivesThem) {
    struct Case {
        int raw;
        int32_t minimum, maximum, deadZone, expected;
    };
    const Case cases[] = {
        {0, -1000, 1000, 2500, 0},         {8191, -1000, 1000, 2500, 0},      {-8191, -1000, 1000, 2500, 0},
        {8192, -1000, 1000, 2500, 0},      {8216, -1000, 1000, 2500, 0},      {8217, -1000, 1000, 2500, 1},      {-8217, -1000, 1000, 2500, -1},
        {16384, -1000, 1000, 2500, 333},   {-16384, -1000, 1000, 2500, -333}, {32767, -1000, 1000, 2500, 1000},
        {-32768, -1000, 1000, 2500, -1000}, {32767, -1000, 1000, 0, 1000},    {16384, -1000, 1000, 0, 500},
        {0, 0, 65535, 0, 32767},           {32767, 0, 65535, 0, 65535},       {-32768, 0, 65535, 0, 0},
        {20000, -1000, 1000, 10000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("raw " + std::to_string(c.raw) + " dead zone " + std::to_string(c.deadZone));
        EXPECT_EQ(input::ScaleAxis(c.raw, c.minimum, c.maximum, c.deadZone), c.expected);
    }
}

// ReadKeyboard takes the key state and clears the change flag, and InjectKey sets the flag.
// Injected keys stay held across reads until they are released one by one or all at once by
// ClearInjectedKeys. The first read settles the flag, so the later true comes from the injections
// alone.
TEST(Keyboard, InjectedKeysJoinTheTableAndSignalAChange) {
    ASSERT_EQ(input::Open(), 0) << SDL_GetError();
    uint8_t table[256];
    input::ReadKeyboard(table, false);
    EXPECT_FALSE(input::KeyboardChanged());
    input::InjectKey(input::kDikZ, true);
    input::InjectKey(input::kDikLeft, true);
    EXPECT_TRUE(input::KeyboardChanged());
    input::ReadKeyboard(table, false);
    EXPECT_FALSE(input::KeyboardChanged());
    for (int i = 0; i < 256; ++i) {
        const bool down = i == input::kDikZ || i == input::kDikLeft;
        EXPECT_EQ(table[i], down ? 0x80 : 0) << "code " << i;
    }
    input::InjectKey(input::kDikZ, false);
    input::ReadKeyboard(table, false);
    EXPECT_EQ(table[input::kDikZ], 0);
    EXPECT_EQ(table[input::kDikLeft], 0x80);
    input::ClearInjectedKeys();
    input::ReadKeyboard(table, false);
    EXPECT_EQ(table[input::kDikLeft], 0);
    input::Close();
}

// The pad is made with 6 axes, 32 buttons and one hat. The returned hook is what the SetVirtualPad
// calls write to. The highest device index is opened, taken to be the pad just attached.
TEST(Joypad, VirtualPadIsReadRawWithRangeDeadZoneButtonsAndHats) {
    ASSERT_EQ(input::Open(), 0) << SDL_GetError();
    const int hook = input::AttachVirtualPad(6, 32, 1);
    ASSERT_GE(hook, 0) << SDL_GetError();
    ASSERT_GE(input::PadDeviceCount(), 1);
    input::Pad* pad = input::OpenPad(input::PadDeviceCount() - 1);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(input::PadAxisCount(pad), 6);
    EXPECT_EQ(input::PadButtonCount(pad), 32);
    EXPECT_NE(std::string(input::PadProductName(pad)), "");
    // Only X, Y, Z and Rz get the -1000..1000 range and the dead zone. The other axes keep their
    // default range, so Rx at full travel later reads 65535.
    for (int axis : {input::kAxisX, input::kAxisY, input::kAxisZ, input::kAxisRz}) {
        EXPECT_EQ(input::SetAxisRange(pad, axis, -1000, 1000), 0);
        EXPECT_EQ(input::SetAxisDeadZone(pad, axis, 2500), 0);
    }
    EXPECT_EQ(input::SetAxisRange(pad, input::kAxisSlider0, -1000, 1000), -1); // the pad has 6 axes
    EXPECT_EQ(input::SetAxisRange(pad, input::kAxisX, 5, 5), -1);
    EXPECT_EQ(input::SetAxisDeadZone(pad, input::kAxisX + 0, 10001), -1);

    input::PadState s{};
    ASSERT_EQ(input::ReadPad(pad, &s), 0);
    EXPECT_EQ(s.lX, 0);
    EXPECT_EQ(s.rgdwPOV[0], 0xFFFFFFFFu);
    EXPECT_FALSE(input::PadChanged(pad));

    // Traced: axis 0 at 32767 is full travel and gives 1000. Axis 1 at -8000 is under a quarter of
    // 32768 (8192), so it gives 0. A right hat gives 9000, a point-of-view value in hundredths of
    // a degree clockwise from up. Buttons keep their index, so button 23 lands in rgbButtons[23].
    input::SetVirtualPadAxis(hook, 0, 32767);
    input::SetVirtualPadAxis(hook, 1, -8000); // inside the dead zone
    input::SetVirtualPadAxis(hook, 3, 32767); // Rx keeps the default range 0..65535
    input::SetVirtualPadButton(hook, 0, true);
    input::SetVirtualPadButton(hook, 23, true);
    input::SetVirtualPadHat(hook, 0, SDL_HAT_RIGHT);
    EXPECT_TRUE(input::PadChanged(pad));
    ASSERT_EQ(input::ReadPad(pad, &s), 0);
    EXPECT_EQ(s.lX, 1000);
    EXPECT_EQ(s.lY, 0);
    EXPECT_EQ(s.lRx, 65535);
    EXPECT_EQ(s.rgbButtons[0], 0x80);
    EXPECT_EQ(s.rgbButtons[1], 0);
    EXPECT_EQ(s.rgbButtons[23], 0x80);
    EXPECT_EQ(s.rgdwPOV[0], 9000u);
    EXPECT_EQ(s.rgdwPOV[1], 0xFFFFFFFFu);

    // Unplugged: the change is signalled and reading fails.
    ASSERT_EQ(input::ReadPad(pad, &s), 0);
    EXPECT_FALSE(input::PadChanged(pad));
    input::DetachVirtualPads();
    EXPECT_TRUE(input::PadChanged(pad));
    EXPECT_EQ(input::ReadPad(pad, &s), -1);
    input::ClosePad(pad);
    input::Close();
}

// With input not open, each call gives its empty or failing value: no devices, no pad, and -1 for
// a read or a virtual axis.
TEST(Joypad, NothingOpensWithoutTheSubsystem) {
    EXPECT_EQ(input::PadDeviceCount(), 0);
    EXPECT_EQ(input::OpenPad(0), nullptr);
    input::PadState s{};
    EXPECT_EQ(input::ReadPad(nullptr, &s), -1);
    EXPECT_EQ(input::SetVirtualPadAxis(0, 0, 1), -1);
}

} // namespace
