#include "TemporaryFileName.h"

#include "platform/windows/win_services.h"

#include <atomic>

namespace nox {

std::wstring temporaryNameBeside(const std::wstring& target) {
    static std::atomic<unsigned long> count{0};
    return target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count) + L".tmp";
}

}  // namespace nox
