// Public functions of the library core's lock and log.
#include "library/core/api.h"

#include "library/core/lock.h"
#include "library/core/log.h"
#include "platform/sys/clock.h"

int SetLogOutput(int flag) {
    return CallLocked(SetLogOutputUnlocked, flag);
}

uint32_t GetMilliTime(int) {
    return CallLocked(sys::MilliTime);
}

// --- Data archives ---

#include "library/core/archivefile.h"

int SetArchiveExtension(const char* extension) { return CallLocked(SetArchiveExtensionUnlocked, extension); }
int SetArchiveKeyString(const char* keyString) { return CallLocked(SetArchiveKeyStringUnlocked, keyString); }
