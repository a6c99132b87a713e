#pragma once
// How writing a scene file ended, told by what its name holds now; until it
// ends, nothing was written.

#include <string>

namespace nox {

struct FileEnding {
    enum Kind {
        Written,     // the whole scene
        NotWritten,  // what it held before, or nothing for a new name
        Incomplete,  // the start of the scene: it was written in place
        KeptBeside,  // nothing: the scene and the earlier file are kept under
                     // names of their own in its folder
    };
    Kind kind = NotWritten;
    std::wstring keptScene;    // KeptBeside: where the scene is
    std::wstring keptEarlier;  // KeptBeside: where the earlier file is
};

}  // namespace nox
