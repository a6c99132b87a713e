#include "platform/host/host_script.h"

#include <fstream>
#include <sstream>

namespace host {

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (words.empty() && word[0] == '#') break;
        words.push_back(word);
    }
    return words;
}

namespace {

Step makeStep(const std::vector<std::string>& words, std::string origin) {
    Step step;
    step.verb = words.front();
    step.words.assign(words.begin() + 1, words.end());
    step.origin = std::move(origin);
    return step;
}

}  // namespace

bool readScript(const std::string& path, std::vector<Step>& steps, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the script " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::vector<std::string> words = splitWords(line);
        if (!words.empty()) steps.push_back(makeStep(words, path + ":" + std::to_string(number)));
    }
    return true;
}

Step stepFromArgument(const std::string& argument, int index) {
    std::vector<std::string> words = splitWords(argument);
    if (words.empty()) words.push_back("");
    return makeStep(words, "argument " + std::to_string(index));
}

const char* usageText() {
    return R"(vellora_host: runs the Vellora plug-in for Creo the way Creo runs it, on this
machine's stand-ins. It loads the plug-in module with LoadLibraryW, calls
user_initialize, opens a model, runs the steps below in order (answering every
dialog from them), prints what the user would see, and calls user_terminate.

Usage: vellora_host [options] [step ...]

Options:
  --help                 this text
  --plugin PATH          the plug-in module (default: the one built with the host)
  --resources DIR        where vellora_plugin_msg.txt is (default: the project's resources)
  --work DIR             working folder: the settings file, the sample's texture
                         and frame file (default: the current folder)
  --model sample         the sample assembly (default)
  --model large N        a generated assembly of N components (4 parts of
                         --surfaces S surfaces of --cells C x C cells; 8 and 8)
  --script FILE          steps from FILE, one per line ("#" starts a comment),
                         run before the steps of the command line
  --preview              after each Export, draw the scene file's preview
                         beside it (same name, ".png")
  --renderer DIR         set up a stand-in renderer installation in DIR (live
                         library, renderer program, ports, registry) so that
                         Render starts a renderer and Update reaches it
  --quiet                print no dialogs, only the summaries

Steps (one command-line argument each; quote steps with blanks):
  export PATH            Export to PATH: answers the save dialog and the
                         finished dialog, then runs the Export command
  settings WORD...       Settings: each WORD sets a control, then the last one
                         presses a button. Controls: quality=0.5 slider=5000
                         axis=yaxis|zaxis|... update=automatic|manual
                         nurbs=on|off separate=on|off assembly=on|off
                         mechanism=on|off. Buttons: ok cancel update render
  render                 the Render command
  update                 the Update command
  manual | automatic     the selection commands
  run NAME               any registered command by name (VL9_Plugin_Export)
  edit MODEL             edit a model (its faces move up, its stamp changes)
  Answers, queued for the next command that asks:
  save PATH | save cancel          the save dialog
  open PATH | open cancel          the open dialog (the frame file: sample.fra)
  press DIALOG BUTTON              a push button
  spinbox DIALOG NAME NUMBER       slider DIALOG NAME INTEGER
  check DIALOG NAME on|off         radio DIALOG GROUP NAME
  type DIALOG PANEL TEXT           close DIALOG (its window frame)
  pick top | pick ID/ID... | pick cancel    the manual pick of Update
  simprep ID | simprep cancel               the simplified-representation choice

With no step the host exports the model to sample.vlb in the working folder.
The exit code is 0 when every step did what it asked, 1 when a command failed
or a step did not fit what the plug-in showed, 2 for a bad command line.

Example:
  vellora_host --renderer /tmp/vr "settings quality=0.5 ok" "export /tmp/car.vlb" \
               render "edit CUBE" update
)";
}

}  // namespace host
