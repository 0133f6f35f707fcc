// SPDX-License-Identifier: MIT
#include "instrument_core/xlsx_reader.h"

#include <libxml/xmlreader.h>
#include <unicode/utf8.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "instrument_core/record_columns.h"
#include "instrument_core/size_bound.h"
#include "instrument_core/shown_text.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/xlsx_template.h"

namespace tavimor {
namespace {

constexpr std::string_view zip_magic = "PK\x03\x04";
constexpr std::string_view empty_zip_magic = "PK\x05\x06";
constexpr std::string_view ole_magic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Spreadsheet parts nest a few elements deep; anything deeper is no sheet.
constexpr int max_depth = 32;
// The widest sheet a spreadsheet makes (column XFD).
constexpr std::size_t max_columns = 16384;
// A number with more digits is shown rounded.
constexpr std::size_t max_whole_digits = 15;

constexpr const char* office_document_type = "/officeDocument";
constexpr const char* shared_strings_type = "/sharedStrings";
constexpr const char* styles_type = "/styles";

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The reason a workbook is refused, thrown from deep in its reading.
struct refused {
    std::string reason;
};

// --- the archive ---------------------------------------------------------

struct zip_closer {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct zip_file_closer {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

class archive {
public:
    explicit archive(std::string_view bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source == nullptr) throw std::bad_alloc();
        zip_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
        if (!zip_) {
            zip_source_free(source);
            const std::string why = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw refused{"not a workbook that can be read (its zip archive: " + why + ")"};
        }
        zip_error_fini(&error);
    }

    bool holds(const std::string& name) const { return zip_name_locate(zip_.get(), name.c_str(), ZIP_FL_NOCASE) >= 0; }

