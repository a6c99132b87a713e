/*
 * Turns what the person running the host writes into Step values. readScript reads a whole file,
 * drops a leading UTF-8 byte-order mark, cuts the text at newlines and hands each line to
 * splitWords; stepFromArgument hands one command-line argument to splitWords the same way. Each
 * split that yields words becomes a Step through makeStep: the first word is the verb, the rest
 * are its words, and the origin names the file line or the argument index for later messages. The
 * first failure stops reading and its message goes into `error`; steps pushed before it stay in
 * the vector.
 */
#include "platform/host/host_script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/host/host_paths.h"
#include "platform/renderer/file_bytes.h"

namespace host {

namespace {

// The six ASCII whitespace characters, compared directly so that no byte of a UTF-8 sequence (0x80
// and up) is ever taken for a blank.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

// Skips blanks, then gathers characters up to the next blank outside quotes. A quoted part is
// appended without its quotes and joins whatever touches it, so ab"c d"e gives the one word abc
// de. An empty pair "" still yields a word, an empty one.
bool splitWords(const std::string& text, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && isBlank(text[at])) ++at;
        if (at == text.size()) return true;
        // A '#' starts a comment only at the start of the first word: `export #x` keeps the word
        // #x, and a quoted "#" first is kept as well.
        if (words.empty() && text[at] == '#') return true;
        std::string word;
        while (at < text.size() && !isBlank(text[at])) {
            if (text[at] != '"') {
                word += text[at++];
                continue;
            }
            // The first later quote closes the part, so a quote cannot appear inside a quoted
            // part.
            const std::size_t close = text.find('"', at + 1);
            if (close == std::string::npos) {
                // Emptied so that the caller never sees a partial split; the character position in
                // the message counts from 1.
                words.clear();
                error = "the double quote at character " + std::to_string(at + 1) + " is not closed";
                return false;
            }
            word.append(text, at + 1, close - at - 1);
            at = close + 1;
        }
        words.push_back(word);
    }
}

namespace {

// Needs at least one word, since front() on an empty vector is undefined; stepFromArgument
// supplies an empty word for this reason.
Step makeStep(const std::vector<std::string>& words, std::string origin) {
    Step step;
    step.verb = words.front();
    step.words.assign(words.begin() + 1, words.end());
    step.origin = std::move(origin);
    return step;
}

}  // namespace

namespace {

// The reason the system gave, after a colon; nothing when it gave none.
std::string reasonOf(int code) { return code != 0 ? std::string(": ") + std::strerror(code) : std::string(); }

// The whole file; false with a message when it cannot be read. A folder is
// refused before it is opened: some systems open one and tell a size no
// file has.
bool readScriptText(const std::string& path, std::string& text, std::string& error) {
    const std::filesystem::path name = pathFromUtf8(path);
    std::error_code ignored;
    // With an error_code this call does not throw; when the query fails it gives false, and the
    // open below then reports the reason.
    if (std::filesystem::is_directory(name, ignored)) {
        error = "cannot read the script " + path + ": it is a folder";
        return false;
    }
    // Cleared so that a reason left by an earlier call is not reported for this failure; when
    // errno stays 0, reasonOf adds nothing.
    errno = 0;
    std::FILE* file = openFile(name, "rb");
    if (file == nullptr) {
        error = "cannot read the script " + path + reasonOf(errno);
        return false;
    }
    errno = 0;
    const bool read = renderer::readAll(file, text);
    // Taken before fclose, which may set errno itself.
    const int code = errno;
    std::fclose(file);
    if (!read) error = "cannot read the script " + path + reasonOf(code);
    return read;
}

}  // namespace

bool readScript(const std::string& path, std::vector<Step>& steps, std::string& error) {
    std::string text;
    if (!readScriptText(path, text, error)) return false;
    // An editor's byte-order mark is not part of the first step.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    std::size_t start = 0;
    // Lines are numbered from 1 with blank and comment lines counted, so origins match an editor's
    // line numbers. The loop stops once start passes the end of the text, so a final newline adds
    // no empty line: for "a\n", end is 1 and start becomes 2. A CRLF line keeps its '\r', which
    // splitWords treats as a blank outside quotes.
    for (int number = 1; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string origin = path + ":" + std::to_string(number);
        const std::string line = text.substr(start, end - start);
        // Every name the step hands on would end at the NUL: the step would
        // run shorter than written.
        const std::size_t nul = line.find('\0');
        if (nul != std::string::npos) {
            error = origin + ": the line holds a NUL byte at character " + std::to_string(nul + 1);
            return false;
        }
        std::vector<std::string> words;
        std::string problem;
        if (!splitWords(line, words, problem)) {
            error = origin + ": " + problem;
            return false;
        }
        // A blank or comment line yields no words and adds no step, but its number is still used
        // up.
        if (!words.empty()) steps.push_back(makeStep(words, origin));
        start = end + 1;
    }
    return true;
}

bool stepFromArgument(const std::string& argument, int index, Step& step, std::string& error) {
    const std::string origin = "argument " + std::to_string(index);
    std::vector<std::string> words;
    std::string problem;
    if (!splitWords(argument, words, problem)) {
        error = origin + ": " + problem;
        return false;
    }
    // An empty or blank argument, or one that is only a comment, still becomes one step with an
    // empty verb rather than vanishing.
    if (words.empty()) words.push_back("");
    step = makeStep(words, origin);
    return true;
}

// The raw string literal has static storage, so the returned pointer stays valid for the whole
// run.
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

Steps (one command-line argument each; quote steps with blanks). Within a
step a double quote keeps blanks: "export \"my car.vlb\"" on the command
line, export "my car.vlb" in a script.
  export PATH            Export to PATH: answers the save dialog and the
                         finished dialog, then runs the Export command; it
                         fails when the plug-in does not report the file
                         written ("The export has finished.")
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
Script files are UTF-8. A path longer than the save dialog's 259 characters
cannot be chosen: the Export step fails and writes nothing.
The exit code is 0 when every step did what it asked, 1 when a command failed
or a step did not fit what the plug-in showed (an Export the plug-in did not
report written; a Render or Update that printed "Failed" or whose renderer
stored no scene that reads back), 2 for a bad command line.

Example:
  vellora_host --renderer /tmp/vr "settings quality=0.5 ok" "export /tmp/car.vlb" \
               render "edit CUBE" update
)";
}

}  // namespace host
