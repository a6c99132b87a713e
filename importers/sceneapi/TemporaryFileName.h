#pragma once
// Names for writing a file beside the one it is to replace.

#include <string>

namespace nox {

// A name in the folder of `target` that belongs to this process and this
// call alone (the target's name, the process id, a count, ".tmp"), so that
// writers in other processes or threads never share it.
std::wstring temporaryNameBeside(const std::wstring& target);

}  // namespace nox
