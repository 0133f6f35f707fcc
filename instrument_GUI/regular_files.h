// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// The form opens regular files only. A named pipe would hold it in open()
// until some program writes to it, a device such as /dev/zero would feed it
// without end, a folder or a socket holds no document; each is refused with
// its kind as the reason, judged before anything is opened. One file per
// platform implements this (regular_files_unix.cpp, regular_files_windows.cpp).
#pragma once

#include <QString>

#include "instrument_GUI/form_outcome.h"

class QFile;

// Whether `path` can be opened as a document, judged without opening it: a
// regular file (or a link to one) can; otherwise the error is the system's
// reason ("No such file or directory"), or the kind of file when it is no
// regular file ("a named pipe, not a regular file").
form_outcome regular_file_refusal(const QString& path);

// Opens `file` on `path` for reading when it is a regular file, without ever
// waiting on a pipe or a device, even one put in the file's place after the
// first look. Fails as regular_file_refusal() does, or with the system's
// reason for a failed open.
form_outcome open_regular_file(QFile& file, const QString& path);
