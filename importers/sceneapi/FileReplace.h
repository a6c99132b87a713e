#pragma once
// A file written beside another takes its place.

#include <string>

namespace nox {

// What the target's name holds once a replace has ended.
enum class ReplaceResult {
    Replaced,        // the replacement
    TargetUnchanged, // what it held before (or nothing, for a free name)
    BothKeptBeside,  // nothing: the earlier file is under a name of its own
                     // beside it, the replacement under its own name
};

// A hold on a file (a scanner, an indexer) is waited out this many times.
constexpr int kHoldAttempts = 5;

// Puts `replacement` in the place of `target` in one step. An existing
// target is replaced as Windows' ReplaceFileW replaces it: the file keeps
// the target's permissions and, where the system allows, its owner, and a
// read-only target is refused. Other names of the earlier file (hard links)
// keep the earlier content. A free name takes the replacement with what it
// has of its own; nothing else that holds the name is moved over.
//
// The earlier file is moved to a backup name while the replacement moves
// in, so that whatever the system fails in, it can be put back. Only when
// neither file can be brought back to the target's name are both kept
// beside it, the earlier one under `earlierKeptAs`. The last error is set
// whenever the result is not Replaced; the caller removes the replacement
// only when the target is unchanged.
ReplaceResult replaceFileWith(const std::wstring& target, const std::wstring& replacement,
                              std::wstring& earlierKeptAs);

// Tells on standard error where both files were kept, as in
// the scene is kept in "C:\w\~s.vlb.7-1.tmp" and the earlier file in "C:\w\~s.vlb.7-2.bak"
// for `what` "the scene is".
void reportKeptBeside(const char* what, const std::wstring& replacement, const std::wstring& earlier);

}  // namespace nox
