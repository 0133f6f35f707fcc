// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
#include "instrument_core/checks.h"

#include "instrument_core/text_rules.h"

namespace tavimor {

bool misses_mandatory(const mandatory_check& check, const InstrumentRecord& record, blank_rule rule) {
    const std::string& value = record.*check.value;
    return rule == blank_rule::as_form && check.stripped ? is_blank(value) : value.empty();
}

}  // namespace tavimor
