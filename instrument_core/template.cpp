#include "instrument_core/template.h"
namespace tavimor {
const std::string_view instrument_template = "";
}
