// Keyboard and joypads over SDL2: the scancode to DirectInput key-code table, the keyboard snapshot,
// raw joysticks with DirectInput's range and dead-zone rule, and the test hooks.
#include "platform/input/input.h"

#include <SDL2/SDL.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace input {

namespace {

// One row of the physical-position table: an SDL scancode and the DirectInput key code of the key
// at the same place.
struct ScancodeDik {
    SDL_Scancode scancode;
    uint8_t dik;
};

// By physical position: the DirectInput code of the key that sits where the SDL scancode's key sits.
constexpr ScancodeDik kScancodeDik[] = {
    {SDL_SCANCODE_A, kDikA}, {SDL_SCANCODE_B, kDikB}, {SDL_SCANCODE_C, kDikC}, {SDL_SCANCODE_D, kDikD},
    {SDL_SCANCODE_E, kDikE}, {SDL_SCANCODE_F, kDikF}, {SDL_SCANCODE_G, kDikG}, {SDL_SCANCODE_H, kDikH},
    {SDL_SCANCODE_I, kDikI}, {SDL_SCANCODE_J, kDikJ}, {SDL_SCANCODE_K, kDikK}, {SDL_SCANCODE_L, kDikL},
    {SDL_SCANCODE_M, kDikM}, {SDL_SCANCODE_N, kDikN}, {SDL_SCANCODE_O, kDikO}, {SDL_SCANCODE_P, kDikP},
    {SDL_SCANCODE_Q, kDikQ}, {SDL_SCANCODE_R, kDikR}, {SDL_SCANCODE_S, kDikS}, {SDL_SCANCODE_T, kDikT},
    {SDL_SCANCODE_U, kDikU}, {SDL_SCANCODE_V, kDikV}, {SDL_SCANCODE_W, kDikW}, {SDL_SCANCODE_X, kDikX},
    {SDL_SCANCODE_Y, kDikY}, {SDL_SCANCODE_Z, kDikZ},
    {SDL_SCANCODE_1, kDik1}, {SDL_SCANCODE_2, kDik2}, {SDL_SCANCODE_3, kDik3}, {SDL_SCANCODE_4, kDik4},
    {SDL_SCANCODE_5, kDik5}, {SDL_SCANCODE_6, kDik6}, {SDL_SCANCODE_7, kDik7}, {SDL_SCANCODE_8, kDik8},
    {SDL_SCANCODE_9, kDik9}, {SDL_SCANCODE_0, kDik0},
    {SDL_SCANCODE_RETURN, kDikReturn}, {SDL_SCANCODE_ESCAPE, kDikEscape}, {SDL_SCANCODE_BACKSPACE, kDikBack},
    {SDL_SCANCODE_TAB, kDikTab}, {SDL_SCANCODE_SPACE, kDikSpace}, {SDL_SCANCODE_MINUS, kDikMinus},
    {SDL_SCANCODE_EQUALS, kDikEquals}, {SDL_SCANCODE_LEFTBRACKET, kDikLBracket},
    {SDL_SCANCODE_RIGHTBRACKET, kDikRBracket}, {SDL_SCANCODE_BACKSLASH, kDikBackslash},
    {SDL_SCANCODE_NONUSHASH, kDikBackslash}, {SDL_SCANCODE_SEMICOLON, kDikSemicolon},
    {SDL_SCANCODE_APOSTROPHE, kDikApostrophe}, {SDL_SCANCODE_GRAVE, kDikGrave}, {SDL_SCANCODE_COMMA, kDikComma},
    {SDL_SCANCODE_PERIOD, kDikPeriod}, {SDL_SCANCODE_SLASH, kDikSlash}, {SDL_SCANCODE_CAPSLOCK, kDikCapital},
    {SDL_SCANCODE_F1, kDikF1}, {SDL_SCANCODE_F2, kDikF2}, {SDL_SCANCODE_F3, kDikF3}, {SDL_SCANCODE_F4, kDikF4},
    {SDL_SCANCODE_F5, kDikF5}, {SDL_SCANCODE_F6, kDikF6}, {SDL_SCANCODE_F7, kDikF7}, {SDL_SCANCODE_F8, kDikF8},
    {SDL_SCANCODE_F9, kDikF9}, {SDL_SCANCODE_F10, kDikF10}, {SDL_SCANCODE_F11, kDikF11},
    {SDL_SCANCODE_F12, kDikF12}, {SDL_SCANCODE_F13, kDikF13}, {SDL_SCANCODE_F14, kDikF14},
    {SDL_SCANCODE_F15, kDikF15},
    {SDL_SCANCODE_PRINTSCREEN, kDikSysRq}, {SDL_SCANCODE_SYSREQ, kDikSysRq}, {SDL_SCANCODE_SCROLLLOCK, kDikScroll},
    {SDL_SCANCODE_PAUSE, kDikPause}, {SDL_SCANCODE_INSERT, kDikInsert}, {SDL_SCANCODE_HOME, kDikHome},
    {SDL_SCANCODE_PAGEUP, kDikPrior}, {SDL_SCANCODE_DELETE, kDikDelete}, {SDL_SCANCODE_END, kDikEnd},
    {SDL_SCANCODE_PAGEDOWN, kDikNext}, {SDL_SCANCODE_RIGHT, kDikRight}, {SDL_SCANCODE_LEFT, kDikLeft},
    {SDL_SCANCODE_DOWN, kDikDown}, {SDL_SCANCODE_UP, kDikUp},
    {SDL_SCANCODE_NUMLOCKCLEAR, kDikNumLock}, {SDL_SCANCODE_KP_DIVIDE, kDikDivide},
    {SDL_SCANCODE_KP_MULTIPLY, kDikMultiply}, {SDL_SCANCODE_KP_MINUS, kDikSubtract},
    {SDL_SCANCODE_KP_PLUS, kDikAdd}, {SDL_SCANCODE_KP_ENTER, kDikNumpadEnter},
    {SDL_SCANCODE_KP_1, kDikNumpad1}, {SDL_SCANCODE_KP_2, kDikNumpad2}, {SDL_SCANCODE_KP_3, kDikNumpad3},
    {SDL_SCANCODE_KP_4, kDikNumpad4}, {SDL_SCANCODE_KP_5, kDikNumpad5}, {SDL_SCANCODE_KP_6, kDikNumpad6},
    {SDL_SCANCODE_KP_7, kDikNumpad7}, {SDL_SCANCODE_KP_8, kDikNumpad8}, {SDL_SCANCODE_KP_9, kDikNumpad9},
    {SDL_SCANCODE_KP_0, kDikNumpad0}, {SDL_SCANCODE_KP_PERIOD, kDikDecimal},
    {SDL_SCANCODE_KP_EQUALS, kDikNumpadEquals}, {SDL_SCANCODE_KP_COMMA, kDikNumpadComma},
    {SDL_SCANCODE_NONUSBACKSLASH, kDikOem102}, {SDL_SCANCODE_APPLICATION, kDikApps},
    {SDL_SCANCODE_POWER, kDikPower}, {SDL_SCANCODE_SLEEP, kDikSleep}, {SDL_SCANCODE_STOP, kDikStop},
    {SDL_SCANCODE_MUTE, kDikMute}, {SDL_SCANCODE_VOLUMEUP, kDikVolumeUp}, {SDL_SCANCODE_VOLUMEDOWN, kDikVolumeDown},
    // Japanese keyboards.
    {SDL_SCANCODE_INTERNATIONAL1, kDikAbntC1}, {SDL_SCANCODE_INTERNATIONAL2, kDikKana},
    {SDL_SCANCODE_INTERNATIONAL3, kDikYen}, {SDL_SCANCODE_INTERNATIONAL4, kDikConvert},
    {SDL_SCANCODE_INTERNATIONAL5, kDikNoConvert}, {SDL_SCANCODE_LANG3, kDikKana}, {SDL_SCANCODE_LANG4, kDikKana},
    {SDL_SCANCODE_LANG5, kDikKanji},
    {SDL_SCANCODE_LCTRL, kDikLControl}, {SDL_SCANCODE_LSHIFT, kDikLShift}, {SDL_SCANCODE_LALT, kDikLMenu},
    {SDL_SCANCODE_LGUI, kDikLWin}, {SDL_SCANCODE_RCTRL, kDikRControl}, {SDL_SCANCODE_RSHIFT, kDikRShift},
    {SDL_SCANCODE_RALT, kDikRMenu}, {SDL_SCANCODE_RGUI, kDikRWin},
    // Media and browser keys.
    {SDL_SCANCODE_AUDIONEXT, kDikNextTrack}, {SDL_SCANCODE_AUDIOPREV, kDikPrevTrack},
    {SDL_SCANCODE_AUDIOSTOP, kDikMediaStop}, {SDL_SCANCODE_AUDIOPLAY, kDikPlayPause},
    {SDL_SCANCODE_AUDIOMUTE, kDikMute}, {SDL_SCANCODE_MEDIASELECT, kDikMediaSelect}, {SDL_SCANCODE_MAIL, kDikMail},
    {SDL_SCANCODE_CALCULATOR, kDikCalculator}, {SDL_SCANCODE_COMPUTER, kDikMyComputer},
    {SDL_SCANCODE_AC_SEARCH, kDikWebSearch}, {SDL_SCANCODE_AC_HOME, kDikWebHome}, {SDL_SCANCODE_WWW, kDikWebHome},
    {SDL_SCANCODE_AC_BACK, kDikWebBack}, {SDL_SCANCODE_AC_FORWARD, kDikWebForward},
    {SDL_SCANCODE_AC_STOP, kDikWebStop}, {SDL_SCANCODE_AC_REFRESH, kDikWebRefresh},
    {SDL_SCANCODE_AC_BOOKMARKS, kDikWebFavorites},
};

// Flattens the row list into an array indexed by scancode. Scancodes with no row stay 0, which
// every reader takes as "no key". Several scancodes may share one code, as backslash and the
// non-US hash key do.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> BuildScancodeTable() {
    std::array<uint8_t, SDL_NUM_SCANCODES> t{};
    for (const ScancodeDik& row : kScancodeDik) t[row.scancode] = row.dik;
    return t;
}
// Built at compile time; DikFromScancode, ReadKeyboard and ApplyLetterLayout all index it
// directly, so any scancode passed in must be below SDL_NUM_SCANCODES.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kDikOfScancode = BuildScancodeTable();

