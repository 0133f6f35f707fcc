#include "instrument_core/text_rules.h"
namespace tavimor {
std::string accent_letters_replace(std::string_view t) { return std::string(t); }
bool needs_cdata(std::string_view) { return false; }
std::string strip(std::string_view t) { return std::string(t); }
std::string to_upper(std::string_view t) { return std::string(t); }
std::string to_title(std::string_view t) { return std::string(t); }
std::string instrument_uid(std::string_view, std::string_view, std::string_view) { return {}; }
std::string lab_current_uid(std::string_view) { return {}; }
std::string lab_previous_uid(std::string_view) { return {}; }
std::string publication_first_uid(std::string_view, std::string_view) { return {}; }
std::string publication_later_uid(std::string_view, std::string_view) { return {}; }
std::string xml_safe_text(std::string_view t) { return std::string(t); }
}
