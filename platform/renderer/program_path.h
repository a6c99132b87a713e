#pragma once
// The renderer's own program file, and file names as the platform compares
// them: case-sensitively here, case-insensitively on Windows.

#include <filesystem>
#include <string>

namespace renderer {

// A path in the form the platform's own file calls take.
using NativePath = std::filesystem::path::string_type;

// The running program's file, full and canonical; empty when unknown.
NativePath ownExecutable();

// A Windows path (as the registry holds one), full and canonical; empty
// when it cannot be resolved.
NativePath canonicalPath(const std::wstring& windowsPath);

// Whether two canonical paths name the same file; an empty path names none.
bool samePath(const NativePath& a, const NativePath& b);

}  // namespace renderer
