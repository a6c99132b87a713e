#pragma once
// Where a file dialog opens: the presets made from a stored path.

#include <cstddef>
#include <string>

constexpr std::size_t kPresetFolderSize = 260;
constexpr std::size_t kPresetNameSize = 40;

// At most size - 1 characters of `text`, always terminated.
void copyBounded(const std::wstring& text, wchar_t* buffer, std::size_t size);

// The folder before the path's last backslash and the file name after it,
// or, without a backslash, the whole path as the folder and no name. Parts
// too long for their buffers (kPresetFolderSize, kPresetNameSize) are cut.
void splitPresetPath(const std::wstring& path, wchar_t* folder, wchar_t* name);
