// The program that stands where Creo stands: see usageText().

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/host/console_text.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_runner.h"
#include "platform/host/host_script.h"
#include "platform/windows/win_utf8.h"

namespace {

// Accepts only a whole base-10 number from 1 to 1000000: "12x", "", "0" and "2000000" are refused.
// value is written only on success.
bool positiveInteger(const std::string& text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || parsed < 1 || parsed > 1000000) return false;
    value = static_cast<int>(parsed);
    return true;
}

// Exit status 2 marks a bad command line, apart from the 1 that HostRunner::run returns for failed
// steps.
int badCommandLine(const std::string& message) {
    std::cerr << "vellora_host: " << message << " (see --help)" << std::endl;
    return 2;
}

// The arguments in UTF-8, the program's name left out.
int runHost(const std::vector<std::string>& args) {
    // Installed first, so all text written through std::cout and std::cerr during the run passes
    // through the UTF-8 aware buffers.
    const host::StandardText text;
    host::HostOptions options;
    // The defaults come from macros fixed at build time; the options below override them.
    options.plugin = host::pathFromUtf8(VELLORA_HOST_PLUGIN);
    options.resources = host::pathFromUtf8(VELLORA_HOST_RESOURCES);
    options.liveLibrary = host::pathFromUtf8(VELLORA_HOST_LIVELINK);
    options.rendererProgram = host::pathFromUtf8(VELLORA_HOST_RENDERER);
    options.work = ".";
    std::vector<host::Step> scriptSteps;
    std::vector<host::Step> steps;

    const int count = static_cast<int>(args.size());
    for (int i = 0; i < count; ++i) {
        const std::string& arg = args[i];
        // The option's value, the next argument; null when there is none.
        auto value = [&]() -> const std::string* { return i + 1 < count ? &args[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            std::cout << host::usageText();
            return 0;
        } else if (arg == "--plugin" || arg == "--resources" || arg == "--work" || arg == "--script" ||
                   arg == "--renderer") {
            const std::string* text = value();
            if (text == nullptr) return badCommandLine(arg + " needs a value");
            if (arg == "--plugin") options.plugin = host::pathFromUtf8(*text);
            if (arg == "--resources") options.resources = host::pathFromUtf8(*text);
            if (arg == "--work") options.work = host::pathFromUtf8(*text);
            if (arg == "--renderer") options.rendererRoot = host::pathFromUtf8(*text);
            // Each --script appends its steps, in the order the options appear.
            if (arg == "--script") {
                std::string error;
                if (!host::readScript(*text, scriptSteps, error)) return badCommandLine(error);
            }
        } else if (arg == "--model") {
            const std::string* kind = value();
            if (kind == nullptr) return badCommandLine("--model needs sample or large N");
            options.model = *kind;
            // "large" takes a second value, the component count, so it consumes two arguments
            // after --model.
            if (options.model == "large") {
                const std::string* number = value();
                if (number == nullptr || !positiveInteger(*number, options.components)) {
                    return badCommandLine("--model large needs a number of components");
                }
            } else if (options.model != "sample") {
                return badCommandLine("--model is sample or large N");
            }
        } else if (arg == "--surfaces" || arg == "--cells") {
            const std::string* text = value();
            // target is bound before the check; positiveInteger leaves it unchanged when the
            // number is refused.
            int& target = arg == "--surfaces" ? options.surfaces : options.cells;
            if (text == nullptr || !positiveInteger(*text, target)) return badCommandLine(arg + " needs a positive number");
        } else if (arg == "--preview") {
            options.preview = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg.rfind("--", 0) == 0) {
            return badCommandLine("unknown option " + arg);
        } else {
            host::Step step;
            std::string error;
            // i + 1 is the argument's position counted from 1, since the program name is left out.
            if (!host::stepFromArgument(arg, i + 1, step, error)) return badCommandLine(error);
            steps.push_back(step);
        }
    }
    // Script steps always run before those from the command line, wherever --script stood.
    steps.insert(steps.begin(), scriptSteps.begin(), scriptSteps.end());

    // MinGW's library may throw on names it cannot convert, error code or not.
    try {
        std::error_code failed;
        // The work folder is created if missing, made current, and then stored as an absolute
        // path, so relative paths in later steps resolve against it.
        std::filesystem::create_directories(options.work, failed);
        std::filesystem::current_path(options.work, failed);
        if (failed) return badCommandLine("cannot work in " + host::utf8Of(options.work) + ": " + failed.message());
        options.work = std::filesystem::current_path();
    } catch (const std::exception& error) {
        return badCommandLine("cannot work in " + host::utf8Of(options.work) + ": " + error.what());
    }
    // With no steps, the run exports the sample scene to sample.vlb in the work folder. The step
    // is given origin 0, and its result is not checked because its text is fixed.
    if (steps.empty()) {
        host::Step step;
        std::string error;
        host::stepFromArgument("export sample.vlb", 0, step, error);
        steps.push_back(step);
    }

    host::HostRunner runner(options);
    return runner.run(steps);
}

}  // namespace

#ifdef _WIN32
// Wide arguments, as Windows holds them: main's would be in the ANSI code page.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    // Each wide argument from argv[1] on is converted to UTF-8.
    for (int i = 1; i < argc; ++i) args.push_back(standin::toUtf8(argv[i]));
    return runHost(args);
}
#else
// Here the arguments are taken as already being UTF-8.
int main(int argc, char** argv) { return runHost(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