// Eight matches the eight fields AxisField can name (X, Y, Z, Rx, Ry, Rz and two sliders). The
// button and hat caps bound what ReadPad copies; a device's extra axes, buttons or hats are
// ignored.
constexpr int kMaxAxes = 8;
constexpr int kMaxButtons = 32;
constexpr int kMaxHats = 4;

} // namespace

// One opened joystick. The per-axis arrays are indexed by SDL axis number and start at range
// 0..65535 with no dead zone (set in OpenPad). changed starts true so the first PadChanged reports
// a change, and it is atomic because the event watch sets it from the pumping thread.
struct Pad {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
    // Fixed buffers; OpenPad fills them with snprintf, so a longer name is cut short but stays
    // terminated.
    char instanceName[260] = {};
    char productName[260] = {};
    int32_t minimum[kMaxAxes];
    int32_t maximum[kMaxAxes];
    int32_t deadZone[kMaxAxes];
    std::atomic<bool> changed{true};
};

namespace {

bool g_open = false;
// True only when Open's joystick init succeeded; Open can leave g_open set with this false, and
// then the pad functions report no devices.
bool g_joysticks = false;
std::mutex g_mutex; // guards the fields below, which the event watch reads on the pumping thread
// Key state indexed by DirectInput code, 0x80 for down. The system snapshot and the injected keys
// are kept apart so that a fresh system read never wipes an injected key; ReadKeyboard ORs them.
uint8_t g_snapshot[256] = {};
uint8_t g_injected[256] = {};
// Starts true so the first KeyboardChanged reports a change before any event arrives.
std::atomic<bool> g_keyboardChanged{true};
std::vector<Pad*> g_pads;

// A virtual pad made by the test hooks. The instance id is kept because DetachVirtualPads needs
// the device's current index, which shifts as devices come and go.
struct VirtualHook {
    SDL_Joystick* joystick;
    SDL_JoystickID id;
};
// A hook number is an index into this vector; it stays valid until DetachVirtualPads clears it.
std::vector<VirtualHook> g_virtual;
// The virtual pads take their own joystick-subsystem init and quit pair, so they work without Open
// and are torn down independently of Close.
bool g_virtualSubsystem = false;

// Under the lock because the watch calls this while Open, OpenPad, ClosePad or Close may be
// changing g_pads. An id with no opened Pad is ignored.
void MarkPadChanged(SDL_JoystickID id) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (Pad* p : g_pads)
        if (p->id == id) p->changed.store(true);
}

