#pragma once
// Where a file written under a name really goes.

#include <string>

namespace nox {

// The name `path` leads to once every symbolic link it is (a link to a
// link, and so on) is followed, whether or not the file at the end exists:
// a file written there keeps the links to it. A relative link counts from
// the link's own folder. A name that is no link, or whose link cannot be
// read, is returned as it is; so is a chain of links too long to be one
// (a loop), which opening then refuses.
std::wstring followLinks(const std::wstring& path);

}  // namespace nox
