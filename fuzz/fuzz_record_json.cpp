// SPDX-License-Identifier: MIT
// Reads the input as a record with both JSON readers and aborts unless the
// fast one, wherever it gives a record, gives the one the streaming reader
// gives, parse_record_json answers as the streaming reader does, and a
// record said to hold only values XML can hold does, also when read into a
// result that held the record before.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "instrument_core/record_json.h"
#include "instrument_core/text_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<tavimor::InstrumentRecord> fast = tavimor::read_plain_record(text);
    const tavimor::record_parse_result full = tavimor::parse_record_json_fully(text, true);
    if (fast) {
        if (!full) std::abort();
        for (const auto& field : tavimor::record_fields)
            if (*fast.*field.member != full.record.*field.member) std::abort();
    }
    const tavimor::record_parse_result parsed = tavimor::parse_record_json(text, true);
    if (parsed.error != full.error) std::abort();
    static tavimor::record_parse_result reused;
    tavimor::parse_record_json_into(reused, text, true);
    if (reused.error != full.error || reused.values_xml_safe != parsed.values_xml_safe) std::abort();
    for (const auto& field : tavimor::record_fields)
        if (reused.record.*field.member != parsed.record.*field.member ||
            (parsed.values_xml_safe && !tavimor::is_xml_safe(parsed.record.*field.member)))
            std::abort();
    return 0;
}
