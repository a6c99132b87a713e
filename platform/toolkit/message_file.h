#pragma once
// The message-file format: one entry per key, four lines each,
//
//   velloraPluginRender        the key
//   Render                     the text (UTF-8)
//   #                          the translated text, or # when there is none
//   #                          end of the entry
//
// Blank lines between entries are allowed. A translated text, when given,
// is the text shown.

#include <string>
#include <vector>

namespace standin {
namespace toolkit {

struct MessageEntry {
    std::string key;
    std::wstring text;
    int line;  // 1-based line of the key
};

struct MessageFile {
    std::vector<MessageEntry> entries;  // in file order, the first of duplicate keys only
    std::vector<std::string> problems;  // "line N: ..." for each departure from the format
};

MessageFile parseMessageFile(const std::string& content);
// False when the file cannot be read.
bool readMessageFile(const std::string& path, MessageFile& out);

}  // namespace toolkit
}  // namespace standin
