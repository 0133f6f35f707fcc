// The desktop form's entry: one window and its event loop; the first
// argument, when it is no option, is a document or draft to open.
#include "instrument_GUI/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>

int main(int argc, char** argv) {
    // Qt gets the program name alone, so no command-line option reaches it.
    static char fallback_name[] = "tavimor";
    char* qt_argv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallback_name, nullptr};
    int qt_argc = 1;
    // Scale with the screen (150 %, 200 %) and use sharp pixmaps; Qt 5 reads
    // these only before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(qt_argc, qt_argv);
    // The window icon, from every size compiled in (assets/icons/tavimor.qrc).
    QIcon icon;
    for (const QFileInfo& png : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files))
        icon.addFile(png.filePath());
    QApplication::setWindowIcon(icon);
    TavimorMainW window;
    window.setWindowFlags(title_bar_flags);
    window.show();
    // `tavimor FILE`, as a file manager starts it; any other argument is ignored.
    if (argc > 1 && argv[1] != nullptr && argv[1][0] != '-' && argv[1][0] != '\0')
        window.open_path(QFile::decodeName(argv[1]));
    return app.exec();
}
