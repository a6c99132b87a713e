#pragma once
// Creo's part, as the host plays it: the plug-in module loaded and started,
// the steps run one after the other, what the user would see printed.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host_script.h"
#include "platform/host/renderer_setup.h"
#include "platform/windows/win_services.h"

namespace host {

struct HostOptions {
    std::filesystem::path plugin;
    std::filesystem::path resources;
    std::filesystem::path work;
    std::string model = "sample";
    int components = 1000;
    int surfaces = 8;
    int cells = 8;
    bool preview = false;
    bool quiet = false;
    std::optional<std::filesystem::path> rendererRoot;
    std::filesystem::path liveLibrary;      // for --renderer
    std::filesystem::path rendererProgram;  // for --renderer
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
    // What one command did, as the user saw it.
    struct CommandRun {
        bool ok = true;             // it returned 0 and every answer fitted
        std::string name;
        std::string printed;        // what the plug-in printed on standard output
        std::size_t firstDialog = 0;  // index of the first dialog it showed
        double seconds = 0;
    };
    // `ownPressDialog`: the host queued a press for this dialog, which the
    // command may not show; the press left unused then is no failure of its own.
    CommandRun runCommand(const std::string& word, const std::string& origin, const char* ownPressDialog = nullptr);
    bool runLiveCommand(const std::string& word, const std::string& origin);
    // Runs the command and prints its time; when it sends live (and a
    // renderer runs), judged by judgeLiveSend.
    bool runTimed(const std::string& word, bool sendsLive, const std::string& origin);
    bool exportTo(const std::string& path, const std::string& origin);
    bool edit(const std::string& name, const std::string& origin);
    std::string commandNamed(const std::string& word) const;
    void printCommands() const;
    void reportExport(const std::filesystem::path& path, double seconds);
    bool judgeLiveSend(const CommandRun& run, const std::set<std::string>& scenesBefore, const std::string& origin);
    bool fail(const std::string& origin, const std::string& message);

    HostOptions options_;
    HMODULE module_ = nullptr;
    using Terminate = void (*)();
    Terminate terminate_ = nullptr;
    std::map<std::wstring, void*> models_;
    std::optional<RendererSetup> renderer_;
};

}  // namespace host
