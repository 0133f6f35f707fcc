// SPDX-License-Identifier: MIT
#include "instrument_core/validation.h"

#include <algorithm>
#include <array>
#include <iostream>

#include "instrument_core/atomic_write.h"
#include "instrument_core/checks.h"
#include "instrument_core/file_names.h"
#include "instrument_core/filler.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"

namespace tavimor {
namespace {

// Checks an instrument record and runs the built-in sample through the whole path from record to
// written document. The mandatory values are tested first, then the paired ones, and the first
// failure ends the search with a message and the key of the field to blame. The tests first walk
// the tables without building any text; the functions that word a message run only once something
// has failed. The sample run chains validation, opening the folder, naming, filling, writing and
// syncing, and stops at the first step that fails.
constexpr std::string_view ok_message = "Ok";

// check_result::ok() compares the message with its own literal "Ok", so ok_message must keep
// exactly that text or passing checks would read as failures.
check_result ok_result() { return {std::string(ok_message), {}}; }

// The failure of a mandatory check: its label and phrase, and its key.
check_result failed_mandatory(const mandatory_check& check) {
    // The key is derived from the same member pointer the table row tests, so message and key
    // cannot name different fields.
    return {std::string(check.label) + mandatory_phrase, std::string(field_key(check.value))};
}

// First character upper-cased, every later one lower-cased. The display
// names are ASCII, so a locale-free ASCII mapping is exact for them.
std::string capitalised(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        // Only index 0 can be raised and only later ones lowered, so "link 2 URL" becomes "Link 2
        // url"; digits, blanks and non-ASCII bytes pass unchanged, and empty text stays empty.
        if (i == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (i > 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Strip, then every "-" and every blank to "_".
std::string sample_name_part(std::string_view value) {
    // Stripping comes first so that outer blanks do not turn into underscores: " FT-IR 70 " gives
    // "FT_IR_70". Inside the text only the plain space and "-" are replaced; a tab stays.
    std::string out = strip(value);
    for (char& c : out)
        if (c == '-' || c == ' ') c = '_';
    return out;
}

}  // namespace

// abs_mandatory takes its five values in the order of the table's rows.
static_assert(mandatory_checks[0].value == &InstrumentRecord::name &&
              mandatory_checks[1].value == &InstrumentRecord::instrument_type &&
              mandatory_checks[2].value == &InstrumentRecord::technique &&
              mandatory_checks[3].value == &InstrumentRecord::technique_name &&
              mandatory_checks[4].value == &InstrumentRecord::lab_current_acronym,
              "abs_mandatory's arguments follow mandatory_checks");

check_result abs_mandatory(std::string_view name, std::string_view instrument_type,
                           std::string_view technique, std::string_view technique_name,
                           std::string_view lab_current_acronym) {
    // The array is sized by the table, so values[i] and mandatory_checks[i] speak of the same
    // field as long as both keep one order. The views refer to the caller's texts and are used
    // only during this call.
    const std::array<std::string_view, mandatory_checks.size()> values{name, instrument_type, technique,
                                                                      technique_name, lab_current_acronym};
    // With both name and technique empty, only name (row 0) is reported. A text of blanks is not
    // empty and passes.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i].empty()) return failed_mandatory(mandatory_checks[i]);
    return ok_result();
}

namespace {

// What fails the two paired checks; their messages are made only then.
bool one_of_two_given(std::string_view first, std::string_view second) { return first.empty() != second.empty(); }
// One-sided, unlike the test above: a parent without its child is accepted.
bool child_without_parent(std::string_view parent, std::string_view child) { return parent.empty() && !child.empty(); }

}  // namespace

// Passes when both values are given or both are empty. The display names serve the message alone;
// the key returned belongs to the empty value.
check_result pair_verification(std::string_view first_value, std::string_view first_display,
                               std::string_view first_key, std::string_view second_value,
                               std::string_view second_display, std::string_view second_key) {
    if (!one_of_two_given(first_value, second_value)) return ok_result();
    // The empty one is named first and blamed.
    const bool first_missing = first_value.empty();
    // With the first value empty and the second "2000", missing is the first display name and
    // given the second; the other way round they swap.
    const std::string_view missing = first_missing ? first_display : second_display;
    const std::string_view given = first_missing ? second_display : first_display;
    return {capitalised(missing) + " is mandatory if " + std::string(given) +
                " if filled! Please, fill or empty both fields.",
            std::string(first_missing ? first_key : second_key)};
}

// Takes no key for the child because the parent is blamed whenever this fails, even though
// emptying the child would also settle it.
check_result second_verification(std::string_view parent_value, std::string_view parent_display,
                                 std::string_view parent_key, std::string_view child_value,
                                 std::string_view child_display) {
    if (!child_without_parent(parent_value, child_value)) return ok_result();
    // Copied into strings because each name is used twice and is joined to the message with +.
    const std::string parent(parent_display);
    const std::string child(child_display);
    return {capitalised(parent) + " is mandatory if " + child + " if filled! Please, fill " + parent +
                " or empty " + child + ".",
            std::string(parent_key)};
}

namespace {

// The first pair the record fails, as its check and its place there.
struct failed_pair_at {
    const pair_check* check = nullptr;  // null when the record passes every paired check
    // Counts from 0 within check->pairs, and means something only while check is not null.
    std::size_t index = 0;
};

// Walks check by check and, within one, pair by pair, so table order decides which of several
// failures is reported. The pointer returned refers to the table's own row, not to a copy.
failed_pair_at failed_pair(const InstrumentRecord& record) {
    for (const pair_check& check : pair_checks)
        for (std::size_t i = 0; i < check.count; ++i)
            if (blamed_value(check.rule, check.pairs[i], record) != nullptr) return {&check, i};
    return {};
}

// "<group> <n> <part>": the name a message gives one value of a pair.
std::string display_name(const pair_check& check, std::size_t index, std::string_view part) {
    // The index counts from 0 but users count from 1, so index 0 of a group "link" with part
    // "name" reads "link 1 name".
    return std::string(check.group) + " " + std::to_string(index + 1) + " " + std::string(part);
}

}  // namespace

// failed_pair finds the failure; the verification functions then test the same two values again to
// word it. Their conditions must therefore agree with blamed_value, or a failure found here would
// come back as "Ok".
check_result pair_abs_mandatory(const InstrumentRecord& record) {
    const failed_pair_at failed = failed_pair(record);
    if (failed.check == nullptr) return ok_result();
    // Safe to dereference only after the null test above.
    const pair_check& check = *failed.check;
    const value_pair& pair = check.pairs[failed.index];
    const std::string first_display = display_name(check, failed.index, check.first_part);
    const std::string second_display = display_name(check, failed.index, check.second_part);
    // In this rule the pair's first member is the parent and its second the child; swapping them
    // in a table row would turn the rule round.
    if (check.rule == pair_rule::child_needs_parent)
        return second_verification(record.*pair.first, first_display, field_key(pair.first), record.*pair.second,
                                   second_display);
    return pair_verification(record.*pair.first, first_display, field_key(pair.first), record.*pair.second,
                             second_display, field_key(pair.second));
}

validation_result verification_function(const InstrumentRecord& record) {
    // The usual record passes every check: no result is made for it.
    const auto missing = [&](const mandatory_check& check) {
        // as_given makes a value of blanks count as present, in line with the plain empty() test
        // of abs_mandatory, which words the failure below.
        return misses_mandatory(check, record, blank_rule::as_given);
    };
    if (std::none_of(mandatory_checks.begin(), mandatory_checks.end(), missing) && failed_pair(record).check == nullptr)
        return {};
    check_result result = abs_mandatory(record.name, record.instrument_type, record.technique,
                                        record.technique_name, record.lab_current_acronym);
    // Pairs are looked at only once the mandatory values pass, so an empty name outranks any pair
    // failure.
    if (result.ok()) result = pair_abs_mandatory(record);
    return {0, std::move(result.message), std::move(result.key)};
}

validation_result verification_as_form(const InstrumentRecord& record) {
    // A name of three blanks fails in this loop, though verification_function alone would accept
    // it. The remaining checks are left to that function, which repeats the mandatory ones under
    // its looser rule.
    for (const mandatory_check& check : mandatory_checks)
        if (misses_mandatory(check, record)) {
            check_result failed = failed_mandatory(check);
            return {0, std::move(failed.message), std::move(failed.key)};
        }
    return verification_function(record);
}

// Meant for a failed result: a passing one has empty texts and would give just " Focus on ".
std::string report_line(const validation_result& result) {
    return result.message + " Focus on " + result.key;
}

// The values must satisfy verification_function, or demo_function stops before it writes anything.
// Each comment, file, link or year set here therefore has its acronym or name beside it.
InstrumentRecord sample_record() {
    InstrumentRecord r;
    r.lab_current_acronym = "FULL";
    r.lab_current_comment = "2011-now";
    r.lab_previous_1_acronym = "VoID";
    r.lab_previous_1_comment = "2009-2011";
    r.instrument_type = "FTIR spectrometer";
    r.name = "full Brucker Vertex 70v";
    r.technique = "transmission";
    r.technique_name = "Brucker Vertex 70v NIR-MIR transmission";
    r.microscopy_imaging = "macroscopic";
    r.optical_accessory = "absolute specular reflectance";
    r.source = "Tungsten/Halogen lamp";
    r.source_wavelength = "Vis-NIR";
    r.source_power = "30 W/cm2";
    r.spectral_analyzer_1 = "CaF2 Beamsplitter";
    r.spectral_analyzer_2 = "KBr Beamsplitter";
    r.detector_1 = "InGaAs";
    r.detector_2 = "DTGS";
    r.documentation_name_1 = "1FT-Spectrometer Brucker Vertex 70v";
    r.documentation_file_1 = "Spectro-FTS-Brucker-Vertex70-characteristics.pdf";
    r.documentation_name_2 = "2FT-Spectrometer Brucker Vertex 70v";
    r.documentation_file_2 = "Spectro-FTS-Brucker-Vertex70-characteristics_2.pdf";
    r.link_name_1 = "3FT-Spectrometer Brucker Vertex 70v";
    r.link_url_1 = "https://korvel.example.org/doc/instrument-import";
    r.link_name_2 = "4FT-Spectrometer Brucker Vertex 70v";
    r.link_url_2 = "https://korvel.example.org/doc/instrument-template";
    r.pub_name_1 = "Full";
    r.pub_year_1 = "2000";
    r.pub_name_2 = "Void";
    r.pub_year_2 = "2000";
    r.comments = "comments instrument";
    return r;
}

// For the sample record this gives "instrument_transmission_full_Brucker_Vertex_70v" followed by
// document_suffix.
std::string sample_file_name(const InstrumentRecord& record) {
    return "instrument_" + sample_name_part(record.technique) + "_" + sample_name_part(record.name) +
           std::string(document_suffix);
}

sample_result demo_function(const std::string& folder_path) {
    sample_result result;
    const InstrumentRecord record = sample_record();
    if (const validation_result checked = verification_function(record); !checked) {
        result.fail(result_status::invalid, report_line(checked));
        return result;
    }
    // Opened before the fill, because the folder's name limit decides the file name and a folder
    // that fails makes the fill pointless.
    output_folder folder(folder_path);
    if (!folder.ok()) {
        result.fail(result_status::failed, folder.error());
        return result;
    }
    const std::string full_name = sample_file_name(record);
    // A view into full_name, which must outlive it. Cutting the suffix off lets the stem be
    // shortened while the suffix is handed over whole.
    const std::string_view stem = std::string_view(full_name).substr(0, full_name.size() - document_suffix.size());
    result.file_name = shortened_file_name(stem, folder.name_limit(), document_suffix);
    result.shortened = result.file_name.size() < full_name.size();
    // Set before the fill so that a caller can name the file even when no document came out, as
    // the overload below does.
    result.shown_path = folder.display_path(result.file_name);
    const fill_result filled = xml_parse_and_fill_checked(instrument_template, record);
    if (!filled) {
        result.fail(filled.status, filled.description());
        return result;
    }
    const write_result written = folder.write(result.file_name, filled.document, true);
    // The folder is synced only after a successful write; a failing sync fails the run although
    // the file has been written.
    if (!written) result.fail(written.status, written.error);
    else if (!folder.sync()) result.fail(result_status::failed, folder.error());
    return result;
}

bool demo_function() {
    const sample_result result = demo_function(".");
    if (result.status == result_status::ok) return true;
    // A sample that fails its checks still returns true and goes to standard output; false is kept
    // for a document that could not be made or written.
    if (result.status == result_status::invalid) {
        std::cout << result.error << '\n';
        return true;
    }
    // The fill knows nothing of the file, so its path is put in front; the folder's and writer's
    // errors are printed as they come.
    if (result.not_filled()) {
        std::cerr << result.shown_path << ": cannot generate: " << result.error << '\n';
        return false;
    }
    std::cerr << result.error << '\n';
    return false;
}

}  // namespace tavimor
