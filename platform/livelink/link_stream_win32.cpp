#include "platform/livelink/link_stream.h"

// Windows itself, not the host's stand-in controls: the renderer's library
// must not take failures a test meant for the host.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace livelink {
namespace {

constexpr size_t kStreamBuffer = 65536;
// Room for many flushes of the stream while the forwarder sleeps; the
// forwarder takes up to as much at once (each pipe call is a round trip to
// the system).
constexpr DWORD kPipeBuffer = 1u << 20;
constexpr DWORD kLongestNapMs = 16;

}  // namespace

// The pipe's read end and the thread that empties it into the sink. Bytes
// move from the pipe to the sink only under the lock, so an empty pipe seen
// under the lock means every byte the stream wrote has reached the sink.
struct LinkStream::Forwarder {
    explicit Forwarder(HANDLE pipe) : readEnd(pipe), buffer(kPipeBuffer) {}

    // Under the lock: moves what the pipe holds into the sink; true when
    // there was anything.
    bool forwardPending(const Sink& sink) {
        bool moved = false;
        for (;;) {
            DWORD available = 0;
            if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) || available == 0) return moved;
            DWORD got = 0;
            const DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(buffer.size()));
            if (!ReadFile(readEnd, buffer.data(), wanted, &got, nullptr) || got == 0) return moved;
            sink(buffer.data(), got);
            moved = true;
        }
    }

    // An anonymous pipe cannot be waited on without taking its bytes, which
    // must happen under the lock: the thread looks often while bytes come
    // and less often while none do.
    void run(const Sink& sink) {
        DWORD napMs = 1;
        while (!stopping.load()) {
            bool moved;
            {
                std::lock_guard<std::mutex> lock(mutex);
                moved = forwardPending(sink);
            }
            napMs = moved ? 1 : std::min(napMs * 2, kLongestNapMs);
            if (!moved) std::this_thread::sleep_for(std::chrono::milliseconds(napMs));
        }
    }

    HANDLE readEnd;
    std::vector<char> buffer;
    std::mutex mutex;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

LinkStream::LinkStream(Sink sink) : sink_(std::move(sink)) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    // Not inheritable: a program the host starts must not hold the pipe.
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, kPipeBuffer)) return;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(writeEnd);
        CloseHandle(readEnd);
        return;
    }
    FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        _close(descriptor);  // closes the write end
        CloseHandle(readEnd);
        return;
    }
    setvbuf(file, nullptr, _IOFBF, kStreamBuffer);
    try {
        forwarder_ = std::make_unique<Forwarder>(readEnd);
        Forwarder* forwarder = forwarder_.get();
        forwarder->thread = std::thread([this, forwarder] { forwarder->run(sink_); });
    } catch (...) {
        forwarder_.reset();
        std::fclose(file);
        CloseHandle(readEnd);
        return;
    }
    file_ = file;
}

LinkStream::~LinkStream() {
    if (forwarder_ == nullptr) return;
    // The forwarder still runs: a flush into a full pipe must not wait forever.
    std::fclose(file_);
    forwarder_->stopping.store(true);
    forwarder_->thread.join();
    forwarder_->forwardPending(sink_);
    CloseHandle(forwarder_->readEnd);
}

void LinkStream::settled(const std::function<void()>& then) const {
    if (forwarder_ == nullptr) {
        then();
        return;
    }
    std::lock_guard<std::mutex> lock(forwarder_->mutex);
    forwarder_->forwardPending(sink_);
    then();
}

}  // namespace livelink
