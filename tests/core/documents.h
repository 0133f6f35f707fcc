// Documents shared by the core's tests and benchmarks.
#pragma once

#include <string>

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

}  // namespace test_documents
