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

class QFile;

// Why `path` cannot be opened as a document, judged without opening it: the
// system's reason ("No such file or directory"), or its kind when it is no
// regular file ("a named pipe, not a regular file"). Empty for a regular file
// (or a link to one).
QString regular_file_refusal(const QString& path);

// Opens `file` on `path` for reading when it is a regular file, without ever
// waiting on a pipe or a device, even one put in the file's place after the
// first look. Returns the reason as regular_file_refusal() gives it, or the
// system's reason for a failed open; empty when `file` is open.
QString open_regular_file(QFile& file, const QString& path);
