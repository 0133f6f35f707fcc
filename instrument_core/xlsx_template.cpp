// SPDX-License-Identifier: MIT
#include "instrument_core/xlsx_template.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string_view>
#include <system_error>

#include "instrument_core/byte_scan.h"
#include "instrument_core/field_texts.h"
#include "instrument_core/platform.h"
#include "instrument_core/role_colors.h"
#include "instrument_core/text_rules.h"

namespace tavimor {
namespace {

// Builds .xlsx workbooks from instrument records with libxlsxwriter and returns their bytes. Both
// public entry points pass pointers to their records to write_workbook, which checks the values
// first and then fills the sheets through a workbook_file, the owner of the library's handle and
// of a file in the temporary folder. The writers walk record_fields in one order, so a field's
// index is also its sheet column and its place in field_texts. They report trouble through
// workbook_file::fail, and close, called last, gives the first such error or the finished bytes.
constexpr const char* columns_sheet_name = "Columns";
constexpr const char* lists_sheet_name = "Lists";

// Column widths, in characters.
constexpr double narrowest_column = 10;
constexpr double widest_column = 60;

// Plain comparisons take any char value, while std::isxdigit is undefined for the negative ones
// that UTF-8 bytes give where char is signed.
bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A spreadsheet reads "_x0041_" in a cell's text as the character it
// encodes; the library writes control characters so but leaves such text
// as given, so its leading "_" is written as "_x005F_" to stay text.
std::string cell_text(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The pattern is seven characters long, so i + 6 must still be an index of the value. The
        // "_" appended after this test closes the escape: "_x0041_" becomes "_x005F_x0041_". The
        // scan moves on by one character, so a "_" that ends one pattern and starts the next is
        // tested too.
        if (value[i] == '_' && i + 6 < value.size() && value[i + 1] == 'x' && is_hex(value[i + 2]) &&
            is_hex(value[i + 3]) && is_hex(value[i + 4]) && is_hex(value[i + 5]) && value[i + 6] == '_')
            out += "_x005F";
        out += value[i];
    }
    return out;
}

// The library takes a colour as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
lxw_color_t color_of(rgb_color color) {
    return static_cast<lxw_color_t>((color.red << 16) | (color.green << 8) | color.blue);
}

// The atomic counter keeps names apart between calls in one process, also from several threads;
// the random number and the clock keep them apart between processes sharing the temporary folder.
std::string unique_suffix() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    return std::to_string(random()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The name of `folder` as the library's C file calls take it: UTF-8, or
// on Windows the system's code page, where a MinGW build of the library
// opens files (a user folder named "Müller" or "Ωmega" is common there); a
// name that code page cannot hold is taken by its short name. Empty when
// neither gives a name.
std::string folder_for_library(const std::filesystem::path& folder) {
#ifdef _WIN32
    std::wstring wide = folder.wstring();
    // Asked with no buffer, the call returns the size needed including the terminator; asked with
    // one, it returns the length without it. A second result not below the first therefore means
    // the name did not fit, and the long name is kept, as it is when there is no short name.
    const DWORD length = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (length > 0) {
        std::wstring short_name(length, L'\0');
        const DWORD written = GetShortPathNameW(wide.c_str(), short_name.data(), length);
        if (written > 0 && written < length) wide.assign(short_name.data(), written);
    }
    BOOL lost = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a character missing from the code page could turn into a
    // look-alike without `lost` being set, and the text would name another folder. The length is
    // passed explicitly, so no terminator is counted into `narrow`.
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), int(wide.size()), nullptr, 0,
                                          nullptr, &lost);
    if (bytes <= 0 || lost) return {};
    std::string narrow(std::size_t(bytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), int(wide.size()), narrow.data(), bytes, nullptr,
                        &lost);
    return lost ? std::string() : narrow;
#else
    return folder.u8string();
#endif
}

// A workbook that could not be made, and why.
xlsx_write_result not_written(std::string why, result_status status = result_status::failed) {
    xlsx_write_result result;
    result.fail(status, std::move(why));
    return result;
}

