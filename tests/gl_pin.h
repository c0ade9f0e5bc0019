// Keeps the GL libraries a test process has loaded from ever being unloaded. Mesa and EGL are
// unloaded when the last context or video subsystem closes; what they leak then belongs to no
// module, and the leak checker can no longer match it to its suppressions by library name.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>

inline void PinGlLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            static const char* const kNames[] = {"_dri.so", "libEGL", "libGL", "libglapi", "libgallium"};
            if (!info->dlpi_name) return 0;
            for (const char* name : kNames)
                if (std::strstr(info->dlpi_name, name)) {
                    dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
                    break;
                }
            return 0;
        },
        nullptr);
}