// Runs on whichever thread pumps SDL events. It only raises flags; the state itself is read later
// by ReadKeyboard and ReadPad. Device removal marks the pad so the next ReadPad sees it detached
// and returns -1.
int SDLCALL EventWatch(void*, SDL_Event* e) {
    switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        g_keyboardChanged.store(true);
        break;
    case SDL_JOYAXISMOTION:
        MarkPadChanged(e->jaxis.which);
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        MarkPadChanged(e->jbutton.which);
        break;
    case SDL_JOYHATMOTION:
        MarkPadChanged(e->jhat.which);
        break;
    case SDL_JOYDEVICEREMOVED:
        MarkPadChanged(e->jdevice.which);
        break;
    default:
        break;
    }
    return 1;
}

// Axis numbers 0..7 map to PadState fields in DirectInput order; any other number lands on the
// second slider, but ReadPad only passes numbers below kMaxAxes.
int32_t* AxisField(PadState* s, int axis) {
    switch (axis) {
    case kAxisX: return &s->lX;
    case kAxisY: return &s->lY;
    case kAxisZ: return &s->lZ;
    case kAxisRx: return &s->lRx;
    case kAxisRy: return &s->lRy;
    case kAxisRz: return &s->lRz;
    case kAxisSlider0: return &s->rglSlider[0];
    default: return &s->rglSlider[1];
    }
}

