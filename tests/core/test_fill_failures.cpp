// The filler's failures: every allocation libxml2 cannot make, and templates
// it cannot use, end in a status and no bytes, never in part of a document.
#include <gtest/gtest.h>
#include <libxml/globals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "instrument_core/filler.h"
#include "instrument_core/template.h"
#include "instrument_core/validation.h"
#include "records.h"

using namespace tavimor;

namespace {

// Replaces libxml2's allocator by one that counts allocations and refuses
// the one numbered fail_at (counting from 0), or that one and every later
// one; restores the old allocator and libxml2's error output when it goes.
class failing_libxml2_allocator {
public:
    failing_libxml2_allocator() {
        xmlGcMemGet(&free_, &malloc_, &malloc_atomic_, &realloc_, &strdup_);
        xmlGcMemSetup(std::free, counted_malloc, counted_malloc, counted_realloc, counted_strdup);
        xmlSetGenericErrorFunc(nullptr, ignore_error);
        xmlSetStructuredErrorFunc(nullptr, ignore_structured_error);
    }
    ~failing_libxml2_allocator() {
        xmlGcMemSetup(free_, malloc_, malloc_atomic_, realloc_, strdup_);
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
    }
    failing_libxml2_allocator(const failing_libxml2_allocator&) = delete;
    failing_libxml2_allocator& operator=(const failing_libxml2_allocator&) = delete;

    // Starts counting again; fail_at < 0 refuses nothing.
    void refuse(long fail_at, bool and_later = false) {
        count = 0;
        refused = fail_at;
        refuse_later = and_later;
    }
    static inline long count = 0;
    static inline long refused = -1;
    static inline bool refuse_later = false;

private:
    static bool next_fails() {
        const long n = count++;
        return refused >= 0 && (n == refused || (refuse_later && n > refused));
    }
    static void* counted_malloc(size_t size) { return next_fails() ? nullptr : std::malloc(size); }
    static void* counted_realloc(void* block, size_t size) { return next_fails() ? nullptr : std::realloc(block, size); }
    static char* counted_strdup(const char* text) {
        if (next_fails()) return nullptr;
        char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
        return copy != nullptr ? std::strcpy(copy, text) : nullptr;
    }
    static void ignore_error(void*, const char*, ...) {}
    static void ignore_structured_error(void*, xmlErrorPtr) {}

    xmlFreeFunc free_ = nullptr;
    xmlMallocFunc malloc_ = nullptr;
    xmlMallocFunc malloc_atomic_ = nullptr;
    xmlReallocFunc realloc_ = nullptr;
    xmlStrdupFunc strdup_ = nullptr;
};

}  // namespace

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
