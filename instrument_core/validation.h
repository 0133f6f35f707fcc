// SPDX-License-Identifier: MIT
// Headless validation of an InstrumentRecord and the sample run.
//
// verification_function runs abs_mandatory (the five values a document
// cannot do without) and then pair_abs_mandatory (eleven checks of values
// that only make sense together), both walking the tables of checks.h. The
// first failure is reported as a message for the user and the key of the
// field at fault. verification_function strips nothing: a value of blanks
// counts as given; verification_as_form applies the form's blank rule.
#pragma once

#include <string>
#include <string_view>

#include "instrument_core/outcome.h"
#include "instrument_core/record.h"

namespace tavimor {

// Outcome of one check: "Ok" with an empty key, or a message and the key of
// the field at fault.
struct check_result {
    std::string message;
    std::string key;

    bool ok() const { return message == "Ok"; }
};

// Outcome of verification_function: ok 1 with empty texts, or 0 with the
// message and key of the first failed check.
struct validation_result {
    int ok = 1;
    std::string message;
    std::string key;

    explicit operator bool() const { return ok != 0; }
};

// The five absolutely mandatory values, in this order.
check_result abs_mandatory(std::string_view name, std::string_view instrument_type,
                           std::string_view technique, std::string_view technique_name,
                           std::string_view lab_current_acronym);

// Two values that must be given together.
check_result pair_verification(std::string_view first_value, std::string_view first_display,
                               std::string_view first_key, std::string_view second_value,
                               std::string_view second_display, std::string_view second_key);

// A child value that needs its parent value.
check_result second_verification(std::string_view parent_value, std::string_view parent_display,
                                 std::string_view parent_key, std::string_view child_value,
                                 std::string_view child_display);

// The eleven paired checks over the previous laboratories, documentations,
// links and publications, in order; the first failure wins.
check_result pair_abs_mandatory(const InstrumentRecord& record);

// abs_mandatory, then pair_abs_mandatory.
validation_result verification_function(const InstrumentRecord& record);

// verification_function under the form's blank rule (checks.h): a name or
// current laboratory acronym of blanks alone counts as empty. What
// tavimor-cli validate and generate report.
validation_result verification_as_form(const InstrumentRecord& record);

// "<message> Focus on <key>": the line that reports a failed validation.
std::string report_line(const validation_result& result);

// The built-in sample record.
InstrumentRecord sample_record();

// "instrument_<technique>_<name>.xml" for the sample run; technique and name
// are stripped and have every "-" and blank turned into "_".
std::string sample_file_name(const InstrumentRecord& record);

// What a sample run did: its document written, or where it stopped and why:
// invalid when the sample record fails its checks (the error is the failed
// check's report line), the fill's status when no document came out
// (out_of_memory, internal_error), else the writer's status with its reason
// naming the folder or file.
struct sample_result : outcome {
    // The document's name in the folder: sample_file_name, shortened by
    // whole characters to the folder's name limit where it is longer.
    std::string file_name;
    bool shortened = false;
    // The document's file as messages name it (atomic_write.h's display_path).
    std::string shown_path;

    // True when the run stopped because the fill made no document.
    bool not_filled() const {
        return status == result_status::out_of_memory || status == result_status::internal_error;
    }
};

// The sample run into `folder`: validates the sample record, fills it and
// writes its document there as every document is written (atomic_write.h),
// replacing an older sample document. Prints nothing; tavimor-cli sample
// says what it returns.
sample_result demo_function(const std::string& folder);

// The sample run into the working directory: the run above, with the report
// line on standard output when the sample record fails its checks. Returns
// false, after saying why on standard error, only when the document could
// not be made or written.
bool demo_function();

}  // namespace tavimor
