#include "platform/windows/win_faults.h"

#include <atomic>
#include <map>
#include <mutex>

namespace standin {
namespace {

std::mutex& faultsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, int>& pendingFaults() {
    static std::map<std::string, int> faults;
    return faults;
}

// How many functions have a failure pending: every stand-in call asks, and
// almost always none is, so the answer must come without the lock.
std::atomic<std::size_t> pendingCount{0};

void countPending() { pendingCount.store(pendingFaults().size(), std::memory_order_release); }

}  // namespace

void failCall(const std::string& function, int times) {
    std::lock_guard<std::mutex> lock(faultsMutex());
    if (times == 0) {
        pendingFaults().erase(function);
    } else {
        pendingFaults()[function] = times;
    }
    countPending();
}

void clearFailures() {
    std::lock_guard<std::mutex> lock(faultsMutex());
    pendingFaults().clear();
    countPending();
}

bool consumeFailure(const char* function) {
    if (pendingCount.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard<std::mutex> lock(faultsMutex());
    auto& faults = pendingFaults();
    auto found = faults.find(function);
    if (found == faults.end()) return false;
    if (found->second > 0 && --found->second == 0) {
        faults.erase(found);
        countPending();
    }
    return true;
}

}  // namespace standin