// The library writes a workbook into a file by name: it is made in the
// temporary folder, read back and removed.
class workbook_file {
public:
    // Each failure sets error_ and leaves workbook_ null, so error() has to be checked before
    // get() is used.
    workbook_file() {
        std::error_code error;
        folder_ = std::filesystem::temp_directory_path(error);
        if (error) {
            error_ = "no temporary folder: " + error.message();
            return;
        }
        const std::string name = "tavimor-" + unique_suffix() + ".xlsx";
        path_ = folder_ / name;
        folder_text_ = folder_for_library(folder_);
        if (folder_text_.empty()) {
            error_ = "the temporary folder " + folder_.u8string() + " has a name the workbook writer cannot open";
            return;
        }
        const std::string path_text = folder_text_ + char(std::filesystem::path::preferred_separator) + name;
        lxw_workbook_options options{};
        // The library's own temporary files go to the same folder. The pointer is into a member,
        // so the text lives as long as the workbook does.
        options.tmpdir = folder_text_.data();
        workbook_ = workbook_new_opt(path_text.c_str(), &options);
        if (workbook_ == nullptr) error_ = "the workbook could not be started";
    }
    ~workbook_file() {
        if (workbook_ != nullptr) {
            // Closing is what frees the library's workbook; its file goes.
            workbook_close(workbook_);
        }
        std::error_code ignored;
        // This comes after closing, because closing is what writes the file. It runs on every way
        // out, after a successful close() too, and a failed removal is ignored since a destructor
        // has nobody to tell.
        std::filesystem::remove(path_, ignored);
    }
    // A copy would close the same workbook and remove the same file a second time.
    workbook_file(const workbook_file&) = delete;
    workbook_file& operator=(const workbook_file&) = delete;

    lxw_workbook* get() const { return workbook_; }
    const std::string& error() const { return error_; }
    // Keeps the first error only, since later ones are often its consequences; writers may go on
    // calling after a failure.
    void fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
    }

    // Ends the writing: the handle is gone afterwards, so this is called once and nothing may be
    // added after it. With an error recorded it returns before closing, and the destructor then
    // frees the workbook.
    xlsx_write_result close() {
        if (!error_.empty()) return not_written(error_);
        const lxw_error closed = workbook_close(workbook_);
        // workbook_close frees the workbook even when it reports an error, so the pointer is
        // cleared before the result is looked at; otherwise the destructor would free it again.
        workbook_ = nullptr;
        if (closed != LXW_NO_ERROR) return not_written(std::string("the workbook could not be written: ") + lxw_strerror(closed));
        std::ifstream in(path_, std::ios::binary);
        xlsx_write_result result;
        result.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that does not open leaves the stream failed and gives no bytes, so this test
        // precedes the one for an empty file to name the right cause.
        if (!in.good() && !in.eof()) return not_written("the workbook written could not be read back");
        if (result.bytes.empty()) return not_written("the workbook written is empty");
        return result;
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::string folder_text_;
    lxw_workbook* workbook_ = nullptr;
    std::string error_;
};

// The cell formats of a records sheet: the header's and the columns' per
// colour role, and plain text for the other sheets.
struct sheet_formats {
    // Both arrays are indexed as color_roles is, by role_index. The formats belong to the workbook
    // and are freed with it, so this struct must not be used after close().
    lxw_format* header[std::size(color_roles)];
    lxw_format* column[std::size(color_roles)];
    lxw_format* text;
    lxw_format* bold_text;
};

std::size_t role_index(color_role role) {
    for (std::size_t i = 0; i < std::size(color_roles); ++i)
        if (color_roles[i].role == role) return i;
    // A role missing from color_roles takes the first role's formats, which keeps the index within
    // the arrays.
    return 0;
}

