// Input devices over the input layer: start and end, the keyboard and joypad refresh, the key table,
// pad bits, stick values, activation and the vibration timers.
#include "library/core/input.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "library/core/log.h"
#include "library/core/message.h"
#include "library/core/text.h"
#include "library/core/window.h"
#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"
#include "platform/window/window.h"

namespace {

// The single state behind every function here. object is 0 when not started, 1 with devices opened
// through the input layer, and -1 in fallback mode.
InputState g_input{};

// The high bit 0x80 of a table entry marks a pressed key.
bool KeyDown(uint8_t dik) { return (g_input.keyStateTable[dik] & 0x80) != 0; }

std::string ToShiftJis(const char* utf8) {
    std::string out;
    sys::Utf8ToShiftJis(utf8, &out);
    return out;
}

// Pad index from a selector (bits 0..11 the pad number from 1; 0x1000 adds the keyboard), and
// whether the selector reads nothing at all.
bool SelectorRefused(int selector, int* index, bool* keyboard) {
    *keyboard = (selector & 0x1000) != 0;
    *index = (selector & ~0x1000) - 1;
    // Selector 1 gives index 0, and 0x1001 gives index 0 plus the keyboard. 0x1000 gives index -1
    // with the keyboard only. Selector 0 is not refused but reads nothing. With no pads counted,
    // any index of 0 or more passes here, and ReadsPad then rejects it.
    const bool outOfRange = *index < -1 || (g_input.joypadCount != 0 && *index >= g_input.joypadCount);
    return outOfRange && !*keyboard;
}

bool ReadsPad(int index) { return index >= 0 && index < g_input.joypadCount; }

// Starts the input system when nothing has started it and the window is not closing.
int EnsureInputSystem() {
    // Any read starts input lazily. Once a close is requested it stays off and the readers return
    // zeros.
    if (g_input.object == 0 && !GetCloseRequestedFlag()) return InitInputSystem();
    return 0;
}

void ClearJoypad(JoypadRecord* pad) {
    std::memset(pad, 0, sizeof *pad);
    // Power 10000 is the default restored wherever a pad record is cleared or its vibration
    // stopped.
    pad->vibrationPower = 10000;
}

} // namespace

InputState& GetInputState() { return g_input; }

int InitInputSystem() {
    // Returns at once when already started, in either mode.
    if (g_input.object != 0) return 0;
    // noDirectInput survives the memset, so a fallback chosen once is kept across a restart.
    const int noDirectInput = g_input.noDirectInput;
    std::memset(&g_input, 0, sizeof g_input);
    for (JoypadRecord& pad : g_input.joypads) ClearJoypad(&pad);
    g_input.noDirectInput = noDirectInput;

    if (!g_input.noDirectInput) {
        LogWrite(SJ("DirectInput関係初期化処理\n"));
        LogIndentIn();
        LogWrite(SJ("DirectInput7 の取得中... "));
        if (input::Open() == 0) {
            LogWrite(SJ("成功\n"));
            LogIndentIn();
            LogWrite(SJ("引き続き初期化処理... "));
            LogWrite(SJ("初期化成功\n"));
            LogIndentOut();
            g_input.object = 1;
        } else {
            // The keyboard works without the joystick system, but pads need it: take the fallback.
            input::Close();
            LogWrite(SJ("取得に失敗。\n"));
            LogWrite(FormatText(SJ("エラーコード 0x%x\n"), 0x80004005u).c_str());
            LogWrite(SJ("DirectInput8 の取得を試みます..."));
            LogWrite(SJ("取得に失敗。\n"));
            LogWrite(SJ("DirectInput を使用しません。\n"));
            LogIndentOut();
            g_input.noDirectInput = 1;
        }
    }
    if (g_input.object == 1) {
        // The window is raised and messages pumped before the pads are enumerated.
        window::Raise();
        ProcessMessageUnlocked();
        InitJoypads();
        // Nothing to create for the mouse: its position comes through the window.
        LogWrite(SJ("マウスデバイスの初期化... "));
        LogWrite(SJ("初期化成功\n"));
        LogWrite(SJ("キーボードデバイスの初期化... "));
        g_input.keyboardDevice = 1;
        LogWrite(SJ("初期化成功\n"));
        // One millisecond before now, so the first keyboard update is not skipped as already done.
        g_input.keyboardUpdateTime = sys::MilliTime() - 1;
        LogIndentOut();
        LogWrite(SJ("DirectInput 関連の初期化は正常に終了しました\n"));
        return 0;
    }
    // Fallback mode: no pads can be read; every pad number reads a cleared state.
    LogIndentIn();
    LogWrite(FormatText(SJ("パッドの数は %d 個です\n"), 0).c_str());
    LogIndentOut();
    // In fallback mode joypadCount is set to kMaxJoypads, so every pad number is accepted and
    // reads a cleared state: zero bits and zero stick values.
    g_input.object = -1;
    LogWrite(SJ("入力関連の初期化をしました\n"));
    g_input.joypadCount = kMaxJoypads;
    g_input.keyboardUpdateTime = sys::MilliTime() - 1;
    return 0;
}

