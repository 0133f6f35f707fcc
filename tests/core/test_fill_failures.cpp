// The filler's failures: every allocation libxml2 cannot make, and templates
// it cannot use, end in a status and no bytes, never in part of a document.
#include <gtest/gtest.h>

#include <string>

#include "instrument_core/filler.h"
#include "instrument_core/template.h"
#include "instrument_core/validation.h"
#include "records.h"
#include "tests/failing_libxml2_allocator.h"

using namespace tavimor;
using test_memory::failing_libxml2_allocator;

// Refuses each of libxml2's allocations in turn, one per fill, alone or with
// every later one (memory that stays exhausted): the fill either recovers
// with the exact document or reports out of memory with no bytes; it never
// crashes, leaks or returns a damaged document.
TEST(fill_failures, each_refused_libxml2_allocation_gives_the_document_or_out_of_memory) {
    InstrumentRecord record = sample_record();
    record.comments = "a]]>b & c\r";
    record.lab_previous_2_acronym = "ÆRØ";
    const std::string expected = xml_parse_and_fill(instrument_template, record);

    failing_libxml2_allocator allocator;
    allocator.refuse(-1);
    ASSERT_EQ(xml_parse_and_fill(instrument_template, record), expected);
    const long allocations = failing_libxml2_allocator::count;
    ASSERT_GT(allocations, 100);

    for (bool and_later : {false, true}) {
        int reported = 0;
        for (long n = 0; n < allocations; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + (and_later ? " and later" : " alone"));
            allocator.refuse(n, and_later);
            const fill_result result = xml_parse_and_fill_checked(instrument_template, record);
            if (result) {
                ASSERT_EQ(result.document, expected);
                continue;
            }
            ASSERT_EQ(result.status, fill_status::out_of_memory);
            ASSERT_EQ(result.document, "");
            ASSERT_STREQ(result.description(), "out of memory");
            ++reported;
        }
        EXPECT_GT(reported, allocations / 2);
    }
}

TEST(fill_failures, unusable_template_is_an_internal_error_with_no_bytes) {
    const InstrumentRecord record = test_records::minimal_record();
    for (const char* text : {"", "<import", "not xml", "<a></b>"}) {
        SCOPED_TRACE(text);
        const fill_result result = xml_parse_and_fill_checked(text, record);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.status, fill_status::internal_error);
        EXPECT_STREQ(result.description(), "internal error");
        EXPECT_EQ(result.document, "");
        EXPECT_EQ(xml_parse_and_fill(text, record), "");
    }
    // A template without an instrument is written back as it is.
    const fill_result bare = xml_parse_and_fill_checked("<r><x>1</x></r>", record);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare.document, "<?xml version='1.0' encoding='utf-8'?>\n<r>\n  <x>1</x>\n</r>\n");
}
