// Public functions of the library core's lock and log.
#include "library/core/api.h"

#include "library/core/lock.h"
#include "library/core/keyinput.h"
#include "library/core/log.h"
#include "library/core/network.h"
#include "platform/sys/clock.h"

namespace {
// The library core's own periphery fills its entries of the start-up seam.
const bool g_seamRegistered = (RegisterKeyInputSeam(), RegisterNetWorkSeam(), true);
} // namespace

// Each public function here runs its Unlocked counterpart through CallLocked, passing the
// arguments on and returning that function's result.
int SetLogOutput(int flag) {
    return CallLocked(SetLogOutputUnlocked, flag);
}

// The argument is ignored; only the platform clock is read, under the lock.
uint32_t GetMilliTime(int) {
    return CallLocked(sys::MilliTime);
}

// --- Start-up, the window, the message pump, the clock and input ---

#include "library/core/clock.h"
#include "library/core/init.h"
#include "library/core/input.h"
#include "library/core/message.h"
#include "library/core/window.h"

int InitLibrary() { return CallLocked(InitLibraryUnlocked); }

// The lock is torn down only after the locked call has returned, since that call still runs under
// it. The result is kept so it can be returned afterwards.
int EndLibrary() {
    const int result = CallLocked(EndLibraryUnlocked);
    TearDownLibraryLock();
    return result;
}

// Called once per pass of the program's loop; the -1 it reports once the window has closed is what
// ends that loop.
int ProcessMessage() { return CallLocked(ProcessMessageUnlocked); }
int ChangeWindowMode(int flag) { return CallLocked(ChangeWindowModeUnlocked, flag); }
int SetWindowTitle(const char* title) { return CallLocked(SetWindowTitleUnlocked, title); }
int SetWindowIcon(int id) { return CallLocked(SetWindowIconUnlocked, id); }
int GetLocalDateTime(DateTimeRecord* out) { return CallLocked(GetLocalDateTimeUnlocked, out); }
int GetAllKeyStates(uint8_t* keys) { return CallLocked(GetAllKeyStatesUnlocked, keys); }
int GetPadInputBits(int padId) { return CallLocked(GetPadInputBitsUnlocked, padId); }
int GetPadAnalogInput(int* x, int* y, int padId) { return CallLocked(GetPadAnalogInputUnlocked, x, y, padId); }

// --- Data archives ---

#include "library/core/archivefile.h"

// Both archive settings are stored under the same lock as every other call, so they may be set
// before or after InitLibrary.
int SetArchiveExtension(const char* extension) { return CallLocked(SetArchiveExtensionUnlocked, extension); }
int SetArchiveKeyString(const char* keyString) { return CallLocked(SetArchiveKeyStringUnlocked, keyString); }
