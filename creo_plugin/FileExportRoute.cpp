#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "creo_plugin/ExportRoutes.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/RouteStart.h"
#include "creo_plugin/StampsSetAside.h"
#include "importers/sceneapi/LightFactory.h"
#include "importers/sceneapi/LightModule.h"
#include "importers/sceneapi/noxSceneapi_oo.h"
#include "platform/windows/win_services.h"

namespace {

constexpr int kFileNameBytes = 1024;

// The file that cannot be opened is told on standard error, beside the
// factory's own report; null then.
std::unique_ptr<nox::LightFileFactory> openSceneFile(const std::wstring& path) {
    char name[kFileNameBytes] = {};
    if (WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, name, kFileNameBytes, nullptr, nullptr) == 0) {
        // A shortened name would be another file.
        std::cerr << "could not export: the file name is too long\n";
        return nullptr;
    }
    try {
        return std::make_unique<nox::LightFileFactory>(name);
    } catch (const std::runtime_error& error) {
        std::cerr << error.what() << '\n';
        return nullptr;
    }
}

// Ends the file: the factory closes it and puts it in place of the target.
// When that failed the factory has said why on standard error.
nox::FileEnding closeSceneFile(nox::LightFileFactory& factory) {
    try {
        factory.release();
    } catch (const std::runtime_error& error) {
        std::cerr << error.what() << '\n';
    }
    return factory.ending();
}

}  // namespace

nox::FileEnding exportToSceneFile(PluginState& state) {
    RouteStart start;
    if (!startRoute(state, RouteKind::Export, start)) return nox::FileEnding();
    StampsSetAside stamps(state.versionStamps);
    std::unique_ptr<nox::LightFileFactory> factory = openSceneFile(state.settings.exportPath);
    if (!factory) return nox::FileEnding();
    {
        auto wrapper = std::make_unique<nox::noxSceneapi_oo>(factory.get());
        SceneWrapperSlot slot(state, wrapper.get());
        if (wrapper->get_api() != nullptr) {
            nox::DefaultRTModule module;
            setImportOptions(module, state, RouteKind::Export, false);
            sendModel(state, *wrapper, module, start, RouteKind::Export);
        }
    }
    return closeSceneFile(*factory);
}
