#include "TemporaryFileName.h"

#include "platform/windows/win_services.h"

#include <atomic>
#include <vector>

namespace nox {

namespace {

#ifdef _WIN32
const wchar_t kSeparators[] = L"\\/:";
#else
// The stand-in takes the backslash for a separator, as Windows does.
const wchar_t kSeparators[] = L"\\/";
#endif

// The head of a name, never cut inside a character: on Windows a character
// beyond the first 65536 takes two units, which stay together.
std::wstring headOf(const std::wstring& name, std::size_t units) {
    if (name.size() <= units) return name;
    std::wstring head = name.substr(0, units);
    const wchar_t last = head.back();
    if (sizeof(wchar_t) == 2 && last >= 0xD800 && last <= 0xDBFF) head.pop_back();
    return head;
}

}  // namespace

std::wstring temporaryNameBeside(const std::wstring& target, const wchar_t* ending) {
    static std::atomic<unsigned long> count{0};
    const std::size_t cut = target.find_last_of(kSeparators);
    const std::size_t nameStart = cut == std::wstring::npos ? 0 : cut + 1;
    return target.substr(0, nameStart) + L"~" + headOf(target.substr(nameStart), kKeptNameChars) + L"." +
           std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count) + ending;
}

#ifdef _WIN32
namespace {

bool startsWith(const std::wstring& text, const wchar_t* head) { return text.compare(0, std::wcslen(head), head) == 0; }

}  // namespace

std::wstring longPathForm(const std::wstring& path) {
    // No Windows path is longer than 32767 characters, in any form.
    constexpr std::size_t kLongestPath = 32767;
    if (path.size() >= kLongestPath) return path;
    if (startsWith(path, L"\\\\?\\") || startsWith(path, L"\\\\.\\")) return path;
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::vector<wchar_t> full(size);
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    if (length + 8 >= kLongestPath) return path;
    const std::wstring absolute(full.data(), length);
    if (startsWith(absolute, L"\\\\.\\")) return absolute;
    if (startsWith(absolute, L"\\\\")) return L"\\\\?\\UNC\\" + absolute.substr(2);
    return L"\\\\?\\" + absolute;
}
#else
std::wstring longPathForm(const std::wstring& path) { return path; }
#endif

}  // namespace nox