// SDL hat bits to hundredths of a degree clockwise from up: SDL_HAT_RIGHTDOWN gives 13500, that is
// 135 degrees. Centred, or any bit mix not listed, gives 0xFFFFFFFF, DirectInput's centred value.
uint32_t PovOfHat(uint8_t hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
    }
}

// Bounds-checks a hook number. The pointer aims into g_virtual, so callers use it at once and
// never keep it across AttachVirtualPad.
VirtualHook* Hook(int hook) {
    if (hook < 0 || hook >= int(g_virtual.size())) return nullptr;
    return &g_virtual[hook];
}

} // namespace

// Scancode 0 and out-of-range values give 0, the same as a scancode with no DirectInput key.
uint8_t DikFromScancode(int sdlScancode) {
    if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
    return kDikOfScancode[sdlScancode];
}

// Idempotent while open. A failed joystick init returns -1 but leaves the keyboard side open and
// usable.
int Open() {
    if (g_open) return 0;
    g_open = true;
    g_keyboardChanged.store(true);
    SDL_AddEventWatch(EventWatch, nullptr);
    // SDL drops pad input while none of its windows has the keyboard focus; the library holds the
    // game while its window is inactive anyway, and a window without focus (a headless one, or a
    // desktop without a window manager) must still read its pads.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    g_joysticks = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    return g_joysticks ? 0 : -1;
}

