// SPDX-License-Identifier: MIT
// File > Open Recent: the last documents and drafts opened or saved, kept in
// the form's settings file (QSettings, in the user's configuration folder),
// newest first. Files gone from the disk are left out when the list is read.
#pragma once

#include <QString>
#include <QStringList>

// Most files the list keeps.
inline constexpr int recent_files_kept = 8;

// The files of the list that still exist, newest first.
QStringList recent_files();
// Puts `path` (made absolute) first in the list.
void note_recent_file(const QString& path);
// Empties the list.
void clear_recent_files();
// The settings file the list is kept in, for the user to see.
QString settings_file_path();
