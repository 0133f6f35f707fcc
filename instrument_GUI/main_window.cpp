#include "instrument_GUI/main_window.h"
#include "ui_mw.h"
TavimorMainW::TavimorMainW() : ui(std::make_unique<Ui_MainWindow>()) { ui->setupUi(this); }
TavimorMainW::~TavimorMainW() = default;
void TavimorMainW::technique_source_power_toggle() {}
void TavimorMainW::dialog_ok(const QString&) {}
void TavimorMainW::dialog_critical(const QString&) {}
void TavimorMainW::show_about() {}
