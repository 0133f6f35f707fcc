// SPDX-License-Identifier: MIT
// Leaves the form's side panels shown or hidden in its settings, as a user
// does by closing the window with them so, for the start-up benchmark to
// start the form either way:
//   panel_layout shown|hidden
// Run with XDG_CONFIG_HOME naming the settings folder to prepare.
#include <QApplication>
#include <QDockWidget>

#include <cstring>

#include "instrument_GUI/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool shown = argc > 1 && std::strcmp(argv[1], "shown") == 0;
    TavimorMainW window;
    for (QDockWidget* dock : window.findChildren<QDockWidget*>()) dock->setVisible(shown);
    window.show();
    return window.close() ? 0 : 1;
}
