#include <QApplication>
#include "instrument_GUI/main_window.h"
int main(int, char** argv) {
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    TavimorMainW window;
    window.show();
    return app.exec();
}