    // The part's bytes, at most max_file_size; false for a part not there.
    bool read(const std::string& name, std::string& out, const char* what) const {
        const zip_int64_t index = zip_name_locate(zip_.get(), name.c_str(), ZIP_FL_NOCASE);
        if (index < 0) return false;
        std::unique_ptr<zip_file_t, zip_file_closer> file(zip_fopen_index(zip_.get(), static_cast<zip_uint64_t>(index), 0));
        if (!file) {
            zip_error_t* error = zip_get_error(zip_.get());
            if (zip_error_code_zip(error) == ZIP_ER_NOPASSWD || zip_error_code_zip(error) == ZIP_ER_WRONGPASSWD)
                throw refused{"an encrypted workbook; save it without a password"};
            throw refused{name + " cannot be read (" + zip_error_strerror(error) + ")"};
        }
        out.clear();
        char buffer[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
            if (got < 0)
                throw refused{name + " cannot be read (" + zip_error_strerror(zip_file_get_error(file.get())) + ")"};
            if (got == 0) break;
            if (!fits_read_bound(out.size() + static_cast<std::size_t>(got)))
                throw refused{std::string(what) + " larger than 64 MiB, the most tavimor-cli and the form read"};
            out.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

private:
    std::unique_ptr<zip_t, zip_closer> zip_;
};

// --- XML parts -----------------------------------------------------------

struct xml_free {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using owned_text = std::unique_ptr<xmlChar, xml_free>;

std::string_view view(const xmlChar* text) {
    return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

// One part read node by node with libxml2's reader: no network, no DTD
// loaded, no entity substituted, a DOCTYPE refused, the depth bounded.
class xml_part {
public:
    xml_part(const std::string& bytes, std::string name)
        : name_(std::move(name)),
          reader_(xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET),
                  &xmlFreeTextReader) {
        if (!reader_) throw std::bad_alloc();
        xmlTextReaderSetStructuredErrorHandler(reader_.get(), note_error, this);
    }

    // Moves to the next node; false at the end of the part.
    bool next() {
        const int read = xmlTextReaderRead(reader_.get());
        if (read == 0) return false;
        if (read < 0) {
            if (out_of_memory_) throw std::bad_alloc();
            throw refused{name_ + " is not well-formed XML (line " +
                          std::to_string(xmlTextReaderGetParserLineNumber(reader_.get())) +
                          (first_error_.empty() ? "" : ": " + first_error_) + ")"};
        }
        xmlTextReaderPtr reader = reader_.get();
        type_ = xmlTextReaderNodeType(reader);
        depth_ = xmlTextReaderDepth(reader);
        name_view_ = type_ == XML_READER_TYPE_ELEMENT || type_ == XML_READER_TYPE_END_ELEMENT
                         ? view(xmlTextReaderConstLocalName(reader))
                         : std::string_view();
        empty_ = type_ == XML_READER_TYPE_ELEMENT && xmlTextReaderIsEmptyElement(reader) == 1;
        const int kind = type_;
        if (kind == XML_READER_TYPE_DOCUMENT_TYPE)
            throw refused{name_ + " holds a DOCTYPE declaration, which a workbook has no use for; not read"};
        if (kind == XML_READER_TYPE_ENTITY_REFERENCE || kind == XML_READER_TYPE_ENTITY)
            throw refused{name_ + " holds an entity, which a workbook has no use for; not read"};
        if (depth() > max_depth)
            throw refused{name_ + " nests its elements deeper than " + std::to_string(max_depth) + "; not read"};
        return true;
    }

    int type() const { return type_; }
    int depth() const { return depth_; }
    bool is_start(std::string_view name) const { return type_ == XML_READER_TYPE_ELEMENT && name_view_ == name; }
    bool is_end(std::string_view name) const {
        return (type_ == XML_READER_TYPE_END_ELEMENT || empty_) && name_view_ == name;
    }
    bool is_empty_element() const { return empty_; }
    bool is_text() const {
        const int kind = type();
        return kind == XML_READER_TYPE_TEXT || kind == XML_READER_TYPE_CDATA ||
               kind == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || kind == XML_READER_TYPE_WHITESPACE;
    }
    std::string_view text() const { return view(xmlTextReaderConstValue(reader_.get())); }

    // Calls take(local name, value) for each attribute of the element.
    template <typename Take>
    void attributes(Take take) const {
        xmlTextReaderPtr reader = reader_.get();
        for (int more = xmlTextReaderMoveToFirstAttribute(reader); more == 1;
             more = xmlTextReaderMoveToNextAttribute(reader))
            take(view(xmlTextReaderConstLocalName(reader)), view(xmlTextReaderConstValue(reader)));
        xmlTextReaderMoveToElement(reader);
    }

    // An attribute of the element, by its local name; a namespaced one
    // ("r:id") when `namespaced`.
    std::string attribute(std::string_view name, bool namespaced = false) const {
        std::string value;
        xmlTextReaderPtr reader = reader_.get();
        for (int more = xmlTextReaderMoveToFirstAttribute(reader); more == 1;
             more = xmlTextReaderMoveToNextAttribute(reader)) {
            const bool has_prefix = xmlTextReaderConstPrefix(reader) != nullptr;
            if (view(xmlTextReaderConstLocalName(reader)) == name && has_prefix == namespaced) {
                value = std::string(view(xmlTextReaderConstValue(reader)));
                break;
            }
        }
        xmlTextReaderMoveToElement(reader);
        return value;
    }

    // The text of the element the reader is on, to its end.
    std::string element_text() {
        std::string out;
        if (is_empty_element()) return out;
        const int at = depth();
        while (next()) {
            if (type() == XML_READER_TYPE_END_ELEMENT && depth() == at) break;
            if (is_text()) out += text();
        }
        return out;
    }

private:
    // libxml2's errors are kept, the first one for the message, instead of
    // being printed.
    static void note_error(void* self, xmlErrorPtr error) {
        auto& part = *static_cast<xml_part*>(self);
        if (error == nullptr || error->level < XML_ERR_ERROR) return;
        if (error->code == XML_ERR_NO_MEMORY) part.out_of_memory_ = true;
        if (!part.first_error_.empty() || error->message == nullptr) return;
        std::string message = error->message;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        part.first_error_ = shown_text(message);
    }

    std::string name_;
    std::unique_ptr<xmlTextReader, decltype(&xmlFreeTextReader)> reader_;
    std::string first_error_;
    bool out_of_memory_ = false;
    // The node the reader is on.
    int type_ = 0;
    int depth_ = 0;
    std::string_view name_view_;  // an element's local name, held by the parser's dictionary
    bool empty_ = false;
};

// --- what the parts say --------------------------------------------------

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void append_utf8(std::string& out, char32_t c) {
    uint8_t bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(c));
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

// The code unit of "_xHHHH_" at `at`, or -1.
long escaped_unit(std::string_view text, std::size_t at) {
    if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') return -1;
    for (std::size_t i = at + 2; i < at + 6; ++i)
        if (!is_hex(text[i])) return -1;
    return std::stol(std::string(text.substr(at + 2, 4)), nullptr, 16);
}

// A cell's text with each "_xHHHH_" (a UTF-16 code unit, as spreadsheets
// write control characters and a "_" that would read as one) decoded.
std::string decoded(std::string_view text) {
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const long unit = escaped_unit(text, i);
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) {
            out += text[i++];
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const long low = escaped_unit(text, i + 7);
            if (low < 0xDC00 || low > 0xDFFF) {
                out += text[i++];
                continue;
            }
            append_utf8(out, static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
            i += 14;
            continue;
        }
        append_utf8(out, static_cast<char32_t>(unit));
        i += 7;
    }
    return out;
}

// A part named by a relationship's target, from the folder of the part
// that holds the relationship ("xl/").
std::string resolved(std::string_view folder, std::string_view target) {
    std::string path = starts_with(target, "/") ? std::string(target.substr(1)) : std::string(folder) + std::string(target);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : "/") + part;
    return out;
}

// The relationships of a part: id, type and resolved target.
struct relationship {
    std::string id;
    std::string type;
    std::string target;
};

std::vector<relationship> relationships(const archive& zip, const std::string& rels_name, std::string_view folder) {
    std::vector<relationship> found;
    std::string bytes;
    if (!zip.read(rels_name, bytes, rels_name.c_str())) return found;
    xml_part part(bytes, rels_name);
    while (part.next())
        if (part.is_start("Relationship") && part.attribute("TargetMode") != "External")
            found.push_back({part.attribute("Id"), part.attribute("Type"), resolved(folder, part.attribute("Target"))});
    return found;
}

const relationship* of_type(const std::vector<relationship>& found, const char* type) {
    for (const relationship& r : found)
        if (ends_with(r.type, type)) return &r;
    return nullptr;
}

std::vector<std::string> shared_strings(const archive& zip, const std::string& name) {
    std::vector<std::string> strings;
    std::string bytes;
    if (name.empty() || !zip.read(name, bytes, "shared strings")) return strings;
    xml_part part(bytes, name);
    std::string current;
    int phonetic = -1;  // depth of the phonetic run being skipped
    while (part.next()) {
        if (phonetic >= 0) {
            if (part.type() == XML_READER_TYPE_END_ELEMENT && part.depth() == phonetic) phonetic = -1;
            continue;
        }
        if (part.is_start("rPh") && !part.is_empty_element()) {
            phonetic = part.depth();
        } else if (part.is_start("si")) {
            current.clear();
            if (part.is_empty_element()) strings.emplace_back();
        } else if (part.is_start("t")) {
            current += part.element_text();
        } else if (part.type() == XML_READER_TYPE_END_ELEMENT && part.is_end("si")) {
            strings.push_back(decoded(current));
        }
    }
    return strings;
}

// How a cell style shows a number.
enum class number_shown { as_digits, as_date, otherwise };

number_shown builtin_format(long id) {
    if (id == 0 || id == 1 || id == 49) return number_shown::as_digits;
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return number_shown::as_date;
    return number_shown::otherwise;
}

number_shown custom_format(std::string_view code) {
    if (code == "General" || code == "0" || code == "@") return number_shown::as_digits;
    // Outside quoted text, escaped characters and [colours], a letter of a
    // date or time part makes it a date format.
    bool quoted = false;
    bool bracket = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '[') bracket = true;
        if (c == ']') bracket = false;
        if (bracket) continue;
        if (std::strchr("dDmMyYhHsS", c) != nullptr) return number_shown::as_date;
    }
    return number_shown::otherwise;
}

long number_of(std::string_view text, long otherwise) {
    if (text.empty() || text.size() > 9) return otherwise;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return otherwise;
        value = value * 10 + (c - '0');
    }
    return value;
}

// How each cell style (its index in cellXfs) shows a number.
std::vector<number_shown> cell_styles(const archive& zip, const std::string& name) {
    std::vector<number_shown> styles;
    std::string bytes;
    if (name.empty() || !zip.read(name, bytes, "styles")) return styles;
    std::vector<std::pair<long, number_shown>> custom;
    xml_part part(bytes, name);
    bool in_cell_styles = false;
    while (part.next()) {
        if (part.is_start("numFmt")) {
            custom.emplace_back(number_of(part.attribute("numFmtId"), -1), custom_format(part.attribute("formatCode")));
        } else if (part.is_start("cellXfs")) {
            in_cell_styles = !part.is_empty_element();
        } else if (part.type() == XML_READER_TYPE_END_ELEMENT && part.is_end("cellXfs")) {
            in_cell_styles = false;
        } else if (in_cell_styles && part.is_start("xf")) {
            const long id = number_of(part.attribute("numFmtId"), 0);
            number_shown shown = builtin_format(id);
            for (const auto& [custom_id, custom_shown] : custom)
                if (custom_id == id) shown = custom_shown;
            styles.push_back(shown);
        }
    }
    return styles;
}

// "B7" → column 1 (0-based); false for no such reference.
bool column_of(std::string_view reference, std::size_t& column) {
    std::size_t value = 0;
    std::size_t i = 0;
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
        value = value * 26 + static_cast<std::size_t>(reference[i] - 'A' + 1);
        if (value > max_columns) return false;
    }
    if (i == 0 || i == reference.size() || reference.find_first_not_of("0123456789", i) != std::string_view::npos)
        return false;
    column = value - 1;
    return true;
}