sheet_formats make_formats(lxw_workbook* workbook) {
    sheet_formats formats{};
    for (std::size_t i = 0; i < std::size(color_roles); ++i) {
        lxw_format* header = workbook_add_format(workbook);
        format_set_num_format(header, "@");
        format_set_bold(header);
        // The header is filled with the role's border colour and the cells below with its
        // background colour, so the two stand apart while showing the same role.
        format_set_bg_color(header, color_of(color_roles[i].border));
        format_set_border(header, LXW_BORDER_THIN);
        formats.header[i] = header;
        lxw_format* column = workbook_add_format(workbook);
        format_set_num_format(column, "@");
        format_set_bg_color(column, color_of(color_roles[i].background));
        format_set_border(column, LXW_BORDER_HAIR);
        format_set_border_color(column, color_of(color_roles[i].border));
        formats.column[i] = column;
    }
    formats.text = workbook_add_format(workbook);
    format_set_num_format(formats.text, "@");
    formats.bold_text = workbook_add_format(workbook);
    format_set_num_format(formats.bold_text, "@");
    format_set_bold(formats.bold_text);
    return formats;
}

// "label\nhelp": a header cell's comment.
std::string comment_of(const field_text& help, const record_field& field) {
    // The role's need stands in parentheses between the label and the line break.
    return std::string(help.label) + " (" + colors_of(field.role).need + ")\n" + help.help;
}

// The entries a list column offers: all but the placeholder and "Other...".
std::vector<std::string_view> offered_entries(const entry_list& list) {
    std::vector<std::string_view> entries;
    // Entry 0 is the placeholder. A negative other_index matches no i, so nothing more is left
    // out: with a count of 5, other_index 4 gives entries 1 to 3, and -1 gives entries 1 to 4.
    for (int i = 1; i < list.count; ++i)
        if (i != list.other_index) entries.emplace_back(list.entries[i]);
    return entries;
}

// Writes a value as a text cell; an empty value writes nothing, its column's
// format making the cell text when it is typed into.
lxw_error write_text(lxw_worksheet* sheet, std::size_t row, std::size_t column, std::string_view value,
                     lxw_format* format) {
    if (value.empty()) return LXW_NO_ERROR;
    // The escaped copy is a named local because the library is given a bare pointer to its
    // characters.
    const std::string text = cell_text(value);
    return worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), text.c_str(),
                                  format);
}

// The first sheet's header, column formats and widths, frozen header row;
// widths fit the key, the list's entries and the values of `rows`.
void write_records_header(workbook_file& file, lxw_worksheet* sheet, const sheet_formats& formats,
                          const std::vector<const InstrumentRecord*>& rows) {
    for (std::size_t column = 0; column < record_fields.size(); ++column) {
        const record_field& field = record_fields[column];
        const std::size_t role = role_index(field.role);
        // Widths count characters, not bytes: "Müller" is 6 characters in 7 bytes. The longest of
        // the key plus 2, an entry plus 3 and a value plus 1 wins, then is clamped: a key of 8
        // with a value of 72 characters gives 73, shown as 60.
        std::size_t width = byte_scan::utf8_characters(field.name) + 2;
        if (field.list != nullptr)
            for (std::string_view entry : offered_entries(*field.list)) width = std::max(width, byte_scan::utf8_characters(entry) + 3);
        for (const InstrumentRecord* record : rows) width = std::max(width, byte_scan::utf8_characters(record->*field.member) + 1);
        const double shown = std::clamp(static_cast<double>(width), narrowest_column, widest_column);
        // The format is set on the whole column, so cells left empty by write_text and rows typed
        // in later are text as well.
        if (worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), shown,
                                 formats.column[role]) != LXW_NO_ERROR)
            file.fail("the column formats could not be set");
        if (write_text(sheet, 0, column, field.name, formats.header[role]) != LXW_NO_ERROR)
            file.fail("the header could not be written");
        std::string comment = comment_of(field_texts[column], field);
        lxw_comment_options options{};
        options.width = 320;
        options.height = 110;
        if (worksheet_write_comment_opt(sheet, 0, static_cast<lxw_col_t>(column), comment.data(), &options) !=
            LXW_NO_ERROR)
            file.fail("the header's comments could not be written");
    }
    // Splits above row 1 and left of column 0: one row stays in view and no column does.
    worksheet_freeze_panes(sheet, 1, 0);
}

