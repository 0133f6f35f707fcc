#include <gtest/gtest.h>
#include "instrument_core/text_rules.h"
TEST(placeholder, builds) { SUCCEED(); }