// Pads are swapped out under the lock so the event watch never walks a pad being closed. The
// snapshot is cleared, but injected keys survive; ClearInjectedKeys handles those.
void Close() {
    if (!g_open) return;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        std::vector<Pad*> pads;
        pads.swap(g_pads);
        for (Pad* p : pads) {
            SDL_JoystickClose(p->joystick);
            delete p;
        }
        std::memset(g_snapshot, 0, sizeof g_snapshot);
    }
    SDL_DelEventWatch(EventWatch, nullptr);
    if (g_joysticks) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    g_joysticks = false;
    g_open = false;
}

bool IsOpen() { return g_open; }

// With fromSystem and video up (SDL keeps keyboard state only with video), the snapshot is rebuilt
// from SDL. Otherwise the last snapshot is reused, so injected keys alone can change the result.
// The output is snapshot OR injected, and the changed flag is cleared.
void ReadKeyboard(uint8_t table[256], bool fromSystem) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (fromSystem && SDL_WasInit(SDL_INIT_VIDEO)) {
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        // Cleared first so that keys released since the last read drop out.
        std::memset(g_snapshot, 0, sizeof g_snapshot);
        for (int sc = 1; sc < count && sc < SDL_NUM_SCANCODES; ++sc) {
            const uint8_t dik = kDikOfScancode[sc];
            if (dik != 0 && keys[sc]) g_snapshot[dik] = 0x80;
        }
        // The letter entries are then redone from the current layout's keycodes: on a layout where
        // the key at the Q position types 'a', kDikA reads down and kDikQ up, unless another held
        // key types q.
        ApplyLetterLayout(keys, count, [](int sc) { return int32_t(SDL_GetKeyFromScancode(SDL_Scancode(sc))); },
                          g_snapshot);
    }
    for (int i = 0; i < 256; ++i) table[i] = g_snapshot[i] | g_injected[i];
    g_keyboardChanged.store(false);
}

// keyOf is a plain function pointer, so tests can supply a layout without SDL video. Only the 26
// letter entries of table are written; every other entry is left as it was. SDL letter keycodes
// run 'a'..'z', so key - SDLK_a is the letter index.
void ApplyLetterLayout(const uint8_t* keys, int count, int32_t (*keyOf)(int scancode), uint8_t table[256]) {
    bool letterDown[26] = {};
    for (int sc = 1; sc < count && sc < SDL_NUM_SCANCODES; ++sc) {
        if (!keys[sc]) continue;
        const int32_t key = keyOf(sc);
        if (key >= SDLK_a && key <= SDLK_z) letterDown[key - SDLK_a] = true;
    }
    // SDL's letter scancodes are consecutive, so SDL_SCANCODE_A + letter walks A..Z.
    for (int letter = 0; letter < 26; ++letter)
        table[kDikOfScancode[SDL_SCANCODE_A + letter]] = letterDown[letter] ? 0x80 : 0;
}

// True after any key event, injection or clear since the last ReadKeyboard.
bool KeyboardChanged() { return g_keyboardChanged.load(); }

void InjectKey(uint8_t dik, bool down) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_injected[dik] = down ? 0x80 : 0;
    g_keyboardChanged.store(true);
}

void ClearInjectedKeys() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::memset(g_injected, 0, sizeof g_injected);
    g_keyboardChanged.store(true);
}

// 0 when the joystick subsystem is not up; a negative SDL error count is folded to 0 as well.
int PadDeviceCount() {
    if (!g_joysticks) return 0;
    const int n = SDL_NumJoysticks();
    return n < 0 ? 0 : n;
}

