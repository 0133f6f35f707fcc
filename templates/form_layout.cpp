// SPDX-License-Identifier: MIT
// Compiles the form layout once so that every user of Ui_MainWindow shares it.
#include "ui_mw.h"
