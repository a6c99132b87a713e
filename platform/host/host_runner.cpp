#include "platform/host/host_runner.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "platform/host/host_paths.h"
#include "platform/host/picture_files.h"
#include "platform/host/sample_assembly.h"
#include "platform/windows/scratch_stream.h"
#include "platform/host/scene_summary.h"
#include "platform/toolkit/dialog_engine.h"
#include "platform/toolkit/dialog_snapshot.h"
#include "platform/toolkit/scripted_user.h"
#include "platform/toolkit/session.h"
#include "platform/windows/win_utf8.h"

namespace host {

using standin::toolkit::session;

namespace {

// The settings dialog whose controls queueSettings sets and whose buttons it presses.
const char* const kSettings = "Vellora_Settings";
// The export-finished dialog: exportTo presses its OK button and reads its label.
const char* const kExportFinished = "ExportFinished";
// The label of the export-finished dialog when the plug-in wrote the file.
const wchar_t* const kExportWritten = L"The export has finished.";
// The verbs of steps that queue an answer for the next command.
const std::set<std::string> kAnswers = {"save",  "open", "press", "spinbox", "slider", "check",
                                        "radio", "type", "close", "simprep", "pick"};

// Each byte goes through unsigned char because std::tolower on a negative char value is undefined.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "VL9_Plugin_Export" -> "export", "VL9_Manual_Selection" -> "manual".
std::string shortName(const std::string& name) {
    // Lower-cases, drops everything up to the first underscore, then a leading "plugin_", then a
    // trailing "_selection" when something comes before it. So "VL9_Plugin_Export" becomes
    // "vl9_plugin_export", then "plugin_export", then "export". A name without an underscore is
    // only lower-cased.
    std::string text = lower(name);
    const std::size_t underscore = text.find('_');
    if (underscore != std::string::npos) text = text.substr(underscore + 1);
    if (text.rfind("plugin_", 0) == 0) text = text.substr(7);
    const std::string selection = "_selection";
    if (text.size() > selection.size() && text.compare(text.size() - selection.size(), selection.size(), selection) == 0) {
        text.resize(text.size() - selection.size());
    }
    return text;
}

// printf's text, for std::cout: the one way the host's text goes out.
#ifdef __GNUC__
__attribute__((format(printf, 1, 2)))
#endif
std::string formatted(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    // The first vsnprintf gets no buffer and only measures. It consumes the argument list, so the
    // second pass uses the copy made by va_copy. A negative length, which signals an encoding
    // error, gives an empty string.
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    // One extra byte for the terminator vsnprintf always writes; it is removed below.
    std::string text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    if (length > 0) std::vsnprintf(&text[0], text.size(), format, again);
    va_end(again);
    text.pop_back();  // the terminating zero
    return text;
}

// Prefixes every line with margin and ends each with a newline, including a last line that had
// none; empty text gives an empty string.
std::string indented(const std::string& text, const char* margin) {
    std::string out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out += margin + line + "\n";
    return out;
}

// Leaves on unchanged when the word is none of on, true, off or false.
bool parseOnOff(const std::string& word, bool& on) {
    if (word == "on" || word == "true") on = true;
    else if (word == "off" || word == "false") on = false;
    else return false;
    return true;
}

bool parseNumber(const std::string& word, double& value) {
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // The whole word must be the number, so "1.5x" and "" fail. strtod skips leading white space,
    // so " 2" passes.
    return !word.empty() && end != nullptr && *end == '\0';
}

bool parseInteger(const std::string& word, int& value) {
    double number = 0;
    // Only whole values pass: "3" and "3.0" give 3, while "3.5" fails.
    if (!parseNumber(word, number) || number != static_cast<int>(number)) return false;
    value = static_cast<int>(number);
    return true;
}

// What the plug-in prints on standard output while a command runs (Render's
// "Failed"), taken aside so the host can tell the user and judge the command.
class CapturedOutput {
public:
    CapturedOutput() {
        // Flushing first keeps text buffered before the command out of the capture. The
        // redirection is on the descriptor, so anything written to standard output's descriptor
        // lands in the scratch file until release(). If the scratch file or dup fails, nothing is
        // redirected.
        std::fflush(stdout);
        file_ = standin::scratchStream();
        saved_ = ::dup(::fileno(stdout));
        if (file_ != nullptr && saved_ >= 0) ::dup2(::fileno(file_), ::fileno(stdout));
    }
    ~CapturedOutput() { release(); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    std::string text() {
        // Ends the capture first so the text is complete; later calls return the same text.
        release();
        return text_;
    }

private:
    void release() {
        // saved_ at -1 means the capture was already released or never started, so the destructor
        // does nothing after text().
        if (saved_ < 0) return;
        // Flushing before restoring moves output still held in stdio's buffer into the capture.
        std::fflush(stdout);
        ::dup2(saved_, ::fileno(stdout));
        ::close(saved_);
        saved_ = -1;
        if (file_ != nullptr) {
            // Reads the captured bytes from the start in 512-byte chunks, then closes the scratch
            // file.
            std::rewind(file_);
            char chunk[512];
            std::size_t got;
            while ((got = std::fread(chunk, 1, sizeof chunk, file_)) > 0) text_.append(chunk, got);
            std::fclose(file_);
            file_ = nullptr;
        }
    }

    std::FILE* file_ = nullptr;
    int saved_ = -1;
    std::string text_;
};

}  // namespace

HostRunner::HostRunner(HostOptions options) : options_(std::move(options)) {}

// stop() resets what it releases, so after run() this does nothing; otherwise it terminates and
// frees the module.
HostRunner::~HostRunner() { stop(); }

// Always returns false, so callers write ok = fail(...) and carry on after reporting.
bool HostRunner::fail(const std::string& origin, const std::string& message) {
    std::cout << "  FAILED (" << origin << "): " << message << std::endl;
    return false;
}

bool HostRunner::start() {
    // Session settings and the renderer come first, and the models are built and one made current
    // before the module is loaded. user_initialize runs only when both entry points were found.
    // Returns true only when it returns 0, but the commands are printed either way.
    auto& s = session();
    s.setQuietCallLog(true);
    s.setTextFolder(utf8Of(options_.resources));
    // rendererRoot is set only by --renderer; without it renderer_ stays empty and no send is
    // judged live.
    if (options_.rendererRoot) {
        RendererSetup setup;
        std::string error;
        if (!setUpRenderer(*options_.rendererRoot, options_.liveLibrary, options_.rendererProgram, setup, error)) {
            std::cout << "renderer installation: " << error << std::endl;
            return false;
        }
        renderer_ = setup;
        std::cout << "Stand-in renderer installed in " << utf8Of(setup.root) << "; received scenes go to "
                  << utf8Of(setup.sceneFolder) << std::endl;
    }

    BuiltModels built;
    if (options_.model == "large") {
        built = buildLargeAssembly(s, options_.components, options_.surfaces, options_.cells);
    } else {
        built = buildSampleAssembly(s, SampleFiles{options_.work});
    }
    // models_ is keyed by each model's wide name, which edit() looks names up in.
    for (ProMdl model : built.models) models_[s.findModel(model)->name] = model;
    s.setCurrent(built.top);
    std::cout << "Model open: " << standin::toUtf8(s.findModel(built.top)->name) << " (" << built.models.size()
              << " models)" << std::endl;

    module_ = LoadLibraryW(wideOf(options_.plugin).c_str());
    if (module_ == nullptr) {
        std::cout << "cannot load the plug-in module " << utf8Of(options_.plugin) << std::endl;
        return false;
    }
    using Initialize = int (*)(void*, void*, void*, void*, void*);
    // Through the plain function pointer type, which converts to every other.
    auto initialize =
        reinterpret_cast<Initialize>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "user_initialize")));
    terminate_ = reinterpret_cast<Terminate>(GetProcAddress(module_, "user_terminate"));
    if (initialize == nullptr || terminate_ == nullptr) {
        std::cout << "the module " << utf8Of(options_.plugin) << " lacks user_initialize or user_terminate" << std::endl;
        return false;
    }
    // user_initialize is given five null arguments.
    const int started = initialize(nullptr, nullptr, nullptr, nullptr, nullptr);
    std::cout << "user_initialize returned " << started << std::endl;
    printCommands();
    return started == 0;
}

