// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Tavimor developers
#include "instrument_core/size_bound.h"

namespace tavimor {

std::string beyond_read_bound(std::string_view what, std::size_t bytes) {
    return std::string(what) + " larger than " + std::to_string(max_file_size >> 20) + " MiB (" +
           std::to_string(bytes) + " bytes), the most tavimor-cli and the form read back";
}

}  // namespace tavimor
