// Input devices: the keyboard as a table of DirectInput key codes, up to eight joypads, the pad
// bits and stick values the game reads, and the vibration state kept for the pads.
#pragma once

#include <cstdint>

#include "platform/input/input.h"

constexpr int kMaxJoypads = 8;

struct JoypadRecord {
    input::Pad* device;
    int constantForceEffect; // 1 when the pad can rumble (the effects stand for that)
    int sineEffect;
    input::PadState state;
    uint32_t zAndRFlag;
    uint32_t updateTime;
    uint32_t vibrationOn;
    uint32_t vibrationPower; // 0..10000
    int32_t vibrationDuration; // ms; negative: endless
    uint32_t vibrationElapsed;
    uint32_t vibrationLastTick;
    uint32_t constantForcePlaying;
    uint32_t sinePlaying;
    char instanceName[260];
    char productName[260];
};

struct InputState {
    int noDirectInput;   // the device layer could not start: the fallback paths are used
    int object;          // 0 none, 1 the device layer, -1 the fallback mode
    int keyboardDevice;  // 1 once the keyboard is set up
    uint32_t keyboardUpdateTime;
    uint8_t keyStateTable[256];
    int joypadCount;
    JoypadRecord joypads[kMaxJoypads];
};

InputState& GetInputState();

int InitInputSystem();
int TerminateInputSystem();
int InitJoypads();
int SetupJoypadDevice(int deviceIndex);
int ReleaseJoypads();
int UpdateKeyboardState();
int UpdateJoypadState(int index);

int GetAllKeyStatesUnlocked(uint8_t* keys);
int GetPadInputBitsUnlocked(int selector);
int GetPadAnalogInputUnlocked(int* x, int* y, int selector);

int ReacquireInputDevices();
int ApplyPadVibration();
int UpdatePadVibrationTimers();
int StopPadVibration(int selector);