void write_rows(workbook_file& file, lxw_worksheet* sheet, const sheet_formats& formats,
                const std::vector<const InstrumentRecord*>& rows) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < record_fields.size(); ++column) {
            const record_field& field = record_fields[column];
            // Sheet row 0 is the header, so record 0 goes to row 1.
            const lxw_error written =
                write_text(sheet, row + 1, column, rows[row]->*field.member, formats.column[role_index(field.role)]);
            if (written != LXW_NO_ERROR) {
                // write_workbook has already checked the values as given, but cell_text can
                // lengthen them afterwards, so the library may still refuse one that passed. The
                // record is checked again to pick the message: its own problem if it has one, else
                // the cell's name with the library's reason.
                const outcome problem = xlsx_row_problem(*rows[row], row + 1);
                return file.fail(problem ? std::string("cell ") + cell_name(row + 1, column) + ": " +
                                               lxw_strerror(written)
                                         : problem.error);
            }
        }
    }
}

// "$A$2:$A$26": rows `first` to `last` (0-based) of column `column`.
std::string absolute_range(std::size_t column, std::size_t first, std::size_t last) {
    const std::string start = cell_name(first, column);
    const std::string end = cell_name(last, column);
    const auto absolute = [](const std::string& cell) {
        // Splits the reference where its digits begin, so "AB7" becomes "$AB$7". The dollar signs
        // matter because a spreadsheet shifts relative references for each row a check covers, and
        // lower rows would then lose the first entries of their list.
        const std::size_t digits = cell.find_first_of("0123456789");
        return "$" + cell.substr(0, digits) + "$" + cell.substr(digits);
    };
    return absolute(start) + ":" + absolute(end);
}

