// Keyboard and joypads over SDL2, in the shape of the input devices the library was written for:
// the keyboard as a 256-byte table of DirectInput key codes, joypads read raw into an 80-byte
// joystick state with per-axis range and dead zone. Test hooks inject keys and virtual joypads.
#pragma once

#include <cstdint>

#include "platform/input/keycodes.h"

namespace input {

// The DirectInput key code of an SDL scancode, by physical key position; 0 for keys without one.
uint8_t DikFromScancode(int sdlScancode);

// Opens the joystick subsystem (the keyboard needs nothing). 0; -1 when SDL has no joysticks,
// after which the keyboard still works and no pad is found.
int Open();
void Close();
bool IsOpen();

// Keyboard ---------------------------------------------------------------------------------------

// Fills table[256] with 0x80 for each key down, by DirectInput code. With fromSystem (on the window's
// thread, after its events were pumped) the state comes from SDL and is kept as the latest snapshot;
// otherwise the latest snapshot is used. Injected keys are added in either case.
void ReadKeyboard(uint8_t table[256], bool fromSystem);
// Letters follow the keyboard layout, as the system's key state that the library was written for
// gives them (the other keys go by position): the code of the key that types a letter on a US
// layout is down exactly when a key that types that letter is down. keys[count] is SDL's state by
// scancode; keyOf gives the layout's key code (an SDL_Keycode) of a scancode.
void ApplyLetterLayout(const uint8_t* keys, int count, int32_t (*keyOf)(int scancode), uint8_t table[256]);
// True when a key went down or up (or an injected key changed) since the last ReadKeyboard.
bool KeyboardChanged();

// Test hooks: hold or release a key by DirectInput code; clear every injected key.
void InjectKey(uint8_t dik, bool down);
void ClearInjectedKeys();

// Joypads ----------------------------------------------------------------------------------------

// The joystick state, laid out as DirectInput's 80-byte joystick record.
struct PadState {
    int32_t lX, lY, lZ, lRx, lRy, lRz;
    int32_t rglSlider[2];
    uint32_t rgdwPOV[4]; // hundredths of a degree clockwise from up; 0xFFFFFFFF centred
    uint8_t rgbButtons[32]; // 0x80 while down
};
static_assert(sizeof(PadState) == 80);

enum PadAxis : int { kAxisX, kAxisY, kAxisZ, kAxisRx, kAxisRy, kAxisRz, kAxisSlider0, kAxisSlider1, kAxisCount };

struct Pad;

// Joysticks attached now, in SDL's device order (0 when the subsystem is not open).
int PadDeviceCount();
// Opens the device at the given index of that order; null when it cannot be opened.
Pad* OpenPad(int deviceIndex);
void ClosePad(Pad* pad);
const char* PadInstanceName(const Pad* pad);
const char* PadProductName(const Pad* pad);
int PadAxisCount(const Pad* pad);
int PadButtonCount(const Pad* pad);

// Range of an axis's reported values and its dead zone in 1/10000 of the half range, as the device
// properties of DirectInput set them. -1 when the pad has no such axis or the values are unusable.
// Until set, an axis reports 0..65535 without a dead zone.
int SetAxisRange(Pad* pad, int axis, int32_t minimum, int32_t maximum);
int SetAxisDeadZone(Pad* pad, int axis, int32_t deadZone);

// Reads the device into *state (axes scaled, buttons 0..31, hats as POV). 0, or -1 when the device
// is gone (the state is then left as it was).
int ReadPad(Pad* pad, PadState* state);
// True when the device reported a change (or a test set a virtual pad) since the last ReadPad.
bool PadChanged(Pad* pad);
// Rumble with the two motor strengths 0..0xFFFF for durationMs; 0, or -1 when the pad has none.
int RumblePad(Pad* pad, uint16_t low, uint16_t high, uint32_t durationMs);

// Scales a raw SDL axis value (-32768..32767) to [minimum, maximum] with a dead zone in 1/10000 of
// the half range around the centre: inside it the centre, outside it the remaining travel stretched
// to the full half range, truncated toward the centre.
int32_t ScaleAxis(int raw, int32_t minimum, int32_t maximum, int32_t deadZone);

// Test hooks: virtual joypads that SDL enumerates like real ones. AttachVirtualPad gives a hook
// index (not a device index) or -1; the values reach ReadPad through SDL as a device's would.
int AttachVirtualPad(int axes, int buttons, int hats);
int SetVirtualPadAxis(int hook, int axis, int16_t value);
int SetVirtualPadButton(int hook, int button, bool down);
int SetVirtualPadHat(int hook, int hat, uint8_t sdlHatValue);
void DetachVirtualPads();

} // namespace input
