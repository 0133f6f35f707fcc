#include "instrument_core/filler.h"
namespace tavimor {
std::string xml_parse_and_fill(std::string_view, const InstrumentRecord&) { return {}; }
}