// The drop-downs of the list columns, their entries on the Lists sheet (one
// column per list, in the order of the record's columns), and the checks of
// the year columns.
void add_checks(workbook_file& file, lxw_worksheet* sheet, lxw_worksheet* lists, const sheet_formats& formats) {
    // A list's position here is its column on the Lists sheet. Lists are compared by address, so
    // fields sharing one entry_list share one column, headed by the first field's name.
    std::vector<const entry_list*> written;
    for (std::size_t column = 0; column < record_fields.size(); ++column) {
        const record_field& field = record_fields[column];
        lxw_data_validation check{};
        // `check` holds bare pointers into these strings, so they are declared outside the
        // branches to outlive the library call at the end of the loop body.
        std::string formula;
        std::string message;
        if (field.list != nullptr) {
            auto at = std::find(written.begin(), written.end(), field.list);
            // For a list not seen yet this is written.size(), the place push_back is about to
            // fill. It is computed before push_back, which may invalidate `at`.
            const std::size_t list_column = static_cast<std::size_t>(at - written.begin());
            const std::vector<std::string_view> entries = offered_entries(*field.list);
            if (at == written.end()) {
                written.push_back(field.list);
                write_text(lists, 0, list_column, field.name, formats.bold_text);
                for (std::size_t i = 0; i < entries.size(); ++i)
                    if (write_text(lists, i + 1, list_column, entries[i], formats.text) != LXW_NO_ERROR)
                        file.fail("the lists could not be written");
            }
            // Row 0 holds the heading, so the entries end at row entries.size(): 25 entries in the
            // first list give "=Lists!$A$2:$A$26". A range also avoids the 255 characters Excel
            // allows for entries written into the check itself.
            formula = std::string("=") + lists_sheet_name + "!" + absolute_range(list_column, 1, entries.size());
            check.validate = LXW_VALIDATION_TYPE_LIST_FORMULA;
            check.value_formula = formula.data();
            if (field.list->other_index >= 0) {
                // "Other...": any text is taken besides the entries offered.
                check.show_error = LXW_VALIDATION_OFF;
            } else {
                // show_error stays at its default here, so the spreadsheet refuses any other text.
                // Excel limits an error title to 32 characters and its message to 255, which a new
                // wording has to respect.
                check.error_title = const_cast<char*>("Not an entry of the list");
                check.error_message = const_cast<char*>("Choose one of the entries the list offers.");
            }
        } else if (is_year_value(field.member)) {
            // The reference is to the first record row and has no dollar signs, so the spreadsheet
            // moves it along with each row checked.
            const std::string cell = cell_name(1, column);
            // The cells are text, so "--" turns the value into a number for the comparisons.
            // Length and range alone would take "20e2", four characters worth 2000; SEARCH finds
            // the "e" in either case, ISERROR is then false and the entry is refused.
            formula = "=AND(LEN(" + cell + ")=4,ISNUMBER(--" + cell + "),--" + cell + ">=" + std::to_string(first_year) +
                      ",--" + cell + "<=" + std::to_string(last_year) + ",ISERROR(SEARCH(\".\"," + cell +
                      ")),ISERROR(SEARCH(\"e\"," + cell + ")))";
            check.validate = LXW_VALIDATION_TYPE_CUSTOM_FORMULA;
            check.value_formula = formula.data();
            check.error_title = const_cast<char*>("Not a year");
            message = "A year of four digits from " + std::to_string(first_year) + " to " + std::to_string(last_year) +
                      ", or nothing.";
            check.error_message = message.data();
        } else {
            continue;
        }
        check.ignore_blank = LXW_VALIDATION_ON;
        // Covers every row below the header to the end of the sheet, so records added later are
        // checked too.
        if (worksheet_data_validation_range(sheet, 1, static_cast<lxw_col_t>(column), LXW_ROW_MAX - 1,
                                            static_cast<lxw_col_t>(column), &check) != LXW_NO_ERROR)
            file.fail("the check of column " + std::string(field.name) + " could not be written");
    }
    worksheet_freeze_panes(lists, 1, 0);
}

// The Columns sheet: a row per column of the first sheet.
void write_explanations(workbook_file& file, lxw_worksheet* sheet, const sheet_formats& formats,
                        const InstrumentRecord& example) {
    constexpr const char* headings[] = {"Column", "Label", "Role", "Help", "Example", "List"};
    // One width per heading, in the same order; the `cells` array below follows that order as
    // well, so a new column changes all three.
    constexpr double widths[] = {24, 30, 13, 100, 40, 30};
    for (std::size_t i = 0; i < std::size(headings); ++i) {
        worksheet_set_column(sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), widths[i], formats.text);
        write_text(sheet, 0, i, headings[i], formats.bold_text);
    }
    for (std::size_t column = 0; column < record_fields.size(); ++column) {
        const record_field& field = record_fields[column];
        const std::size_t row = column + 1;
        std::string list;
        if (field.list != nullptr)
            list = field.list->other_index >= 0 ? "an entry of the list, or any text" : "an entry of the list";
        else if (is_year_value(field.member))
            list = "a year from " + std::to_string(first_year) + " to " + std::to_string(last_year);
        // The views refer to the example and to `list`, which is declared outside the conditions
        // so that it is still there when the cells are written.
        const std::string_view cells[] = {field.name,   field_texts[column].label, colors_of(field.role).need,
                                          field_texts[column].help, example.*field.member, list};
        for (std::size_t i = 0; i < std::size(cells); ++i)
            if (write_text(sheet, row, i, cells[i], i == 0 ? formats.bold_text : formats.text) != LXW_NO_ERROR)
                file.fail("the explanations could not be written");
    }
    worksheet_freeze_panes(sheet, 1, 0);
}