// deviceIndex is SDL's current enumeration index; the instance id kept in the Pad is what events
// carry. The product name adds vendor and product as four hex digits each, e.g. "Name
// (0001:0002)". The pad is registered under the lock so the watch can mark it at once.
Pad* OpenPad(int deviceIndex) {
    if (!g_joysticks || deviceIndex < 0 || deviceIndex >= PadDeviceCount()) return nullptr;
    SDL_Joystick* j = SDL_JoystickOpen(deviceIndex);
    if (!j) return nullptr;
    Pad* p = new Pad;
    p->joystick = j;
    p->id = SDL_JoystickInstanceID(j);
    const char* name = SDL_JoystickName(j);
    std::snprintf(p->instanceName, sizeof p->instanceName, "%s", name ? name : "");
    std::snprintf(p->productName, sizeof p->productName, "%s (%04x:%04x)", name ? name : "",
                  unsigned(SDL_JoystickGetVendor(j)), unsigned(SDL_JoystickGetProduct(j)));
    for (int k = 0; k < kMaxAxes; ++k) {
        p->minimum[k] = 0;
        p->maximum[k] = 65535;
        p->deadZone[k] = 0;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pads.push_back(p);
    return p;
}

// The pad leaves g_pads under the lock before it is closed and deleted, so the watch never touches
// a freed pad.
void ClosePad(Pad* pad) {
    if (!pad) return;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (size_t i = 0; i < g_pads.size(); ++i) {
            if (g_pads[i] == pad) {
                g_pads.erase(g_pads.begin() + long(i));
                break;
            }
        }
    }
    SDL_JoystickClose(pad->joystick);
    delete pad;
}

const char* PadInstanceName(const Pad* pad) { return pad ? pad->instanceName : ""; }
const char* PadProductName(const Pad* pad) { return pad ? pad->productName : ""; }
int PadAxisCount(const Pad* pad) { return pad ? SDL_JoystickNumAxes(pad->joystick) : 0; }
int PadButtonCount(const Pad* pad) { return pad ? SDL_JoystickNumButtons(pad->joystick) : 0; }

// The axis must exist on the device and be below kMaxAxes, and minimum must be strictly below
// maximum. The new range takes effect on the next ReadPad.
int SetAxisRange(Pad* pad, int axis, int32_t minimum, int32_t maximum) {
    if (!pad || axis < 0 || axis >= kMaxAxes || axis >= PadAxisCount(pad) || minimum >= maximum) return -1;
    pad->minimum[axis] = minimum;
    pad->maximum[axis] = maximum;
    return 0;
}

// The dead zone is in hundredths of a percent of full deflection: 10000 covers the whole travel.
int SetAxisDeadZone(Pad* pad, int axis, int32_t deadZone) {
    if (!pad || axis < 0 || axis >= kMaxAxes || axis >= PadAxisCount(pad) || deadZone < 0 || deadZone > 10000)
        return -1;
    pad->deadZone[axis] = deadZone;
    return 0;
}

// Worked example: raw 16384, range 0..65535, dead zone 1000. centre = 32767, over = 163840000 -
// 32767000 = 131073000, travel = 9000 * 32767 = 294903000, half = 32768, offset = 14564, result
// 47331. The 64-bit arithmetic keeps half * over from overflowing.
int32_t ScaleAxis(int raw, int32_t minimum, int32_t maximum, int32_t deadZone) {
    // Clamping -32768 to -32767 makes both full deflections symmetric: with no dead zone, raw
    // -32767 gives exactly minimum and raw 32767 exactly maximum.
    if (raw < -32767) raw = -32767;
    if (raw > 32767) raw = 32767;
    if (deadZone < 0) deadZone = 0;
    if (deadZone > 10000) deadZone = 10000;
    const int64_t centre = int64_t(minimum) + (int64_t(maximum) - minimum) / 2;
    const int64_t a = raw < 0 ? -int64_t(raw) : int64_t(raw);
    const int64_t over = a * 10000 - int64_t(deadZone) * 32767;
    // A full dead zone pins the axis at centre and also keeps travel from being zero in the
    // division below.
    if (over <= 0 || deadZone == 10000) return int32_t(centre);
    const int64_t travel = int64_t(10000 - deadZone) * 32767;
    const int64_t half = raw > 0 ? int64_t(maximum) - centre : centre - minimum;
    const int64_t offset = half * over / travel;
    return int32_t(raw > 0 ? centre + offset : centre - offset);
}

