// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// Regular files only, on POSIX systems: stat() before open(), then open()
// without blocking and fstat() on what was opened.
#include "instrument_GUI/regular_files.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kinds of file the form refuses, with the reason it gives.
struct refused_kind {
    mode_t type;
    const char* reason;
};

constexpr refused_kind refused_kinds[] = {
    {S_IFIFO, QT_TRANSLATE_NOOP("MainWindow", "a named pipe, not a regular file")},
    {S_IFCHR, QT_TRANSLATE_NOOP("MainWindow", "a device, not a regular file")},
    {S_IFBLK, QT_TRANSLATE_NOOP("MainWindow", "a device, not a regular file")},
    {S_IFDIR, QT_TRANSLATE_NOOP("MainWindow", "a folder, not a regular file")},
    {S_IFSOCK, QT_TRANSLATE_NOOP("MainWindow", "a socket, not a regular file")},
};

QString kind_refusal(mode_t mode) {
    if (S_ISREG(mode)) return {};
    for (const refused_kind& kind : refused_kinds)
        if ((mode & S_IFMT) == kind.type) return QCoreApplication::translate("MainWindow", kind.reason);
    return QCoreApplication::translate("MainWindow", "not a regular file");
}

// The outcome for a refusal: success when there is none.
form_outcome refused(QString refusal) {
    if (refusal.isEmpty()) return {};
    return form_failure(tavimor::result_status::failed, std::move(refusal));
}

} // namespace

form_outcome regular_file_refusal(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return refused(qt_error_string(errno));
    return refused(kind_refusal(status.st_mode));
}

form_outcome open_regular_file(QFile& file, const QString& path) {
    // open() blocks on a named pipe with no writer: the kind is known first.
    if (form_outcome refusal = regular_file_refusal(path); !refusal) return refusal;
    // A pipe or a terminal put in its place since is opened without waiting
    // (and never as the controlling terminal), then refused by what fstat() says.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refused(qt_error_string(errno));
    struct stat status {};
    QString refusal = ::fstat(fd, &status) != 0 ? qt_error_string(errno) : kind_refusal(status.st_mode);
    if (refusal.isEmpty() && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        refusal = file.errorString();
    if (!refusal.isEmpty()) ::close(fd);
    return refused(std::move(refusal));
}