// A number the spreadsheet stored: its text when it shows as the digits
// typed, or why it is refused.
bool whole_number(std::string_view value) {
    const std::string_view digits = starts_with(value, "-") ? value.substr(1) : value;
    return !digits.empty() && digits.size() <= max_whole_digits &&
           digits.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string number_refused(std::string_view value, number_shown shown) {
    const std::string stored = shown_text(value);
    if (shown == number_shown::as_date)
        return "a date or time (stored as the number " + stored +
               ") where text was expected; format the column as Text and type the value again";
    if (shown == number_shown::otherwise)
        return "the number " + stored +
               " shown in a number format of its own, so not as typed; format the column as Text and type the "
               "value again";
    return "the number " + stored +
           ", not a whole number of at most 15 digits: the spreadsheet changed what was typed; format the column "
           "as Text and type the value again";
}

// One cell of a row: its column, its text or why it has none, and whether a
// formula gave it.
struct cell {
    std::size_t column = 0;
    std::string text;
    std::string error;
    bool formula = false;
};

class sheet_reader {
public:
    sheet_reader(const std::vector<std::string>& strings, const std::vector<number_shown>& styles,
                 xlsx_read_result& result, const xlsx_row_taker& take)
        : strings_(strings), styles_(styles), result_(result), take_(take) {}

    void read(xml_part& part) {
        while (!stopped_ && part.next()) {
            if (part.is_start("row")) {
                start_row(part.attribute("r"));
                if (part.is_empty_element()) end_row();
            } else if (part.is_start("c")) {
                read_cell(part);
            } else if (part.type() == XML_READER_TYPE_END_ELEMENT && part.is_end("row")) {
                end_row();
            }
        }
        if (!stopped_ && !header_read_)
            result_.fail(result_status::invalid, "no header row naming the columns in sheet " + sheet_quoted());
    }

private:
    std::string sheet_quoted() const { return "\"" + shown_text(result_.sheet) + "\""; }

    void start_row(const std::string& number) {
        const long given = number.empty() ? 0 : number_of(number, -1);
        if (given < 0 || (given != 0 && static_cast<std::size_t>(given) <= row_))
            throw refused{"sheet " + sheet_quoted() + ": row \"" + shown_text(number) + "\" after row " +
                          std::to_string(row_) + "; a sheet's rows come in order"};
        row_ = given == 0 ? row_ + 1 : static_cast<std::size_t>(given);
        cells_.clear();
        next_column_ = 0;
    }

    void read_cell(xml_part& part) {
        cell read;
        std::string reference;
        std::string type;
        long style = 0;
        part.attributes([&](std::string_view name, std::string_view value) {
            if (name == "r") reference = value;
            else if (name == "t") type = value;
            else if (name == "s") style = number_of(value, 0);
        });
        if (reference.empty()) {
            read.column = next_column_;
        } else if (!column_of(reference, read.column)) {
            throw refused{"sheet " + sheet_quoted() + ": cell \"" + shown_text(reference) + "\" in row " +
                          std::to_string(row_) + " is no cell reference"};
        }
        if (read.column < next_column_ || read.column >= max_columns)
            throw refused{"sheet " + sheet_quoted() + ": cells of row " + std::to_string(row_) + " out of order"};
        next_column_ = read.column + 1;
        std::string value;
        std::string inline_text;
        if (!part.is_empty_element()) {
            const int at = part.depth();
            int phonetic = -1;
            while (part.next()) {
                if (part.type() == XML_READER_TYPE_END_ELEMENT && part.depth() == at) break;
                if (phonetic >= 0) {
                    if (part.type() == XML_READER_TYPE_END_ELEMENT && part.depth() == phonetic) phonetic = -1;
                    continue;
                }
                if (part.is_start("f")) {
                    read.formula = true;
                    part.element_text();
                } else if (part.is_start("v")) {
                    value = part.element_text();
                } else if (part.is_start("rPh") && !part.is_empty_element()) {
                    phonetic = part.depth();
                } else if (part.is_start("t")) {
                    inline_text += part.element_text();
                }
            }
        }
        if (type == "s") {
            const long index = number_of(value, -1);
            if (index < 0 || static_cast<std::size_t>(index) >= strings_.size())
                read.error = "shared string \"" + shown_text(value) + "\", which the workbook does not hold";
            else
                read.text = strings_[static_cast<std::size_t>(index)];
        } else if (type == "inlineStr") {
            read.text = decoded(inline_text);
        } else if (type == "str") {
            read.text = decoded(value);
        } else if (type == "b") {
            read.error = std::string("a true/false value (") + (value == "1" ? "TRUE" : "FALSE") +
                         ") where text was expected; format the column as Text and type the value again";
        } else if (type == "e") {
            read.error = "the error value " + shown_text(value) + " where text was expected";
        } else if (type == "d") {
            read.error = "a date (" + shown_text(value) +
                         ") where text was expected; format the column as Text and type the value again";
        } else if (type.empty() || type == "n") {
            if (!value.empty()) {
                const number_shown shown = style >= 0 && static_cast<std::size_t>(style) < styles_.size()
                                               ? styles_[static_cast<std::size_t>(style)]
                                               : number_shown::as_digits;
                if (shown == number_shown::as_digits && whole_number(value))
                    read.text = value;
                else
                    read.error = number_refused(value, shown);
            }
        } else {
            read.error = "a cell of the unknown type \"" + shown_text(type) + "\"";
        }
        if (!read.error.empty()) read.error = "cell " + cell_name(row_ - 1, read.column) + ": " + read.error;
        if (!read.text.empty() || !read.error.empty() || read.formula) cells_.push_back(std::move(read));
    }

    void end_row() {
        const bool has_value = std::any_of(cells_.begin(), cells_.end(),
                                           [](const cell& c) { return !c.text.empty() || !c.error.empty(); });
        if (!has_value) return;
        if (!header_read_) return read_header();
        xlsx_row row;
        row.row = row_;
        std::size_t cursor = 0;
        for (cell& c : cells_) {
            if (c.formula)
                row.warnings.push_back("cell " + cell_name(row_ - 1, c.column) + ": a formula stood here; its value \"" +
                                       shown_text(c.text) + "\" was taken");
            if (!row.parsed) continue;
            if (!c.error.empty()) {
                refuse(row.parsed, c, c.error);
                continue;
            }
            if (c.text.empty()) continue;
            const record_field* field = columns_.field(c.column, cursor);
            if (field == nullptr)
                refuse(row.parsed, c, "cell " + cell_name(row_ - 1, c.column) + ": a value in a column the header does not name");
            else
                (row.parsed.record.*(field->member)) = std::move(c.text);
        }
        if (!row.parsed) row.parsed.record = InstrumentRecord();
        take_(result_.sheet, row);
    }

    // Refuses the row for what stands in cell c, naming its place.
    void refuse(record_parse_result& parsed, const cell& c, std::string why) const {
        parsed.fail(result_status::invalid, std::move(why));
        parsed.line = row_;
        parsed.column = c.column + 1;
    }

    void read_header() {
        header_read_ = true;
        for (const cell& c : cells_) {
            std::string refused_name = c.error;
            if (refused_name.empty()) refused_name = columns_.name(c.column, c.text);
            if (!refused_name.empty()) {
                xlsx_row row;
                row.row = row_;
                refuse(row.parsed, c, std::move(refused_name) + "; the sheet was not read");
                take_(result_.sheet, row);
                stopped_ = true;
                return;
            }
        }
    }

    const std::vector<std::string>& strings_;
    const std::vector<number_shown>& styles_;
    xlsx_read_result& result_;
    const xlsx_row_taker& take_;
    record_columns columns_;
    std::vector<cell> cells_;
    std::size_t row_ = 0;
    std::size_t next_column_ = 0;
    bool header_read_ = false;
    bool stopped_ = false;
};

void read_workbook(std::string_view bytes, xlsx_read_result& result, const xlsx_row_taker& take) {
    if (starts_with(bytes, ole_magic))
        throw refused{"an encrypted workbook, or one in the old .xls format (an OLE file, not a zip archive); "
                      "save it as an .xlsx workbook without a password"};
    if (!starts_with(bytes, zip_magic) && !starts_with(bytes, empty_zip_magic))
        throw refused{"not an .xlsx workbook (not a zip archive)"};
    const archive zip(bytes);
    std::string content_types;
    if (!zip.read("[Content_Types].xml", content_types, "[Content_Types].xml"))
        throw refused{"not an .xlsx workbook (no [Content_Types].xml)"};
    if (content_types.find("macroEnabled") != std::string::npos || zip.holds("xl/vbaProject.bin"))
        throw refused{"a workbook with macros (.xlsm), which is not read; save it as an .xlsx workbook"};

    const std::vector<relationship> package = relationships(zip, "_rels/.rels", "");
    const relationship* main = of_type(package, office_document_type);
    const std::string workbook_name = main != nullptr ? main->target : "xl/workbook.xml";
    const std::size_t slash = workbook_name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : workbook_name.substr(0, slash + 1);
    const std::string rels_name = folder + "_rels/" + workbook_name.substr(folder.size()) + ".rels";

    std::string workbook;
    if (!zip.read(workbook_name, workbook, "the workbook part"))
        throw refused{"not an .xlsx workbook (no " + shown_text(workbook_name) + ")"};
    std::string sheet_id;
    {
        xml_part part(workbook, workbook_name);
        while (part.next()) {
            if (part.is_start("sheet")) {
                result.sheet = part.attribute("name");
                sheet_id = part.attribute("id", true);
                break;
            }
        }
    }
    if (sheet_id.empty()) throw refused{"a workbook without a sheet"};
    const std::vector<relationship> parts = relationships(zip, rels_name, folder);
    std::string sheet_name;
    for (const relationship& r : parts)
        if (r.id == sheet_id) sheet_name = r.target;
    if (sheet_name.empty()) throw refused{"the first sheet " + shown_text(result.sheet) + " is not in the workbook"};

    const relationship* strings_part = of_type(parts, shared_strings_type);
    const relationship* styles_part = of_type(parts, styles_type);
    const std::vector<std::string> strings = shared_strings(zip, strings_part ? strings_part->target : std::string());
    const std::vector<number_shown> styles = cell_styles(zip, styles_part ? styles_part->target : std::string());

    std::string sheet;
    if (!zip.read(sheet_name, sheet, "sheet"))
        throw refused{"the first sheet " + shown_text(result.sheet) + " is not in the workbook"};
    xml_part part(sheet, sheet_name);
    sheet_reader(strings, styles, result, take).read(part);
}

}  // namespace

bool looks_like_workbook(std::string_view bytes) {
    return starts_with(bytes, zip_magic) || starts_with(bytes, empty_zip_magic) || starts_with(bytes, ole_magic);
}

bool is_xlsx_input(std::string_view name) {
    const auto ends_in = [&](std::string_view suffix) {
        if (name.size() < suffix.size()) return false;
        for (std::size_t i = 0; i < suffix.size(); ++i) {
            char c = name[name.size() - suffix.size() + i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != suffix[i]) return false;
        }
        return true;
    };
    return ends_in(".xlsx") || ends_in(".xlsm");
}

xlsx_read_result read_xlsx_records(std::string_view bytes, const xlsx_row_taker& take) {
    xlsx_read_result result;
    try {
        read_workbook(bytes, result, take);
    } catch (const refused& why) {
        result.fail(result_status::invalid, why.reason);
    }
    return result;
}

xlsx_read_result read_xlsx_records(std::string_view bytes) {
    std::vector<xlsx_row> rows;
    xlsx_read_result result = read_xlsx_records(bytes, [&](const std::string&, xlsx_row& row) { rows.push_back(std::move(row)); });
    if (result) result.rows = std::move(rows);
    return result;
}

}  // namespace tavimor