void HostRunner::stop() {
    if (terminate_ != nullptr) {
        terminate_();
        terminate_ = nullptr;
        std::cout << "user_terminate called" << std::endl;
    }
    if (module_ != nullptr) {
        FreeLibrary(module_);
        module_ = nullptr;
    }
}

void HostRunner::printCommands() const {
    std::cout << "Commands:" << std::endl;
    for (const ui_cmd_command* command : session().commands()) {
        std::string label = "(no label)";
        std::string help;
        if (command->designation && command->designation->label) label = standin::toUtf8(*command->designation->label);
        if (command->designation && command->designation->help) help = standin::toUtf8(*command->designation->help);
        // The last icon in the list is shown, the same one runCommand compares.
        const std::string icon = command->icons.empty() ? "(no icon)" : command->icons.back();
        std::cout << formatted("  %-26s %-22s icon %-24s %s\n", command->name.c_str(), ("\"" + label + "\"").c_str(),
                               icon.c_str(), help.c_str());
    }
    // std::cout's text reaches stdout through fwrite, so fflush sends out what stdio still holds.
    std::fflush(stdout);
}

// Matches a full name exactly, or a short name case-insensitively: "Export" finds
// "VL9_Plugin_Export". The first match in the session's order wins, and "" means no match.
std::string HostRunner::commandNamed(const std::string& word) const {
    for (const ui_cmd_command* command : session().commands()) {
        if (command->name == word || shortName(command->name) == lower(word)) return command->name;
    }
    return "";
}

