#include "platform/livelink/link_stream.h"

#include <sys/types.h>

namespace livelink {
namespace {

constexpr size_t kStreamBuffer = 65536;

}  // namespace

// The C library calls the sink itself: nothing to forward.
struct LinkStream::Forwarder {
    static ssize_t write(void* cookie, const char* data, size_t size) {
        (*static_cast<Sink*>(cookie))(data, size);
        // Always all taken: a lost renderer must not put the writer's stream
        // into an error state that would outlive the link.
        return static_cast<ssize_t>(size);
    }
};

LinkStream::LinkStream(Sink sink) : sink_(std::move(sink)) {
    cookie_io_functions_t functions{};
    functions.write = &Forwarder::write;
    file_ = fopencookie(&sink_, "w", functions);
    if (file_ != nullptr) setvbuf(file_, nullptr, _IOFBF, kStreamBuffer);
}

LinkStream::~LinkStream() {
    if (file_ != nullptr) std::fclose(file_);
}

void LinkStream::settled(const std::function<void()>& then) const { then(); }

}  // namespace livelink
