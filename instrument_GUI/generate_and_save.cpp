#include "instrument_GUI/main_window.h"
#include "ui_mw.h"
void TavimorMainW::fill_xml_function() {}
