// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
#include "instrument_GUI/freed_memory.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void return_freed_memory_promptly() {
#if defined(__GLIBC__)
    // A fixed threshold also stops the library from raising it.
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
}
