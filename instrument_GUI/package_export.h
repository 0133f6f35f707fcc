// SPDX-License-Identifier: MIT
// The documentations' PDF files in the form: choosing them from their fields,
// and File > Export import package, one zip of the document and its PDFs
// (the core's import_package.h) for the database's import.
#pragma once

#include <QString>

#include <cstddef>

#include "instrument_core/import_package.h"

class QWidget;
class form_state;

// The key that opens a documentation file field's chooser while the field
// has the keyboard.
inline constexpr int choose_file_key = Qt::Key_F4;

// Gives each documentation file field a trailing "Choose file..." action
// (the key above, shown in its tooltip) that runs choose_documentation_file.
void add_file_choosers(QWidget* window, form_state& model);

// Asks for a PDF file for documentation `index` (from 0): its name goes into
// the field, and the model keeps where it lies for the package. False when
// cancelled.
bool choose_documentation_file(QWidget* window, form_state& model, std::size_t index);

// A package problem as the user reads it, translated.
QString problem_for_user(const tavimor::package_problem& problem);

// Export import package: Generate's checks and questions first, then the
// files are found (one not found is asked for), the contents and their
// sizes shown, the path asked and the zip written; a box confirms the path.
void export_package(QWidget* window, form_state& model);
