#pragma once
// Names for writing a file beside the one it is to replace.

#include <string>

namespace nox {

// A name in the folder of `target` that belongs to this process and this
// call alone (the target's name, the process id, a count, ".tmp"), so that
// writers in other processes or threads never share it.
std::wstring temporaryNameBeside(const std::wstring& target);

// The name under which `path` can be written whatever its length. A name
// beside a target is longer than the target, and Windows refuses plain
// paths of MAX_PATH characters or more: there it is the absolute path in
// its "\\?\" form (devices and names already in that form stay as they
// are, and so does a name the system cannot make absolute). Elsewhere
// paths have no such limit and the name is returned unchanged.
std::wstring longPathForm(const std::wstring& path);

}  // namespace nox
