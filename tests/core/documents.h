// SPDX-License-Identifier: MIT
// Documents shared by the core's tests and benchmarks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "instrument_core/filler.h"
#include "instrument_core/template.h"
#include "records.h"

namespace test_documents {

// A billion-laughs document: nine levels of entities, each ten of the one
// below, 2 GB of text if ever expanded.
inline std::string entity_bomb() {
    std::string bomb = "<?xml version='1.0'?>\n<!DOCTYPE import [\n<!ENTITY l0 'ha'>\n";
    for (int level = 1; level <= 9; ++level) {
        bomb += "<!ENTITY l" + std::to_string(level) + " '";
        for (int i = 0; i < 10; ++i) bomb += "&l" + std::to_string(level - 1) + ";";
        bomb += "'>\n";
    }
    return bomb + "]>\n<import>&l9;</import>\n";
}

// Documents of about `size` bytes for timing the reader: the worked example
// grown in one of these shapes. Each hostile shape once made reading time
// grow with the square of the size.
enum class reader_shape {
    plain,                    // a long comments value: the yardstick
    sibling_names,            // <x><n0/>...<n3999/></x> again and again: many differently named siblings
    publication_underscores,  // a first publication uid PUBLI_a_a_..._x
    names,                    // <n0/><n1/>...: ever more different names
    after_an_error,           // an undefined entity, then ever more different names
    attributes,               // one element with many attributes
    namespaces,               // many namespace declarations, then elements using the first
};

inline constexpr reader_shape reader_shapes[] = {
    reader_shape::plain,          reader_shape::sibling_names, reader_shape::publication_underscores,
    reader_shape::names,          reader_shape::after_an_error, reader_shape::attributes,
    reader_shape::namespaces,
};

inline const char* reader_shape_name(reader_shape shape) {
    switch (shape) {
        case reader_shape::plain: return "plain";
        case reader_shape::sibling_names: return "sibling names";
        case reader_shape::names: return "names";
        case reader_shape::after_an_error: return "after an error";
        case reader_shape::publication_underscores: return "publication underscores";
        case reader_shape::attributes: return "attributes";
        case reader_shape::namespaces: return "namespaces";
    }
    return "";
}

inline std::string reader_document(reader_shape shape, std::size_t size) {
    using namespace tavimor;
    const std::string golden = xml_parse_and_fill(instrument_template, test_records::worked_example());
    // head, then piece(0), piece(1)... while the document stays below
    // `part` bytes, then tail.
    auto grown = [&](std::string_view head, auto piece, std::string_view tail, std::size_t part) {
        std::string out(head);
        for (std::size_t i = 0; out.size() + golden.size() + tail.size() < part; ++i) out += piece(i);
        return out.append(tail);
    };
    auto replaced = [&](std::string_view from, const std::string& to) {
        std::string out = golden;
        return out.replace(out.find(from), from.size(), to);
    };
    switch (shape) {
        case reader_shape::plain: {
            tavimor::InstrumentRecord record = test_records::worked_example();
            record.comments = grown("", [](std::size_t) { return "plain words of a long comment; "; }, "", size);
            return xml_parse_and_fill(instrument_template, record);
        }
        case reader_shape::sibling_names:
            return replaced("</instrument>", grown("<x>", [](std::size_t i) {
                                return (i % 4000 == 0 ? "</x><x><n" : "<n") + std::to_string(i % 4000) + "/>";
                            }, "</x></instrument>", size));
        case reader_shape::names:
        case reader_shape::after_an_error:
            return replaced("</instrument>",
                            grown(shape == reader_shape::names ? "<x>" : "<x>&undefined;",
                                  [](std::size_t i) { return "<n" + std::to_string(i) + "/>"; },
                                  "</x></instrument>", size));
        case reader_shape::publication_underscores:
            return replaced("PUBLI_Van-Der-Kolm_2000",
                            grown("PUBLI_", [](std::size_t) { return "a_"; }, "x", size));
        case reader_shape::attributes:
            return replaced("</instrument>",
                            grown("<x", [](std::size_t i) { return " a" + std::to_string(i) + "=''"; },
                                  "/></instrument>", size));
        case reader_shape::namespaces: {
            const std::string declarations =
                grown("<x", [](std::size_t i) { return " xmlns:p" + std::to_string(i) + "='u'"; }, ">", size / 2);
            return replaced("</instrument>",
                            grown(declarations, [](std::size_t) { return "<p0:y/>"; }, "</x></instrument>", size));
        }
    }
    return golden;
}

}  // namespace test_documents