// The changed flag is cleared before reading, so an event that arrives during the read raises it
// again instead of being lost. Axes and buttons beyond the device's count stay 0 from PadState{},
// missing hats read centred, and *state is written only on success.
int ReadPad(Pad* pad, PadState* state) {
    if (!pad || !state) return -1;
    SDL_JoystickUpdate();
    pad->changed.store(false);
    if (!SDL_JoystickGetAttached(pad->joystick)) return -1;
    PadState s{};
    const int axes = SDL_JoystickNumAxes(pad->joystick);
    for (int k = 0; k < kMaxAxes && k < axes; ++k)
        *AxisField(&s, k) =
            ScaleAxis(SDL_JoystickGetAxis(pad->joystick, k), pad->minimum[k], pad->maximum[k], pad->deadZone[k]);
    const int hats = SDL_JoystickNumHats(pad->joystick);
    for (int h = 0; h < kMaxHats; ++h)
        s.rgdwPOV[h] = h < hats ? PovOfHat(SDL_JoystickGetHat(pad->joystick, h)) : 0xFFFFFFFFu;
    const int buttons = SDL_JoystickNumButtons(pad->joystick);
    for (int b = 0; b < kMaxButtons && b < buttons; ++b)
        s.rgbButtons[b] = SDL_JoystickGetButton(pad->joystick, b) ? 0x80 : 0;
    *state = s;
    return 0;
}

bool PadChanged(Pad* pad) { return pad && pad->changed.load(); }

// Any SDL failure, including a device with no rumble, gives -1.
int RumblePad(Pad* pad, uint16_t low, uint16_t high, uint32_t durationMs) {
    if (!pad) return -1;
    return SDL_JoystickRumble(pad->joystick, low, high, durationMs) == 0 ? 0 : -1;
}

// Returns a hook number, not an SDL device index or instance id. The device is opened at once; if
// that fails it is detached again so no unowned virtual device is left. It then enumerates like a
// real pad, so OpenPad can open it too.
int AttachVirtualPad(int axes, int buttons, int hats) {
    if (!g_virtualSubsystem) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
        g_virtualSubsystem = true;
    }
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, hats);
    if (index < 0) return -1;
    SDL_Joystick* j = SDL_JoystickOpen(index);
    if (!j) {
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    g_virtual.push_back({j, SDL_JoystickInstanceID(j)});
    return int(g_virtual.size()) - 1;
}

int SetVirtualPadAxis(int hook, int axis, int16_t value) {
    VirtualHook* h = Hook(hook);
    if (!h || SDL_JoystickSetVirtualAxis(h->joystick, axis, value) != 0) return -1;
    // Marks any Pad opened on this instance as changed without waiting for SDL to pump the
    // matching event.
    MarkPadChanged(h->id);
    return 0;
}

int SetVirtualPadButton(int hook, int button, bool down) {
    VirtualHook* h = Hook(hook);
    if (!h || SDL_JoystickSetVirtualButton(h->joystick, button, down ? 1 : 0) != 0) return -1;
    MarkPadChanged(h->id);
    return 0;
}

int SetVirtualPadHat(int hook, int hat, uint8_t sdlHatValue) {
    VirtualHook* h = Hook(hook);
    if (!h || SDL_JoystickSetVirtualHat(h->joystick, hat, sdlHatValue) != 0) return -1;
    MarkPadChanged(h->id);
    return 0;
}

// Each device's current index is looked up by instance id, because indices shift as devices come
// and go. Afterwards every hook number is invalid and numbering restarts from 0.
void DetachVirtualPads() {
    for (const VirtualHook& h : g_virtual) {
        for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == h.id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
        SDL_JoystickClose(h.joystick);
    }
    g_virtual.clear();
    if (g_virtualSubsystem) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    g_virtualSubsystem = false;
}

} // namespace input