HostRunner::CommandRun HostRunner::runCommand(const std::string& word, const std::string& origin,
                                              const char* ownPressDialog) {
    auto& s = session();
    auto& user = s.user();
    CommandRun run;
    run.name = commandNamed(word);
    if (run.name.empty()) {
        run.ok = fail(origin, "no command is named " + word);
        return run;
    }
    std::cout << "> " << run.name << std::endl;

    // The icons, the number of dialogs and the number of problems are recorded before the call, so
    // afterwards only what this command changed is shown and judged.
    std::map<std::string, std::string> iconsBefore;
    for (const ui_cmd_command* command : s.commands()) {
        iconsBefore[command->name] = command->icons.empty() ? "" : command->icons.back();
    }
    run.firstDialog = s.dialogs().all().size();
    const std::size_t problemsBefore = user.problems().size();
    const auto started = std::chrono::steady_clock::now();
    int result = 0;
    {
        // The capture is scoped so that standard output is restored before the host prints its
        // report.
        CapturedOutput output;
        result = s.invokeCommand(run.name);
        run.printed = output.text();
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const auto dialogs = s.dialogs().all();
    // --quiet hides the dialog snapshots only.
    for (std::size_t i = run.firstDialog; i < dialogs.size() && !options_.quiet; ++i) {
        std::cout << indented(standin::toolkit::snapshotDialog(*dialogs[i]), "  | ");
    }
    for (const ui_cmd_command* command : s.commands()) {
        const std::string now = command->icons.empty() ? "" : command->icons.back();
        // A command added during the call is compared against an empty icon, so its icon is
        // reported.
        if (now != iconsBefore[command->name]) std::cout << "  icon of " << command->name << ": " << now << std::endl;
    }
    if (!run.printed.empty()) std::cout << "  the plug-in printed: " << run.printed << std::endl;

    if (result != 0) run.ok = fail(origin, run.name + " returned " + std::to_string(result));
    // Every problem the scripted user recorded during the command is a separate failure.
    for (std::size_t i = problemsBefore; i < user.problems().size(); ++i) run.ok = fail(origin, user.problems()[i]);
    std::size_t unused = user.pendingEvents() + user.pendingAnswers();
    bool shown = false;
    for (std::size_t i = run.firstDialog; i < dialogs.size() && ownPressDialog != nullptr; ++i) {
        shown = shown || dialogs[i]->name == ownPressDialog;
    }
    // When exportTo's own dialog never appeared, the press queued for it is left out of the count,
    // because exportTo reports the missing dialog itself. Only one answer is excused.
    if (ownPressDialog != nullptr && !shown && unused > 0) --unused;
    if (unused > 0) {
        run.ok = fail(origin, std::to_string(unused) +
                                  " scripted answer(s) left unused: the plug-in did not show what they answer");
    }
    // "Failed" anywhere in the captured text counts.
    if (run.printed.find("Failed") != std::string::npos) run.ok = fail(origin, run.name + " reported \"Failed\"");
    user.clear();
    return run;
}

// Render and Update, by command or by the settings dialog's buttons: the
// renderer must have stored a scene from this step, and it must read back.
bool HostRunner::judgeLiveSend(const CommandRun& run, const std::set<std::string>& scenesBefore,
                               const std::string& origin) {
    // Needs renderer_, and runTimed calls this only for live sends. A scene is new when its name
    // was not in scenesBefore, and each new scene must read back.
    bool ok = run.ok;
    std::vector<std::string> stored;
    for (const std::string& name : storedScenes(*renderer_)) {
        if (scenesBefore.count(name) == 0) stored.push_back(name);
    }
    if (stored.empty()) ok = fail(origin, "the renderer stored no scene from " + run.name);
    for (const std::string& name : stored) {
        const std::filesystem::path path = renderer_->sceneFolder / pathFromUtf8(name);
        const SceneSummary summary = summarizeSceneFile(path);
        std::cout << "  renderer stored " << utf8Of(path) << ": " << describe(summary) << std::endl;
        if (!summary.read) ok = fail(origin, "the scene the renderer stored does not read back");
    }
    return ok;
}

bool HostRunner::runLiveCommand(const std::string& word, const std::string& origin) {
    // Render and Update, matched by short name, send live. A word naming no command gives an empty
    // name, runs as not live, and runCommand reports it.
    const std::string name = shortName(commandNamed(word));
    return runTimed(word, name == "render" || name == "update", origin);
}

bool HostRunner::runTimed(const std::string& word, bool sendsLive, const std::string& origin) {
    const bool live = renderer_ && sendsLive;
    // The scene list is taken before the command so that judgeLiveSend can tell new scenes from
    // old ones.
    const std::set<std::string> before = live ? storedScenes(*renderer_) : std::set<std::string>();
    const CommandRun run = runCommand(word, origin);
    bool ok = run.ok;
    // judgeLiveSend is evaluated first, so it runs and reports even when the command already
    // failed.
    if (live) ok = judgeLiveSend(run, before, origin) && ok;
    std::cout << formatted("  time %.3f s\n", run.seconds);
    std::fflush(stdout);
    return ok;
}

void HostRunner::reportExport(const std::filesystem::path& path, double seconds) {
    const SceneSummary summary = summarizeSceneFile(path);
    std::cout << formatted("  scene file %s: %s, %.3f s\n", utf8Of(path).c_str(), describe(summary).c_str(), seconds);
    // A preview is drawn only with --preview and a scene that read back. It goes beside the scene,
    // with the extension replaced by .png.
    if (!options_.preview || !summary.read) return;
    std::filesystem::path picture = path;
    picture.replace_extension(".png");
    std::string problem;
    if (writeScenePreview(path, picture, problem)) {
        std::cout << "  preview " << utf8Of(picture) << std::endl;
    } else {
        std::cout << "  no preview: " << problem << std::endl;
    }
}

// The plug-in says whether it wrote the file by the export-finished
// dialog's text; the file is summarised only when it said so.
bool HostRunner::exportTo(const std::string& path, const std::string& origin) {
    std::filesystem::path absolute;
    try {
        // A relative path resolves against the current folder, which main made the work folder.
        // lexically_normal removes "." and ".." parts, so the answer and the messages show one
        // normal form.
        absolute = std::filesystem::absolute(pathFromUtf8(path)).lexically_normal();
    } catch (const std::exception& error) {
        return fail(origin, "cannot make a path of " + path + ": " + error.what());
    }
    // Both answers are queued before the command: the save answer with the path, and the OK press
    // on the export-finished dialog, which runCommand excuses if that dialog never shows.
    session().user().answerSave(PRO_TK_NO_ERROR, wideOf(absolute));
    session().user().press(kExportFinished, "ExportOk");
    const CommandRun run = runCommand("export", origin, kExportFinished);
    bool ok = run.ok;
    const standin::toolkit::Dialog* finished = nullptr;
    const auto dialogs = session().dialogs().all();
    // The last export-finished dialog the command opened is the one judged.
    for (std::size_t i = run.firstDialog; i < dialogs.size(); ++i) {
        if (dialogs[i]->name == kExportFinished) finished = dialogs[i];
    }
    const standin::toolkit::Component* label = finished != nullptr ? finished->find("ExportFinishedLabel") : nullptr;
    const std::wstring said = label != nullptr && label->text ? *label->text : std::wstring();
    // Three failures are checked in turn: no dialog, a label other than the written text, or that
    // text with no file on disk. Only the remaining case summarises the file.
    if (finished == nullptr) {
        std::cout << "  no scene file was written at " << utf8Of(absolute) << std::endl;
        ok = fail(origin, "the plug-in showed no export-finished dialog: no scene file at " + utf8Of(absolute));
    } else if (said != kExportWritten) {
        std::cout << "  no scene file was written at " << utf8Of(absolute) << std::endl;
        ok = fail(origin, "the plug-in said \"" + standin::toUtf8(said) + "\"");
    } else if (!std::filesystem::exists(absolute)) {
        ok = fail(origin, "the plug-in said the export finished, but there is no scene file at " + utf8Of(absolute));
    } else {
        reportExport(absolute, run.seconds);
    }
    std::fflush(stdout);
    return ok;
}

bool HostRunner::edit(const std::string& name, const std::string& origin) {
    // The UTF-8 name becomes wide text to match the keys of models_.
    auto found = models_.find(standin::fromUtf8(name));
    if (found == models_.end()) return fail(origin, "no model is named " + name);
    editModel(session(), static_cast<ProMdl>(found->second));
    std::cout << "> edit " << name << ": its faces moved up by one unit; new version stamp" << std::endl;
    return true;
}

bool HostRunner::queueSettings(const Step& step) {
    auto& user = session().user();
    // Words are key=value settings followed by exactly one button word at the end. "quality=0.5
    // nurbs=on render" sets the spinbox, ticks a check box and presses the export button, then
    // runs the settings command as a live send.
    if (step.words.empty()) return fail(step.origin, "settings needs a button last: ok, cancel, update or render");
    const std::map<std::string, const char*> checks = {{"nurbs", "Vellora_NURBS_Check"},
                                                       {"separate", "Vellora_Separate_Materials_Check"},
                                                       {"assembly", "Vellora_Use_Assembly_Materials_Check"},
                                                       {"mechanism", "Vellora_Mechanism_Prompt_Check"}};
    const std::map<std::string, const char*> buttons = {
        {"ok", "Vellora_OK"}, {"cancel", "Vellora_Cancel"}, {"update", "Vellora_Update"}, {"render", "Vellora_Export"}};
    for (std::size_t i = 0; i < step.words.size(); ++i) {
        const std::string& word = step.words[i];
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos) {
            auto button = buttons.find(word);
            // A word without '=' must be a button and must be last, so "ok nurbs=on" fails on
            // "ok".
            if (button == buttons.end() || i + 1 != step.words.size()) {
                return fail(step.origin, "\"" + word + "\" is not the closing button (ok, cancel, update, render)");
            }
            user.press(kSettings, button->second);
            continue;
        }
        const std::string key = word.substr(0, equals);
        const std::string value = word.substr(equals + 1);
        double number = 0;
        int integer = 0;
        bool on = false;
        // A value that does not parse falls through to the "cannot set" failure, as does an
        // unknown key. "update=..." is the update radio group, while a bare "update" is the
        // button.
        if (key == "quality" && parseNumber(value, number)) {
            user.setSpinbox(kSettings, "stepbox", number);
        } else if (key == "slider" && parseInteger(value, integer)) {
            user.setSlider(kSettings, "Vellora_Tess_Level_Slider", integer);
        } else if (key == "axis") {
            user.selectRadio(kSettings, "Vellora_Axis_Radiogroup", value);
        } else if (key == "update") {
            user.selectRadio(kSettings, "Vellora_Update_Radiogroup", value);
        } else if (checks.count(key) != 0 && parseOnOff(value, on)) {
            user.setCheck(kSettings, checks.at(key), on);
        } else {
            return fail(step.origin, "cannot set \"" + word + "\"");
        }
    }
    // Settings with no button pass the loop, since every word had '='; this catches them.
    if (buttons.count(step.words.back()) == 0) return fail(step.origin, "settings needs a button last");
    // Its Render and Update buttons send live as the commands do.
    return runTimed("settings", step.words.back() == "render" || step.words.back() == "update", step.origin);
}

