// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
// A home folder of the test run's own, made before the application reads any
// path. Settings (recent files, panel layout, the file dialog's history),
// recovery drafts and caches go into it and are removed with it, so that runs
// side by side, of the same test or another, in this build or another, never
// see each other's. Qt's test mode keeps its files under the home folder
// whatever XDG says, which is why the home itself is replaced; the XDG
// folders are dropped so that they follow it.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class own_home {
public:
    // `test` names the folder, so that one left by a crashed run shows whose it is.
    explicit own_home(const char* test)
        : dir(QDir::tempPath() + QLatin1Char('/') + QLatin1String(test) + QLatin1String("-home-XXXXXX")) {
        if (!dir.isValid()) qFatal("no temporary home folder: %s", qPrintable(dir.errorString()));
        qputenv("HOME", QFile::encodeName(dir.path()));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) qunsetenv(name);
    }
    own_home(const own_home&) = delete;
    own_home& operator=(const own_home&) = delete;

private:
    QTemporaryDir dir;
};

// QTEST_MAIN, run in a home folder of its own.
#define TAVIMOR_GUI_TEST_MAIN(test_class) \
    int main(int argc, char* argv[]) {    \
        const own_home home(#test_class); \
        QTEST_MAIN_IMPL(test_class)       \
    }
