// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// File names as the system holds them: bytes. Qt 5 turns a name into a
// QString through the locale's codec (UTF-8 on any current Linux, even under
// the C locale) and back the same way, so a name whose bytes are no UTF-8
// (`\xff.json`, written under a Latin-1 locale or copied from an old disk)
// comes back with U+FFFD in place of its bytes and names no file; Qt's own
// folder listings leave it out. keep_file_name_bytes() puts in place of that
// codec a UTF-8 that keeps each byte of an ill-formed sequence as the lone
// surrogate U+DC80 + (byte - 0x80), and writes such a surrogate back as its
// byte. Every name then survives QString and back: the command line,
// QFile, QDir, the file dialog's listing, drops (local_file_of()) and the
// settings' list of recent files.
#pragma once

#include <QString>

class QTextCodec;
class QUrl;

// Makes the byte-keeping UTF-8 the locale's codec when that codec is UTF-8;
// under any other codec every byte already has its character. Call once,
// after the application object exists.
void keep_file_name_bytes();

// The byte-keeping UTF-8 codec itself, owned by Qt.
QTextCodec* byte_keeping_utf8();

// The local file `url` names, its bytes as the URL carries them: `%FF` is
// the byte 0xFF, which QUrl::toLocalFile() would read as UTF-8 and replace
// with U+FFFD. Empty when `url` names no local file.
QString local_file_of(const QUrl& url);
