#pragma once
// A file written beside another takes its place.

#include <string>

namespace nox {

// Puts `replacement` in the place of `target` in one step. An existing
// target is replaced as Windows' ReplaceFileW replaces it: the file keeps
// the target's permissions and, where the system allows, its owner, and a
// read-only target is refused. Other names of the earlier file (hard links)
// keep the earlier content. A free name takes the replacement with what it
// has of its own; nothing else that holds the name is moved over. False
// with the last error set when the replacement stays where it is.
bool replaceFileWith(const std::wstring& target, const std::wstring& replacement);

}  // namespace nox
