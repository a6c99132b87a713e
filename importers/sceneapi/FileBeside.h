#pragma once
// New files of this process's own beside a file they are to replace.

#include <cstdio>
#include <string>

namespace nox {

// What the file that replaces a target is called, and the target's backup
// while the replace runs: "~scene.vlb.4242-1.tmp", "~scene.vlb.4242-2.bak".
extern const wchar_t* const kReplacementEnding;
extern const wchar_t* const kBackupEnding;

// A file beside `target` never opens what already holds its name (a file,
// a folder, a link, even one to nothing): it is created new, and on a
// collision the next name is tried, a bounded number of times. From the
// start it gives no one more access than `target` does (its owner alone
// when the target's access cannot be read); beside a target that does not
// exist it gets what any new file there gets.

// Creates such a file named with `ending` and opens it in `mode` ("wb+",
// "w"). Null when none can be made (the folder takes no new file); `name`
// is then empty.
FILE* createFileBeside(const std::wstring& target, const wchar_t* ending, const char* mode, std::wstring& name);

// Creates such a file, empty and closed, to hold a name for later use (it
// gets what any new file gets: it holds nothing); the name, or empty when
// none can be made.
std::wstring reserveNameBeside(const std::wstring& target, const wchar_t* ending);

}  // namespace nox