int TerminateInputSystem() {
    // Fallback mode opened nothing, so ending it only resets the mode.
    if (g_input.object == -1) {
        LogWrite(SJ("入力関連の終了処理... 完了\n"));
        g_input.object = 0;
        return 0;
    }
    if (g_input.object == 0) return 0;
    LogWrite(SJ("DirectInput 関連の終了処理... 完了\n"));
    ReleaseJoypads();
    g_input.keyboardDevice = 0;
    input::Close();
    g_input.object = 0;
    return 0;
}

int InitJoypads() {
    if (g_input.object != 1) return -1;
    ReleaseJoypads();
    LogWrite(SJ("ジョイパッドの初期化... \n"));
    g_input.joypadCount = 0;
    const int devices = input::PadDeviceCount();
    // SetupJoypadDevice fills the slot at joypadCount and advances the count only on success, so
    // failed devices leave no gaps.
    for (int i = 0; i < devices && g_input.joypadCount < kMaxJoypads; ++i) SetupJoypadDevice(i);
    LogWrite(SJ("ジョイパッドの初期化は正常に終了しました\n"));
    return 0;
}

int SetupJoypadDevice(int deviceIndex) {
    // The slot is picked before the device opens; a failure leaves the count where it was.
    JoypadRecord& rec = g_input.joypads[g_input.joypadCount];
    LogWrite(SJ("入力装置を見つけました\n"));
    input::Pad* pad = input::OpenPad(deviceIndex);
    if (!pad) {
        LogWrite(SJ("入力装置の取得に失敗しました\n"));
        return 1;
    }
    ClearJoypad(&rec);
    std::snprintf(rec.instanceName, sizeof rec.instanceName, "%s", ToShiftJis(input::PadInstanceName(pad)).c_str());
    std::snprintf(rec.productName, sizeof rec.productName, "%s", ToShiftJis(input::PadProductName(pad)).c_str());
    LogIndentIn();
    LogWrite(FormatText(SJ("デバイスの登録名:%s\n"), rec.instanceName).c_str());
    LogWrite(FormatText(SJ("デバイスの製品登録名:%s\n"), rec.productName).c_str());
    LogIndentOut();
    // X and Y are required; Z and Rz are set where the pad has them.
    if (input::SetAxisRange(pad, input::kAxisX, -1000, 1000) != 0) {
        input::ClosePad(pad);
        LogWrite(SJ("ジョイパッドデバイスのＸ軸関係の設定に失敗しました\n"));
        return 1;
    }
    if (input::SetAxisRange(pad, input::kAxisY, -1000, 1000) != 0) {
        input::ClosePad(pad);
        LogWrite(SJ("ジョイパッドデバイスのＹ軸関係の設定に失敗しました\n"));
        return 1;
    }
    input::SetAxisRange(pad, input::kAxisZ, -1000, 1000);
    input::SetAxisRange(pad, input::kAxisRz, -1000, 1000);
    if (input::SetAxisDeadZone(pad, input::kAxisX, 2500) != 0) {
        input::ClosePad(pad);
        LogWrite(SJ("ジョイパッドデバイスのＸ軸の無効ゾーンの設定に失敗しました\n"));
        return 1;
    }
    if (input::SetAxisDeadZone(pad, input::kAxisY, 2500) != 0) {
        input::ClosePad(pad);
        LogWrite(SJ("ジョイパッドデバイスのＹ軸の無効ゾーンの設定に失敗しました\n"));
        return 1;
    }
    input::SetAxisDeadZone(pad, input::kAxisZ, 2500);
    input::SetAxisDeadZone(pad, input::kAxisRz, 2500);
    // Every added pad is marked as having both effects, which ApplyPadVibration requires before it
    // rumbles.
    rec.sineEffect = 1;
    rec.constantForceEffect = 1;
    rec.vibrationOn = 0;
    rec.vibrationPower = 10000;
    rec.device = pad;
    std::memset(&rec.state, 0, sizeof rec.state);
    rec.updateTime = sys::MilliTime() - 1;
    ++g_input.joypadCount;
    LogWrite(SJ("ジョイパッドの追加は正常に終了しました\n"));
    // Returns 1 while slots remain and 0 when the table is full; failures also return 1.
    // InitJoypads checks the count itself.
    return g_input.joypadCount < kMaxJoypads ? 1 : 0;
}

