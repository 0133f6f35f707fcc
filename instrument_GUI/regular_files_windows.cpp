// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// Regular files only, on Windows: a folder, or a name such as NUL or a pipe
// that is no file on the disk, is refused before it is opened.
#include "instrument_GUI/regular_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

QString regular_file_refusal(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) return QCoreApplication::translate("MainWindow", "a folder, not a regular file");
    if (info.exists() && !info.isFile()) return QCoreApplication::translate("MainWindow", "not a regular file");
    return {};
}

QString open_regular_file(QFile& file, const QString& path) {
    if (QString refusal = regular_file_refusal(path); !refusal.isEmpty()) return refusal;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) ? QString() : file.errorString();
}
