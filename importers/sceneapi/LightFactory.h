#pragma once
// Factories decide where a scene goes and own the interface behind it.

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

// Writes the scene into a file, or to standard output for the name "-".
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

private:
    // True when the stream (if any) closed cleanly.
    bool close();

    std::unique_ptr<noxScene_api_file> writer_;
    FILE* stream_ = nullptr;
};

}  // namespace nox
