// SPDX-License-Identifier: MIT
// What the template says belongs in each value's element: the comment the
// template writes after that element (the first one after it that is not
// the "multiple" mark), as the user's help on the value's field. Read from
// the stored template itself, by each value's element path in
// record_fields, so the help never drifts from the document written.
#pragma once

#include <string>

#include "instrument_core/record.h"

namespace tavimor {

// The template's comment on the element that holds `value`, trimmed of
// surrounding white space; empty when the template has none there.
const std::string& template_comment(record_value value);

}  // namespace tavimor
