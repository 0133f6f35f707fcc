// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// Memory the form frees goes back to the system. A form with a value of
// megabytes allocates and frees blocks of that size (the file read, the
// document filled for the preview); the C library of Linux, once such a
// block is freed, raises the size from which it maps blocks of their own,
// and serves the next ones from its heap, which keeps pages freed in its
// middle: some 50 MiB stayed after a 30 MiB value was opened. One file per
// platform implements this (freed_memory_unix.cpp, freed_memory_windows.cpp).
#pragma once

// Has blocks of 256 KiB and more mapped on their own, returned when freed;
// called once at the start, before the window is made.
void return_freed_memory_promptly();
