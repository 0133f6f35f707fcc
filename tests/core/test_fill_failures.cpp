// SPDX-License-Identifier: MIT
// The filler's failures: every allocation libxml2 cannot make, and templates
// it cannot use, end in a status and no bytes, never in part of a document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "instrument_core/filler.h"
#include "instrument_core/prepared_template.h"
#include "instrument_core/template.h"
#include "instrument_core/validation.h"
#include "records.h"
#include "tests/failing_libxml2_allocator.h"

using namespace tavimor;
using test_memory::failing_libxml2_allocator;

// Refuses each of libxml2's allocations in turn, one per fill of the tree
// path, alone or with every later one (memory that stays exhausted): the
// fill either recovers with the exact document or reports out of memory with
// no bytes; it never crashes, leaks or returns a damaged document. The
// compiled path, once compiled, asks libxml2 for nothing.
TEST(fill_failures, each_refused_libxml2_allocation_gives_the_document_or_out_of_memory) {
    InstrumentRecord record = sample_record();
    record.comments = "a]]>b & c\r";
    record.lab_previous_2_acronym = "ÆRØ";
    const std::string expected = xml_parse_and_fill(instrument_template, record);

    failing_libxml2_allocator allocator;
    allocator.refuse(-1);
    ASSERT_EQ(xml_parse_and_fill(instrument_template, record), expected);
    EXPECT_EQ(failing_libxml2_allocator::count, 0);
    allocator.refuse(-1);
    ASSERT_EQ(xml_parse_and_fill_through_tree(instrument_template, record).document, expected);
    const long allocations = failing_libxml2_allocator::count;
    ASSERT_GT(allocations, 50);

    for (bool and_later : {false, true}) {
        int reported = 0;
        for (long n = 0; n < allocations; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + (and_later ? " and later" : " alone"));
            allocator.refuse(n, and_later);
            const fill_result result = xml_parse_and_fill_through_tree(instrument_template, record);
            if (result) {
                ASSERT_EQ(result.document, expected);
                continue;
            }
            ASSERT_EQ(result.status, result_status::out_of_memory);
            ASSERT_EQ(result.document, "");
            ASSERT_EQ(result.description(), "out of memory");
            ++reported;
        }
        EXPECT_GT(reported, allocations / 2);
    }
}

// The template's cuts joined again, each value element left alone: the
// template's root as libxml2 writes it.
std::string joined(const std::vector<template_cut>& cuts) {
    std::string out;
    for (const template_cut& cut : cuts) out += cut.text + cut.whole;
    return out;
}

// Fills keep the built-in template compiled from its cuts. Cutting it with
// each allocation refused, alone or with every later one, either throws
// std::bad_alloc or gives whole cuts, never damaged ones that would spoil
// every later fill.
TEST(fill_failures, preparing_the_template_without_memory_fails_whole) {
    const xml_tree parsed = parse_template(instrument_template);
    const std::string expected = written_node(xmlDocGetRootElement(parsed.get()), 0);
    ASSERT_EQ(expected.rfind("<import xmlns=", 0), 0u);

    failing_libxml2_allocator allocator;
    allocator.refuse(-1);
    ASSERT_EQ(joined(cut_template(parse_template(instrument_template))), expected);
    const long allocations = failing_libxml2_allocator::count;
    ASSERT_GT(allocations, 300);

    for (bool and_later : {false, true}) {
        int refused = 0;
        for (long n = 0; n < allocations; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + (and_later ? " and later" : " alone"));
            allocator.refuse(n, and_later);
            try {
                const std::vector<template_cut> cuts = cut_template(parse_template(instrument_template));
                allocator.refuse(-1);
                ASSERT_EQ(joined(cuts), expected);
            } catch (const std::bad_alloc&) {
                ++refused;
            }
        }
        EXPECT_GT(refused, allocations / 2);
    }
}

// The first fill of the built-in template prepares it. In a process where no
// fill ran yet, first fills whose preparation runs out of memory report it
// and keep nothing: the one that gets through gives the document.
void first_fills_with_the_first_allocations_refused() {
    InstrumentRecord record = sample_record();
    const std::string expected = xml_parse_and_fill(std::string(instrument_template) + "\n", record);
    failing_libxml2_allocator allocator;
    long n = 0;
    for (;; ++n) {
        allocator.refuse(n);
        const fill_result result = xml_parse_and_fill_checked(instrument_template, record);
        if (result) {
            if (result.document != expected) std::exit(1);
            break;
        }
        if (result.status != result_status::out_of_memory || !result.document.empty()) std::exit(2);
    }
    std::exit(n >= 5 ? 0 : 3);
}

TEST(fill_failures, a_failed_first_fill_is_not_kept) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no fill ran yet
    EXPECT_EXIT(first_fills_with_the_first_allocations_refused(), testing::ExitedWithCode(0), "");
}

TEST(fill_failures, unusable_template_is_an_internal_error_with_no_bytes) {
    const InstrumentRecord record = test_records::minimal_record();
    for (const char* text : {"", "<import", "not xml", "<a></b>"}) {
        SCOPED_TRACE(text);
        const fill_result result = xml_parse_and_fill_checked(text, record);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.status, result_status::internal_error);
        EXPECT_EQ(result.description(), "internal error");
        EXPECT_EQ(result.document, "");
        EXPECT_EQ(xml_parse_and_fill(text, record), "");
    }
    // A template without an instrument is written back as it is.
    const fill_result bare = xml_parse_and_fill_checked("<r><x>1</x></r>", record);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare.document, "<?xml version='1.0' encoding='utf-8'?>\n<r>\n  <x>1</x>\n</r>\n");
}
