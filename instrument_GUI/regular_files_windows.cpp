// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// Regular files only, on Windows: a folder, or a name such as NUL or a pipe
// that is no file on the disk, is refused before it is opened.
#include "instrument_GUI/regular_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

form_outcome regular_file_refusal(const QString& path) {
    using tavimor::result_status;
    const QFileInfo info(path);
    if (info.isDir())
        return form_failure(result_status::failed,
                            QCoreApplication::translate("MainWindow", "a folder, not a regular file"));
    if (info.exists() && !info.isFile())
        return form_failure(result_status::failed, QCoreApplication::translate("MainWindow", "not a regular file"));
    return {};
}

form_outcome open_regular_file(QFile& file, const QString& path) {
    if (form_outcome refusal = regular_file_refusal(path); !refusal) return refusal;
    file.setFileName(path);
    if (file.open(QIODevice::ReadOnly)) return {};
    return form_failure(tavimor::result_status::failed, file.errorString());
}
