// SPDX-License-Identifier: MIT
// Generate and save: the checks, the questions and the document come from the
// form's model (form_state.h); this file talks to the user and writes.
#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "instrument_GUI/save_files.h"
#include "instrument_core/record.h"

class QWidget;
class form_state;
struct form_facts;

// Generate: stops at the first failed check (showing its field and message),
// asks each question (No shows its field and stops), then asks where to save
// the document the model holds and writes it. The form counts as saved then
// only when the document, read back, holds every value as the form has it;
// otherwise it stays modified and the status bar names the values written
// differently (an author or acronym its identifier transliterates).
void generate_and_save(QWidget* window, form_state& model);

// Generate's checks and questions, as Generate runs them: the first failed
// check shows its field and message, a question answered No shows its field.
// The facts they passed, or nullptr when one stopped.
std::shared_ptr<const form_facts> passed_generate_checks(QWidget* window, form_state& model);

// The document Generate writes for the facts, or nothing after an error box
// said why none could be made.
std::optional<std::string> generated_document(QWidget* window, const form_facts& facts);
