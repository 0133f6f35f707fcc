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

}  // namespace test_records
