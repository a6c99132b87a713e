// The program that stands where Creo stands: see usageText().

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/host/host_runner.h"
#include "platform/host/host_script.h"

namespace {

bool positiveInteger(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 1 || parsed > 1000000) return false;
    value = static_cast<int>(parsed);
    return true;
}

int badCommandLine(const std::string& message) {
    std::cerr << "vellora_host: " << message << " (see --help)" << std::endl;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    host::HostOptions options;
    options.plugin = VELLORA_HOST_PLUGIN;
    options.resources = VELLORA_HOST_RESOURCES;
    options.liveLibrary = VELLORA_HOST_LIVELINK;
    options.rendererProgram = VELLORA_HOST_RENDERER;
    options.work = ".";
    std::vector<host::Step> scriptSteps;
    std::vector<host::Step> steps;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The option's value, the next argument; null when there is none.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            std::cout << host::usageText();
            return 0;
        } else if (arg == "--plugin" || arg == "--resources" || arg == "--work" || arg == "--script" ||
                   arg == "--renderer") {
            const char* text = value();
            if (text == nullptr) return badCommandLine(arg + " needs a value");
            if (arg == "--plugin") options.plugin = text;
            if (arg == "--resources") options.resources = text;
            if (arg == "--work") options.work = text;
            if (arg == "--renderer") options.rendererRoot = std::string(text);
            if (arg == "--script") {
                std::string error;
                if (!host::readScript(text, scriptSteps, error)) return badCommandLine(error);
            }
        } else if (arg == "--model") {
            const char* kind = value();
            if (kind == nullptr) return badCommandLine("--model needs sample or large N");
            options.model = kind;
            if (options.model == "large") {
                const char* count = value();
                if (count == nullptr || !positiveInteger(count, options.components)) {
                    return badCommandLine("--model large needs a number of components");
                }
            } else if (options.model != "sample") {
                return badCommandLine("--model is sample or large N");
            }
        } else if (arg == "--surfaces" || arg == "--cells") {
            const char* text = value();
            int& target = arg == "--surfaces" ? options.surfaces : options.cells;
            if (text == nullptr || !positiveInteger(text, target)) return badCommandLine(arg + " needs a positive number");
        } else if (arg == "--preview") {
            options.preview = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg.rfind("--", 0) == 0) {
            return badCommandLine("unknown option " + arg);
        } else {
            steps.push_back(host::stepFromArgument(arg, i));
        }
    }
    steps.insert(steps.begin(), scriptSteps.begin(), scriptSteps.end());

    std::error_code failed;
    std::filesystem::create_directories(options.work, failed);
    std::filesystem::current_path(options.work, failed);
    if (failed) return badCommandLine("cannot work in " + options.work + ": " + failed.message());
    options.work = std::filesystem::current_path().string();
    if (steps.empty()) steps.push_back(host::stepFromArgument("export sample.vlb", 0));

    host::HostRunner runner(options);
    return runner.run(steps);
}
