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

// Splits one step into its verb and words at blanks; empty for a blank
// text or a comment ("#" first).
std::vector<std::string> splitWords(const std::string& text);

// The steps of a script file: one per line, blank lines and "#" comments
// skipped. False with a message when the file cannot be read.
bool readScript(const std::string& path, std::vector<Step>& steps, std::string& error);

// A step from one command-line argument.
Step stepFromArgument(const std::string& argument, int index);

// The help text.
const char* usageText();

}  // namespace host
