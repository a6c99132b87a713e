/*
 * Parses the four-line entry format into MessageEntry records and a list of "line N: ..."
 * problems, carrying on past each fault rather than stopping at the first. readMessageFile loads
 * the whole file as bytes and hands it to parseMessageFile. That function splits lines, skips
 * blank lines between entries, takes four lines per entry and keeps only the first entry of each
 * key.
 */
#include "platform/toolkit/message_file.h"

#include <fstream>
#include <set>
#include <sstream>

#include "platform/windows/win_utf8.h"

namespace standin {
namespace toolkit {
namespace {

std::vector<std::string> splitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(content);
    while (std::getline(in, line)) {
        // Without this, a CRLF file's end line "#\r" would not match "#".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Any non-empty line without a space or tab is a key, including "#".
bool isKey(const std::string& line) {
    if (line.empty()) return false;
    for (char c : line) {
        if (c == ' ' || c == '\t') return false;
    }
    return true;
}

std::string at(std::size_t index, const std::string& what) {
    return "line " + std::to_string(index + 1) + ": " + what;
}

}  // namespace

MessageFile parseMessageFile(const std::string& content) {
    MessageFile file;
    const std::vector<std::string> lines = splitLines(content);
    std::set<std::string> seen;
    std::size_t i = 0;
    while (i < lines.size()) {
        if (lines[i].empty()) {
            ++i;
            continue;
        }
        const std::size_t keyLine = i;
        // The entry needs lines i to i+3. With 6 lines and a key at index 3, 3 + 3 = 6 >= 6, so it
        // is reported cut short and parsing stops.
        if (i + 3 >= lines.size()) {
            file.problems.push_back(at(keyLine, "entry \"" + lines[keyLine] + "\" is cut short"));
            break;
        }
        const std::string& key = lines[i];
        const std::string& text = lines[i + 1];
        const std::string& translated = lines[i + 2];
        const std::string& end = lines[i + 3];
        // All four lines are consumed before the checks, so a rejected entry still moves parsing
        // on by four lines.
        i += 4;
        if (!isKey(key)) {
            file.problems.push_back(at(keyLine, "\"" + key + "\" is not a key"));
            continue;
        }
        // A wrong end line is only reported; the entry is still kept.
        if (end != "#") file.problems.push_back(at(keyLine + 3, "entry \"" + key + "\" does not end with #"));
        if (!seen.insert(key).second) {
            file.problems.push_back(at(keyLine, "key \"" + key + "\" appears again"));
            continue;
        }
        // An empty or "#" translation line means the original text is shown.
        const bool hasTranslation = !translated.empty() && translated != "#";
        std::wstring shown;
        // On failure the problem points at the converted line, and the entry is still added with
        // whatever shown holds.
        if (!standin::fromUtf8Strict(hasTranslation ? translated : text, shown)) {
            file.problems.push_back(at(keyLine + (hasTranslation ? 2 : 1), "text of \"" + key + "\" is not UTF-8"));
        }
        file.entries.push_back(MessageEntry{key, shown, static_cast<int>(keyLine) + 1});
    }
    return file;
}

bool readMessageFile(const std::string& path, MessageFile& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    // On a failed read, out is left unchanged.
    if (in.bad()) return false;
    out = parseMessageFile(content.str());
    return true;
}

}  // namespace toolkit
}  // namespace standin
