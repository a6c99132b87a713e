#pragma once
// Names for writing a file beside the one it is to replace.

#include <cstddef>
#include <string>

namespace nox {

// A name in the folder of `target` that belongs to this process and this
// call alone, so that writers in other processes or threads never share
// it: "~", the target's name (its first kKeptNameChars characters when
// longer), the process id, a count and the ending, as in
// "~scene.vlb.4242-1.tmp". It stays short whatever the target's length, so
// a folder that takes new files takes it, and a user who finds one left by
// a killed process can tell what it was. Nothing checks that the name is
// free: only a file created exclusively (FileBeside.h) can be sure of it.
constexpr std::size_t kKeptNameChars = 40;
std::wstring temporaryNameBeside(const std::wstring& target, const wchar_t* ending);

// The name under which `path` can be written whatever its length. A name
// beside a target may be longer than the target, and Windows refuses plain
// paths of MAX_PATH characters or more: there it is the absolute path in
// its "\\?\" form (devices and names already in that form stay as they
// are, and so does a name the system cannot make absolute). Elsewhere
// paths have no such limit and the name is returned unchanged.
std::wstring longPathForm(const std::wstring& path);

}  // namespace nox
