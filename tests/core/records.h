// Records shared by the core's tests.
#pragma once

#include <string>

#include "instrument_core/record.h"

namespace test_records {

// The five absolutely mandatory values and nothing else: a valid record.
inline tavimor::InstrumentRecord minimal_record() {
    tavimor::InstrumentRecord r;
    r.name = "Vertex 70v";
    r.instrument_type = "FTIR spectrometer";
    r.technique = "transmission";
    r.technique_name = "Vertex 70v MIR transmission";
    r.lab_current_acronym = "GEOLAB";
    return r;
}

// The worked example: the record of examples/worked_example.xml.
inline tavimor::InstrumentRecord worked_example() {
    tavimor::InstrumentRecord r;
    r.lab_current_acronym = "GéoLab";
    r.lab_previous_1_acronym = "Ærø-lab";
    r.lab_previous_1_comment = "2009-2011";
    r.instrument_type = "FTIR spectrometer";
    r.name = "Vertex 70v";
    r.technique = "transmission";
    r.technique_name = "Vertex 70v MIR transmission";
    r.source = "Tungsten/Halogen lamp";
    r.spectral_analyzer_1 = "KBr/Ge beamsplitter";
    r.spectral_analyzer_2 = "Si beamsplitter";
    r.pub_name_1 = "van der kolm";
    r.pub_year_1 = std::to_string(2000);
    r.pub_name_2 = "o'tarrin";
    r.pub_year_2 = "2000";
    r.comments = "AT&T cell";
    return r;
}

}  // namespace test_records
