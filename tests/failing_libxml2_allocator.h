// SPDX-License-Identifier: MIT
// libxml2's allocator replaced, for tests of what happens when memory runs
// out: allocations are counted, and the one numbered fail_at (from 0), or
// that one and every later one, is refused.
#pragma once

#include <libxml/globals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>

namespace test_memory {

// While it lives, libxml2 allocates through it; the old allocator and
// libxml2's error output come back when it goes.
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

}  // namespace test_memory
