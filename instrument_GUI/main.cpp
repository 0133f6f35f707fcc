// SPDX-License-Identifier: MIT
// The desktop form's entry: one window and its event loop; the first
// argument, when it is no option, is a document or draft to open.
#include "instrument_GUI/file_names.h"
#include "instrument_GUI/freed_memory.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/information_options.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTimer>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace {

// The document or draft named by the first argument, or the empty text when
// the first argument is missing, empty or an option; on Linux its bytes are
// kept whatever they are (file_names.h).
QString file_argument(int argc, char** argv) {
#ifdef Q_OS_WIN
    // The runtime's argv holds the ANSI code page's rendering of each argument,
    // which loses every character outside it ("Прибор.xml" becomes "??????.xml"):
    // the wide command line holds the name as typed.
    (void)argv;
    QString first;
    int count = 0;
    if (LPWSTR* wide_args = CommandLineToArgvW(GetCommandLineW(), &count)) {
        if (argc > 1 && count > 1) first = QString::fromWCharArray(wide_args[1]);
        LocalFree(wide_args);
    }
    if (first.isEmpty() || first.startsWith(QLatin1Char('-'))) return {};
    return first;
#else
    if (argc < 2 || argv[1] == nullptr || argv[1][0] == '-' || argv[1][0] == '\0') return {};
    return QFile::decodeName(argv[1]);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = answer_information_option(argc, argv); status >= 0) return status;
    return_freed_memory_promptly();
    // Qt gets the program name alone, so no command-line option reaches it.
    static char fallback_name[] = "tavimor";
    char* qt_argv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallback_name, nullptr};
    int qt_argc = 1;
    // Scale with the screen (150 %, 200 %) and use sharp pixmaps; Qt 5 reads
    // these only before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // The form paints with Qt's raster engine only. Without this, Qt's X11
    // platform loads and sets up the system's OpenGL driver before the first
    // window shows, the largest part of the start-up time; a value the user
    // sets still wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(qt_argc, qt_argv);
    keep_file_name_bytes();
    TavimorMainW window;
    window.setWindowFlags(title_bar_flags);
    window.show();
    // The window icon, from every size compiled in (assets/icons/tavimor.qrc),
    // once the window is on its way: decoding the six images would delay it.
    QTimer::singleShot(0, [] {
        QIcon icon;
        for (const QFileInfo& png : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files))
            icon.addFile(png.filePath());
        QApplication::setWindowIcon(icon);
    });
    // Input a crashed form left unsaved is offered first; then `tavimor FILE`,
    // as a file manager starts it (any other argument is ignored), asking
    // before it replaces recovered input.
    const bool recovered = window.offer_recovery();
    if (const QString path = file_argument(argc, argv); !path.isEmpty()) {
        if (recovered) {
            window.open_path_asking(path);
        } else {
            window.open_path(path);
        }
    }
    return app.exec();
}
