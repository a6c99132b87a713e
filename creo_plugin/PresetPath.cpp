/*
 * Splits a stored path at its last backslash into the folder and name buffers a file dialog is
 * preset with, cutting each to its buffer.
 */
#include "creo_plugin/PresetPath.h"

#include <algorithm>

// Needs size of at least 1. Example: size 4 and "abcdef" give "abc" plus the terminator.
void copyBounded(const std::wstring& text, wchar_t* buffer, std::size_t size) {
    const std::size_t length = std::min(text.size(), size - 1);
    text.copy(buffer, length);
    buffer[length] = L'\0';
}

void splitPresetPath(const std::wstring& path, wchar_t* folder, wchar_t* name) {
    const std::size_t backslash = path.rfind(L'\\');
    // Example: "C:\a\b.txt" gives folder "C:\a" and name "b.txt"; a trailing backslash gives an
    // empty name.
    if (backslash == std::wstring::npos) {
        copyBounded(path, folder, kPresetFolderSize);
        name[0] = L'\0';
        return;
    }
    copyBounded(path.substr(0, backslash), folder, kPresetFolderSize);
    copyBounded(path.substr(backslash + 1), name, kPresetNameSize);
}
