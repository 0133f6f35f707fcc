#include "instrument_GUI/main_window.h"
#include "ui_mw.h"
TavimorMainW::TavimorMainW() : ui(std::make_unique<Ui_MainWindow>()) { ui->setupUi(this); }
TavimorMainW::~TavimorMainW() = default;
