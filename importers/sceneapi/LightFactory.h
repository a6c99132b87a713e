#pragma once
// Factories decide where a scene goes and own the interface behind it.

#include "FileEnding.h"

#include <cstdio>
#include <memory>
#include <string>

class noxScene_api;
class noxScene_api_file;

namespace nox {

class noxSceneapi_oo;

class LightFactory {
public:
    virtual ~LightFactory();
    // The interface to describe the scene through, or null; the factory keeps it.
    virtual noxScene_api* create() = 0;
    // Prepares a freshly attached interface before anything else is written.
    virtual void on_attach(noxSceneapi_oo* wrapper) = 0;
    // Gives up the interface and whatever stands behind it.
    virtual void release() = 0;
};

// Writes the scene into a file, or to standard output for the name "-". A
// regular file is written to a new file of its own beside it, as private as
// it, and replaces it only when every write and the close succeeded,
// keeping its permissions and owner; a link leads to the file written, and
// stays. Devices and pipes, and files in a folder that takes no new file,
// are written in place.
class LightFileFactory : public LightFactory {
public:
    // The name is UTF-8. Throws std::runtime_error when the output cannot be
    // opened. For "-" the scene takes over standard output: from then on the
    // process's own standard output goes to standard error.
    explicit LightFileFactory(std::string name);
    // Closes like release, but reports a failed close only on standard error.
    ~LightFileFactory() override;

    LightFileFactory(const LightFileFactory&) = delete;
    LightFileFactory& operator=(const LightFileFactory&) = delete;

    noxScene_api* create() override;
    // Writes the scene file's header lines.
    void on_attach(noxSceneapi_oo* wrapper) override;
    // Ends the writer, then closes the stream; throws std::runtime_error when
    // the stream cannot be closed. A second call does nothing.
    void release() override;

    // What the target's name holds once the stream is closed.
    const FileEnding& ending() const { return ending_; }

private:
    // Opens the target, or the file that is to replace it; null with errno.
    FILE* openFile(const std::string& name);
    // True when the stream (if any) closed cleanly and the written file (if
    // any) took the target's place. Otherwise the written file is removed,
    // unless neither it nor the earlier file could take the target's name:
    // both are then kept and named.
    bool close();

    std::unique_ptr<noxScene_api_file> writer_;
    FILE* stream_ = nullptr;
    std::wstring target_;     // the file that is replaced
    std::wstring temporary_;  // the file written to; empty when writing in place
    FileEnding ending_;
};

}  // namespace nox
