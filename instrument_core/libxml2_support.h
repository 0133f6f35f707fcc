// SPDX-License-Identifier: MIT
// Small helpers around libxml2 for the filler and the prepared template:
// failed allocations told as such, and output into a std::string.
#pragma once

#include <libxml/globals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <new>
#include <stdexcept>
#include <string>

namespace tavimor::libxml2 {

// libxml2 tells of a failed allocation by returning NULL; the callers turn
// that into std::bad_alloc, so one path handles every memory failure.
template <typename T>
T* made(T* node) {
    if (node == nullptr) throw std::bad_alloc();
    return node;
}

// While it lives, notes whether libxml2 raises an out-of-memory error on
// this thread, instead of letting libxml2 print its errors. Some failed
// allocations are told by that report alone (a namespace or write buffer
// that could not be made), and a later error would hide it from
// xmlGetLastError. The previous handler comes back when it goes.
class memory_watch {
public:
    memory_watch() : handler_(xmlStructuredError), context_(xmlStructuredErrorContext) {
        xmlSetStructuredErrorFunc(this, note);
    }
    ~memory_watch() { xmlSetStructuredErrorFunc(context_, handler_); }
    memory_watch(const memory_watch&) = delete;
    memory_watch& operator=(const memory_watch&) = delete;

    bool out_of_memory() const { return out_of_memory_; }

private:
    static void note(void* watch, xmlErrorPtr error) {
        if (error != nullptr && error->code == XML_ERR_NO_MEMORY)
            static_cast<memory_watch*>(watch)->out_of_memory_ = true;
    }

    xmlStructuredErrorFunc handler_;
    void* context_;
    bool out_of_memory_ = false;
};

// Runs work() and returns what it gives, unless libxml2 ran out of memory on
// the way: then it throws std::bad_alloc, whatever came out. libxml2
// finishes some calls it could not allocate in full (a node without its name
// or text, a namespace without its address) and tells it by its error report
// alone, so what such a call gave cannot be used.
template <typename Work>
auto watched(Work work) {
    const memory_watch watch;
    try {
        auto result = work();
        if (watch.out_of_memory()) throw std::bad_alloc();
        return result;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        if (watch.out_of_memory()) throw std::bad_alloc();
        throw;
    }
}

// Where libxml2's writer puts a document: appended to out, or only counted
// when out is null. A failed append is noted, never thrown through libxml2.
struct document_sink {
    std::string* out = nullptr;
    std::size_t size = 0;
    bool out_of_memory = false;

    static int write(void* context, const char* bytes, int length) {
        auto* sink = static_cast<document_sink*>(context);
        try {
            if (sink->out != nullptr) sink->out->append(bytes, static_cast<std::size_t>(length));
        } catch (const std::bad_alloc&) {
            sink->out_of_memory = true;
            return -1;
        }
        sink->size += static_cast<std::size_t>(length);
        return length;
    }
};

// Runs write(output) on a libxml2 output buffer that feeds the sink, then
// flushes it. Throws std::bad_alloc when memory ran out on the way,
// std::runtime_error when the writer failed otherwise.
template <typename Write>
void write_into(document_sink& sink, Write write) {
    xmlOutputBufferPtr output = made(xmlOutputBufferCreateIO(document_sink::write, nullptr, &sink, nullptr));
    try {
        write(output);
    } catch (...) {
        xmlOutputBufferClose(output);
        throw;
    }
    xmlOutputBufferFlush(output);
    const int error = output->error;
    xmlOutputBufferClose(output);
    if (sink.out_of_memory || error == XML_ERR_NO_MEMORY) throw std::bad_alloc();
    if (error != 0) throw std::runtime_error("the document could not be written");
}

}  // namespace tavimor::libxml2
