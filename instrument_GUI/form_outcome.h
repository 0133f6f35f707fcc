// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
// The form's one shape of "it worked, or why not": the core's outcome with
// the text the user reads, translated where the form words it, as a QString.
//
// Opening, reading and saving files in the form each give a form_outcome, or
// a struct that is one with its payload beside it; callers ask
//   if (!saved) show_error(window, saved.description());
#pragma once

#include <QString>

#include <cstddef>
#include <utility>

#include "instrument_core/outcome.h"

struct form_outcome {
    tavimor::result_status status = tavimor::result_status::ok;
    // Where in the file the reading stopped (from 1); 0 when it has no place.
    std::size_t line = 0;
    std::size_t column = 0;
    // Why, for the user: "<path>: <reason>" where a file is named.
    QString error;

    explicit operator bool() const { return status == tavimor::result_status::ok; }

    // Ends the operation with this status and reason.
    void fail(tavimor::result_status why, QString text) {
        status = why;
        error = std::move(text);
    }

    // The reason, for the error box.
    QString description() const { return error; }
};

// A form_outcome that failed with this status and reason.
inline form_outcome form_failure(tavimor::result_status why, QString text) {
    form_outcome result;
    result.fail(why, std::move(text));
    return result;
}