int ReleaseJoypads() {
    if (g_input.object != 1) return -1;
    for (int i = 0; i < kMaxJoypads; ++i) {
        JoypadRecord& rec = g_input.joypads[i];
        if (rec.device) {
            // Any rumble still playing is stopped before the device is closed.
            if (rec.constantForcePlaying || rec.sinePlaying) input::RumblePad(rec.device, 0, 0, 0);
            input::ClosePad(rec.device);
        }
        ClearJoypad(&rec);
    }
    g_input.joypadCount = 0;
    return 0;
}

int UpdateKeyboardState() {
    const uint32_t now = sys::MilliTime();
    if (g_input.object == 1 && g_input.keyboardDevice) {
        // Reads at most once per millisecond, unless the input layer reports a keyboard change.
        if (g_input.keyboardUpdateTime == now && !input::KeyboardChanged()) return 0;
        // A nonzero result from the message pump skips the read and keeps the previous table.
        if (ProcessMessageUnlocked() != 0) return 0;
        input::ReadKeyboard(g_input.keyStateTable, IsMainThread());
        g_input.keyboardUpdateTime = now;
        return 1;
    }
    if (g_input.object == -1) {
        // In fallback the timestamp is set before pumping, so even a failed pump blocks a second
        // read within the same millisecond.
        if (g_input.keyboardUpdateTime == now) return 0;
        g_input.keyboardUpdateTime = now;
        if (ProcessMessageUnlocked() != 0) return 0;
        input::ReadKeyboard(g_input.keyStateTable, IsMainThread());
        return 1;
    }
    return 0;
}