// A null `example` gives the records sheet alone; otherwise the two further sheets are made from
// it.
xlsx_write_result write_workbook(const std::vector<const InstrumentRecord*>& rows, const InstrumentRecord* example) {
    // All records are checked before any file is made, so a value no cell can hold stops the work
    // early.
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (outcome problem = xlsx_row_problem(*rows[row], row + 1); !problem) {
            xlsx_write_result result;
            // The whole outcome is moved, not just its text, so the caller also gets the status
            // and the line and column of the cell.
            static_cast<outcome&>(result) = std::move(problem);
            return result;
        }
    // The header takes one of the sheet's 1,048,576 rows, so 1,048,575 records fit and one more is
    // refused.
    if (rows.size() >= LXW_ROW_MAX)
        return not_written("more records than the " + std::to_string(LXW_ROW_MAX - 1) + " rows of a sheet",
                           result_status::too_large);
    workbook_file file;
    if (!file.error().empty()) return not_written(file.error());
    lxw_workbook* workbook = file.get();
    const sheet_formats formats = make_formats(workbook);
    // Sheets appear in the order they are added, so the records sheet has to come first to be the
    // workbook's first sheet.
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, records_sheet_name);
    if (sheet == nullptr) return not_written("the sheet could not be added");
    write_records_header(file, sheet, formats, rows);
    write_rows(file, sheet, formats, rows);
    if (example != nullptr) {
        lxw_worksheet* columns = workbook_add_worksheet(workbook, columns_sheet_name);
        lxw_worksheet* lists = workbook_add_worksheet(workbook, lists_sheet_name);
        // Returning without close() is fine here: the destructor of `file` frees the workbook and
        // removes what was written.
        if (columns == nullptr || lists == nullptr) return not_written("the sheets could not be added");
        add_checks(file, sheet, lists, formats);
        write_explanations(file, columns, formats, *example);
        // A hidden sheet can still be referred to, so the drop-downs keep their entries.
        worksheet_hide(lists);
    }
    return file.close();
}

}  // namespace

std::string cell_name(std::size_t row, std::size_t column) {
    std::string letters;
    // Letters count from 1 with no zero digit, hence the n - 1 in both steps. Column 27 starts
    // with n = 28: 27 % 26 = 1 gives "B", then n = 27 / 26 = 1 gives "A", so the name begins "AB".
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row + 1);
}

// Stops at the first column with a problem; when every value passes, the untouched outcome is
// returned as success.
outcome xlsx_row_problem(const InstrumentRecord& record, std::size_t row) {
    outcome result;
    for (std::size_t column = 0; column < record_fields.size(); ++column) {
        const std::string& value = record.*(record_fields[column].member);
        const auto refuse = [&](const std::string& why) {
            result.fail(result_status::invalid,
                        "cell " + cell_name(row, column) + " (" + std::string(record_fields[column].name) + "): " + why);
            result.line = row + 1;
            result.column = column + 1;
            return result;
        };
        // Comes before the length check, so that UTF-16 units are counted only in valid UTF-8.
        if (!is_xml_safe(value)) return refuse("bytes that are not UTF-8 or a character XML forbids, which no cell holds");
        if (const std::size_t length = byte_scan::utf16_units(value); length > max_cell_characters)
            return refuse(std::to_string(length) + " characters, more than the " + std::to_string(max_cell_characters) +
                          " a spreadsheet cell holds; not cut");
    }
    return result;
}

// The one record serves twice: as the first data row and as the source of the Example column.
xlsx_write_result xlsx_template(const InstrumentRecord& example) { return write_workbook({&example}, &example); }

xlsx_write_result xlsx_inventory(const std::vector<InstrumentRecord>& records) {
    // Holds pointers into `records`, not copies; they stay valid because the workbook is finished
    // before this returns. No records at all gives a sheet with just its header.
    std::vector<const InstrumentRecord*> rows;
    rows.reserve(records.size());
    for (const InstrumentRecord& record : records) rows.push_back(&record);
    return write_workbook(rows, nullptr);
}

}  // namespace tavimor
