/*
 * Keeps a map from call name to a pending failure count and error, guarded by a mutex. An atomic
 * copy of the map's size lets consumeFailureError return at once, without locking, while nothing
 * is pending. failCallWith and clearFailures change the map and refresh that count under the lock.
 */
#include "platform/windows/win_faults.h"

#include <atomic>
#include <map>
#include <mutex>

namespace standin {
namespace {

struct Fault {
    int times;
    unsigned long error;
};

std::mutex& faultsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, Fault>& pendingFaults() {
    static std::map<std::string, Fault> faults;
    return faults;
}

// How many functions have a failure pending: every stand-in call asks, and
// almost always none is, so the answer must come without the lock.
std::atomic<std::size_t> pendingCount{0};

void countPending() { pendingCount.store(pendingFaults().size(), std::memory_order_release); }

}  // namespace

void failCallWith(const std::string& function, unsigned long error, int times) {
    std::lock_guard<std::mutex> lock(faultsMutex());
    if (times == 0) {
        pendingFaults().erase(function);
    } else {
        pendingFaults()[function] = Fault{times, error};
    }
    countPending();
}

void failCall(const std::string& function, int times) { failCallWith(function, kPlainFailure, times); }

void clearFailures() {
    std::lock_guard<std::mutex> lock(faultsMutex());
    pendingFaults().clear();
    countPending();
}

unsigned long consumeFailureError(const char* function) {
    if (pendingCount.load(std::memory_order_acquire) == 0) return 0;
    std::lock_guard<std::mutex> lock(faultsMutex());
    auto& faults = pendingFaults();
    auto found = faults.find(function);
    if (found == faults.end()) return 0;
    const unsigned long error = found->second.error;
    // A negative count never reaches 0, so it fails every call until cleared; times 2 fails two
    // calls and then erases the entry.
    if (found->second.times > 0 && --found->second.times == 0) {
        faults.erase(found);
        countPending();
    }
    return error;
}

bool consumeFailure(const char* function) { return consumeFailureError(function) != 0; }

}  // namespace standin