int UpdateJoypadState(int index) {
    if (index < 0 || index >= kMaxJoypads) return -1;
    JoypadRecord& rec = g_input.joypads[index];
    const uint32_t now = sys::MilliTime();
    if (g_input.object == 1) {
        if (!rec.device) return 0;
        // Each pad has the same once-per-millisecond limit as the keyboard.
        if (rec.updateTime == now && !input::PadChanged(rec.device)) return 0;
        rec.updateTime = now;
        input::PadState state;
        if (input::ReadPad(rec.device, &state) != 0) {
            // On a failed read, messages are pumped twice and the read is tried once more.
            if (ProcessMessageUnlocked() != 0) return -1;
            if (ProcessMessageUnlocked() != 0) return -1;
            if (input::ReadPad(rec.device, &state) != 0) {
                // The pad is gone: its last state must not hold a direction or button down forever.
                std::memset(&rec.state, 0, sizeof rec.state);
                return 0;
            }
        }
        rec.state = state;
        return 0;
    }
    // Fallback mode: once per millisecond; a pad that cannot be read reads as cleared.
    if (rec.updateTime == now) return 0;
    rec.updateTime = now;
    std::memset(&rec.state, 0, sizeof rec.state);
    return 0;
}

int GetAllKeyStatesUnlocked(uint8_t* keys) {
    if (!keys) return -1;
    WaitWhileInactive();
    if (EnsureInputSystem() == -1) {
        std::memset(keys, 0, 256);
        return -1;
    }
    UpdateKeyboardState();
    // keys must hold 256 bytes; each entry becomes 1 if pressed and 0 if not.
    for (int i = 0; i < 256; ++i) keys[i] = (g_input.keyStateTable[i] & 0x80) ? 1 : 0;
    return 0;
}

int GetPadInputBitsUnlocked(int selector) {
    WaitWhileInactive();
    if (EnsureInputSystem() == -1) return 0;
    int index;
    bool keyboard;
    if (SelectorRefused(selector, &index, &keyboard)) return 0;
    // Bit 0x1 is down, 0x2 left, 0x4 right and 0x8 up. Button b sets 0x10 << b, so button 2 sets
    // 0x40 and button 23 sets 0x8000000.
    uint32_t bits = 0;
    if (ReadsPad(index)) {
        UpdateJoypadState(index);
        const input::PadState& s = g_input.joypads[index].state;
        // Any nonzero axis value past the dead zone sets a direction; positive Y counts as down.
        if (s.lX < 0) bits |= 0x2;
        if (s.lX > 0) bits |= 0x4;
        if (s.lY < 0) bits |= 0x8;
        if (s.lY > 0) bits |= 0x1;
        for (int b = 0; b < 24; ++b)
            if (s.rgbButtons[b] & 0x80) bits |= 0x10u << b;
    }
    // Keyboard bits are ORed onto the pad's bits. Selector 0x1001 with pad 1 pushed left and Z
    // held gives 0x2 | 0x10 = 0x12.
    if (keyboard) {
        UpdateKeyboardState();
        struct KeyBit {
            uint32_t bit;
            uint8_t a, b;
        };
        // Direction bits accept either of two keys; the rest take one key.
        static const KeyBit kKeys[] = {
            {0x1, input::kDikNumpad2, input::kDikDown},  {0x2, input::kDikNumpad4, input::kDikLeft},
            {0x4, input::kDikNumpad6, input::kDikRight}, {0x8, input::kDikNumpad8, input::kDikUp},
            {0x10, input::kDikZ, 0},      {0x20, input::kDikX, 0},     {0x40, input::kDikC, 0},
            {0x80, input::kDikA, 0},      {0x100, input::kDikS, 0},    {0x200, input::kDikD, 0},
            {0x400, input::kDikQ, 0},     {0x800, input::kDikW, 0},    {0x1000, input::kDikEscape, 0},
            {0x2000, input::kDikSpace, 0},
        };
        for (const KeyBit& k : kKeys)
            if (KeyDown(k.a) || (k.b != 0 && KeyDown(k.b))) bits |= k.bit;
    }
    return int(bits);
}

