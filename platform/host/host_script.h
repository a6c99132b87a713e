#pragma once
// What the person running the host asks for: steps, from the command line
// (one argument each) or from a script file (one line each).

#include <string>
#include <vector>

namespace host {

struct Step {
    std::string verb;
    std::vector<std::string> words;  // after the verb
    std::string origin;              // "argument 3" or "script.txt:7", for messages
};

// Splits one step into its verb and words at blanks; a double quote opens
// and closes a part that keeps its blanks ("export \"my car.vlb\"") and is
// itself dropped. Empty for a blank text or a comment ("#" first, unquoted).
// False with a message for a quote that is not closed.
bool splitWords(const std::string& text, std::vector<std::string>& words, std::string& error);

// The steps of a script file (UTF-8): one per line, blank lines and "#"
// comments skipped. False with a message when the file cannot be read (a
// folder, missing, refused), or a line holds a NUL byte or does not split.
bool readScript(const std::string& path, std::vector<Step>& steps, std::string& error);

// A step from one command-line argument; false with a message when it does
// not split.
bool stepFromArgument(const std::string& argument, int index, Step& step, std::string& error);

// The help text.
const char* usageText();

}  // namespace host
