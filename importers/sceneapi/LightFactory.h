#pragma once
// Factories decide where a scene goes and own the interface behind it.

class noxScene_api;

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

}  // namespace nox
