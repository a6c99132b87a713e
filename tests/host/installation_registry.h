#pragma once
// Test support: a value of a renderer installation's registry file, read as
// a renderer started now reads it. The registry stand-in is cleared after
// each read.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/host/host_paths.h"
#include "platform/windows/win_services.h"

namespace testing_support {

inline void readInstallationValue(const std::filesystem::path& registryFile, const wchar_t* name, void* value,
                                  DWORD size) {
    EXPECT_TRUE(standin::registry().loadRegFile(host::utf8Of(registryFile)));
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Corvan\\Vellora 9", 0, KEY_READ, &key) == 0) {
        RegQueryValueExW(key, name, nullptr, nullptr, static_cast<LPBYTE>(value), &size);
        RegCloseKey(key);
    }
    standin::registry().clear();
}

inline DWORD installationNumber(const std::filesystem::path& registryFile, const wchar_t* name) {
    DWORD number = 0;
    readInstallationValue(registryFile, name, &number, sizeof number);
    return number;
}

inline std::wstring installationText(const std::filesystem::path& registryFile, const wchar_t* name) {
    wchar_t text[1024] = L"";
    readInstallationValue(registryFile, name, text, sizeof text);
    return text;
}

}  // namespace testing_support