int GetPadAnalogInputUnlocked(int* x, int* y, int selector) {
    // x and y may be null. They are zeroed first, so a refused selector reads 0,0.
    if (x) *x = 0;
    if (y) *y = 0;
    WaitWhileInactive();
    if (EnsureInputSystem() == -1) return 0;
    int index;
    bool keyboard;
    if (SelectorRefused(selector, &index, &keyboard)) return 0;
    if (ReadsPad(index)) {
        UpdateJoypadState(index);
        if (x) *x = g_input.joypads[index].state.lX;
        if (y) *y = g_input.joypads[index].state.lY;
    }
    // Held keys override the pad's values. With both left and right held, the later write wins and
    // x is 1000; with both up and down held, y is -1000.
    if (keyboard) {
        UpdateKeyboardState();
        if (x) {
            if (KeyDown(input::kDikNumpad4) || KeyDown(input::kDikLeft)) *x = -1000;
            if (KeyDown(input::kDikNumpad6) || KeyDown(input::kDikRight)) *x = 1000;
        }
        if (y) {
            if (KeyDown(input::kDikNumpad2) || KeyDown(input::kDikDown)) *y = 1000;
            if (KeyDown(input::kDikNumpad8) || KeyDown(input::kDikUp)) *y = -1000;
        }
    }
    return 0;
}

// SDL keeps reading devices whatever the focus: nothing to give up or take back.
int ReacquireInputDevices() { return 0; }

int ApplyPadVibration() {
    if (g_input.object != 1) return 0;
    const bool active = GetWindowActiveFlag() != 0;
    for (int i = 0; i < g_input.joypadCount; ++i) {
        JoypadRecord& rec = g_input.joypads[i];
        if (!rec.device) continue;
        const uint32_t constant = active && rec.vibrationOn && rec.constantForceEffect;
        const uint32_t sine = active && rec.vibrationOn && rec.vibrationPower > 5000 && rec.sineEffect;
        // The rumble call is made only when the wanted effects differ from the stored ones, so
        // repeated passes do not restart a playing effect.
        if (constant == rec.constantForcePlaying && sine == rec.sinePlaying) continue;
        rec.constantForcePlaying = constant;
        rec.sinePlaying = sine;
        // Scales power from 0..10000 to 0..0xFFFF: 10000 gives 65535 and 5000 gives 32767. The
        // 64-bit product cannot overflow.
        const uint16_t strength = uint16_t(uint64_t(rec.vibrationPower) * 0xFFFF / 10000);
        if (constant || sine)
            input::RumblePad(rec.device, constant ? strength : 0, sine ? strength : 0, 0xFFFFFFFFu);
        else
            input::RumblePad(rec.device, 0, 0, 0);
    }
    return 0;
}

int UpdatePadVibrationTimers() {
    if (g_input.object != 1) return 0;
    const uint32_t now = sys::MilliTime();
    for (int i = 0; i < g_input.joypadCount; ++i) {
        JoypadRecord& rec = g_input.joypads[i];
        // A negative duration means no time limit.
        if (!rec.vibrationOn || rec.vibrationDuration < 0) continue;
        // The signed difference skips a clock that went backwards. With the last tick at 1000 and
        // now 1016, 16 ms are added.
        if (int32_t(now - rec.vibrationLastTick) >= 0) rec.vibrationElapsed += now - rec.vibrationLastTick;
        rec.vibrationLastTick = now;
        // Elapsed milliseconds are compared with the duration. StopPadVibration takes the selector
        // form, hence i + 1.
        if (rec.vibrationElapsed >= uint32_t(rec.vibrationDuration)) StopPadVibration(i + 1);
    }
    // Vibration is applied on every pass, including passes where no timer ran out.
    return ApplyPadVibration();
}

int StopPadVibration(int selector) {
    // The keyboard bit is stripped off; indices outside the table are ignored and return 0.
    const int index = (selector & ~0x1000) - 1;
    if (index < 0 || index >= kMaxJoypads) return 0;
    // Only the flags change here; the actual rumble stops the next time ApplyPadVibration runs.
    g_input.joypads[index].vibrationOn = 0;
    g_input.joypads[index].vibrationPower = 10000;
    return 0;
}
