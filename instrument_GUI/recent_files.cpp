// SPDX-License-Identifier: MIT
#include "instrument_GUI/recent_files.h"

#include <QFileInfo>

#include "instrument_GUI/form_settings.h"

namespace {

// Keeps the recent list as one string list in the settings; noting a file reads, reorders and
// rewrites it whole.
constexpr const char* recent_key = "recent_files";

void store(const QStringList& files) { form_settings().setValue(QLatin1String(recent_key), files); }

} // namespace

QStringList recent_files() {
    QStringList existing;
    for (const QString& path : form_settings().value(QLatin1String(recent_key)).toStringList())
        if (QFileInfo(path).isFile() && existing.size() < recent_files_kept) existing << path;
    return existing;
}

void note_recent_file(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Already filtered, so storing it drops vanished files for good.
    QStringList files = recent_files();
    // Removed before the prepend, so a file noted again moves up instead of appearing twice.
    files.removeAll(absolute);
    files.prepend(absolute);
    // Eight kept files plus a new one make nine; the oldest falls off.
    store(files.mid(0, recent_files_kept));
}

void clear_recent_files() { store({}); }

QString settings_file_path() { return form_settings().fileName(); }
