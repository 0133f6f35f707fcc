// SPDX-License-Identifier: MIT
// The stored "instrument" import template and the two constants on the
// database's web host that it names.
#pragma once

#include <string_view>

namespace tavimor {

// Namespace of every element of an import document.
inline constexpr std::string_view import_namespace = "http://korvel.example.org/schema/import";

// Schema named in the root's xsi:schemaLocation.
inline constexpr std::string_view import_schema_uri = "http://korvel.example.org/schema/import-0.9.xsd";

// The template text (UTF-8); read-only. Fills parse it once per process.
extern const std::string_view instrument_template;

}  // namespace tavimor
