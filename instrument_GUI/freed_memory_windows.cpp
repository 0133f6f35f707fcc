// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
#include "instrument_GUI/freed_memory.h"

// The Windows heap gives blocks this large their own pages and returns them when freed.
void return_freed_memory_promptly() {}
