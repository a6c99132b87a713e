#include "platform/windows/win_faults.h"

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

}  // namespace

void failCall(const std::string& function, int times) {
    std::lock_guard<std::mutex> lock(faultsMutex());
    if (times == 0) {
        pendingFaults().erase(function);
    } else {
        pendingFaults()[function] = times;
    }
}

void clearFailures() {
    std::lock_guard<std::mutex> lock(faultsMutex());
    pendingFaults().clear();
}

bool consumeFailure(const char* function) {
    std::lock_guard<std::mutex> lock(faultsMutex());
    auto& faults = pendingFaults();
    auto found = faults.find(function);
    if (found == faults.end()) return false;
    if (found->second > 0 && --found->second == 0) faults.erase(found);
    return true;
}

}  // namespace standin