// Answers queued for the next command; false when the words do not fit the
// answer named by the verb.
bool HostRunner::queueAnswer(const Step& step) {
    auto& s = session();
    auto& user = s.user();
    const auto& w = step.words;
    double number = 0;
    int integer = 0;
    bool on = false;
    // Each verb needs its own word count; a mismatch returns false without queuing, and runStep
    // reports the wrong words. "cancel" answers save and open with a user abort and no path.
    if ((step.verb == "save" || step.verb == "open") && w.size() == 1) {
        const bool cancel = w[0] == "cancel";
        // A relative path is made absolute against the current folder, the work folder.
        const std::optional<std::wstring> path =
            cancel ? std::nullopt
                   : std::optional<std::wstring>(wideOf(std::filesystem::absolute(pathFromUtf8(w[0]))));
        if (step.verb == "save") user.answerSave(cancel ? PRO_TK_USER_ABORT : PRO_TK_NO_ERROR, path);
        else user.answerOpen(cancel ? PRO_TK_USER_ABORT : PRO_TK_NO_ERROR, path);
    } else if (step.verb == "press" && w.size() == 2) {
        user.press(w[0], w[1]);
    } else if (step.verb == "spinbox" && w.size() == 3 && parseNumber(w[2], number)) {
        user.setSpinbox(w[0], w[1], number);
    } else if (step.verb == "slider" && w.size() == 3 && parseInteger(w[2], integer)) {
        user.setSlider(w[0], w[1], integer);
    } else if (step.verb == "check" && w.size() == 3 && parseOnOff(w[2], on)) {
        user.setCheck(w[0], w[1], on);
    } else if (step.verb == "radio" && w.size() == 3) {
        user.selectRadio(w[0], w[1], w[2]);
    } else if (step.verb == "type" && w.size() >= 2) {
        std::string text;
        // w[0] and w[1] name the dialog and the component. Words from the third on are joined with
        // single spaces, and with only two words the text is empty.
        for (std::size_t i = 2; i < w.size(); ++i) text += (i > 2 ? " " : "") + w[i];
        user.type(w[0], w[1], standin::fromUtf8(text));
    } else if (step.verb == "close" && w.size() == 1) {
        user.closeFrame(w[0]);
    } else if (step.verb == "simprep" && w.size() == 1) {
        // Takes cancel or an integer id. Otherwise it reports and returns false, and runStep adds
        // its own "wrong words" failure.
        if (w[0] == "cancel") s.answerSimprep(PRO_TK_USER_ABORT);
        else if (parseInteger(w[0], integer)) s.answerSimprep(PRO_TK_NO_ERROR, integer);
        else return fail(step.origin, "simprep takes an id or cancel");
    } else if (step.verb == "pick" && !w.empty()) {
        // cancel ends the pick at once, and any later words are ignored.
        if (w[0] == "cancel") {
            s.answerPick(PRO_TK_USER_ABORT);
            return true;
        }
        std::vector<standin::toolkit::Pick> picks;
        // Each word is one pick: "top" gives an empty path, and "3/7" gives path ids 3 then 7. A
        // part that is not an integer fails the whole step, and nothing is queued.
        for (const std::string& word : w) {
            standin::toolkit::Pick pick;
            if (word != "top") {
                std::istringstream ids(word);
                std::string id;
                while (std::getline(ids, id, '/')) {
                    if (!parseInteger(id, integer)) return fail(step.origin, "a pick is top or ids joined by /");
                    pick.pathIds.push_back(integer);
                }
            }
            picks.push_back(pick);
        }
        s.answerPick(PRO_TK_NO_ERROR, picks);
    } else {
        return false;
    }
    return true;
}

