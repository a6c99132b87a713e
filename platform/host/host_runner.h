#pragma once
// Creo's part, as the host plays it: the plug-in module loaded and started,
// the steps run one after the other, what the user would see printed.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host_script.h"
#include "platform/host/renderer_setup.h"
#include "platform/windows/win_services.h"

namespace host {

struct HostOptions {
    std::string plugin;
    std::string resources;
    std::string work;
    std::string model = "sample";
    int components = 1000;
    int surfaces = 8;
    int cells = 8;
    bool preview = false;
    bool quiet = false;
    std::optional<std::string> rendererRoot;
    std::string liveLibrary;      // for --renderer
    std::string rendererProgram;  // for --renderer
};

class HostRunner {
public:
    explicit HostRunner(HostOptions options);
    ~HostRunner();
    HostRunner(const HostRunner&) = delete;
    HostRunner& operator=(const HostRunner&) = delete;

    // Loads and starts the plug-in, runs the steps, stops it; the exit code.
    int run(const std::vector<Step>& steps);

private:
    bool start();
    void stop();
    bool runStep(const Step& step);
    bool queueAnswer(const Step& step);
    bool queueSettings(const Step& step);
    bool runCommand(const std::string& word, const std::string& origin);
    bool exportTo(const std::string& path, const std::string& origin);
    bool edit(const std::string& name, const std::string& origin);
    std::string commandNamed(const std::string& word) const;
    void printCommands() const;
    void reportExport(const std::string& path, double seconds);
    bool fail(const std::string& origin, const std::string& message);

    HostOptions options_;
    HMODULE module_ = nullptr;
    using Terminate = void (*)();
    Terminate terminate_ = nullptr;
    std::map<std::wstring, void*> models_;
    std::optional<RendererSetup> renderer_;
    std::string pendingExport_;  // the path the next Export writes
};

}  // namespace host
