// Saving the generated document; the Generate slot itself is
// TavimorMainW::fill_xml_function (generate_and_save.cpp).
#pragma once

#include <QString>

#include <string>

// Writes the bytes unchanged to `path` through a temporary file renamed over
// it, so a failed write never truncates or damages a file already there.
// Returns the empty text on success, else the system's reason with the path.
QString save_document(const QString& path, const std::string& bytes);