bool HostRunner::runStep(const Step& step) {
    // Verbs are tried in this order: export, settings, edit and run, then a bare word naming a
    // command, then the answer verbs. So "export" with no path fails here instead of running the
    // export command.
    if (step.verb == "export") {
        if (step.words.size() != 1) return fail(step.origin, "export takes one path");
        return exportTo(step.words[0], step.origin);
    }
    if (step.verb == "settings") return queueSettings(step);
    if (step.verb == "edit") {
        if (step.words.size() != 1) return fail(step.origin, "edit takes one model name");
        return edit(step.words[0], step.origin);
    }
    if (step.verb == "run") {
        if (step.words.size() != 1) return fail(step.origin, "run takes one command name");
        return runLiveCommand(step.words[0], step.origin);
    }
    // A command name followed by words is not run here; it falls through to the answer verbs.
    if (step.words.empty() && !commandNamed(step.verb).empty()) return runLiveCommand(step.verb, step.origin);
    if (kAnswers.count(step.verb) == 0) return fail(step.origin, "unknown step \"" + step.verb + "\" (see --help)");
    if (!queueAnswer(step)) return fail(step.origin, "wrong words for \"" + step.verb + "\" (see --help)");
    return true;
}

int HostRunner::run(const std::vector<Step>& steps) {
    // If start fails, no step runs, but the module is still stopped and the verdict is still
    // printed.
    bool ok = start();
    if (ok) {
        // runStep is evaluated first, so every step runs even after an earlier failure.
        for (const Step& step : steps) ok = runStep(step) && ok;
        auto& user = session().user();
        // Anything still queued after the last step is a failure, since no command remained to
        // take it.
        if (user.pendingEvents() > 0 || user.pendingAnswers() > 0) {
            ok = fail("end", "answers given after the last command were never asked for");
        }
    }
    stop();
    // On Windows the installation's keys are in the real registry: none is
    // left behind.
    if (renderer_) standin::registry().clear();
    // Misuses are read after stop(), so those made during user_terminate are reported too.
    for (const std::string& misuse : session().misuses()) ok = fail("TOOLKIT", misuse);
    std::cout << (ok ? "Done." : "Done, with failures.") << std::endl;
    // Exit status is 0 or 1, while runHost uses 2 for a bad command line.
    return ok ? 0 : 1;
}

}  // namespace host
