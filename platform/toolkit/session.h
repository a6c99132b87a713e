#pragma once
// The in-memory Creo session behind the TOOLKIT calls, and its control API
// for tests: build models, register commands, load message files, make any
// call fail, and read back what the plug-in did (call log, icons, arrays it
// still holds, misuse the stand-in noticed). One session per process, reset
// between tests.

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/toolkit/pro_types.h"

// The records behind the opaque handles. Their tags are the TOOLKIT's handle
// types, so a handle is a typed pointer to its record.
struct pro_model {
    std::wstring name;  // without extension, at most PRO_NAME_SIZE - 1 characters
    int type = 0;       // standin::toolkit::kAssembly or kPart
};

struct ui_cmd_command {
    std::string name;
    std::vector<std::string> icons;  // every icon set, oldest first; the last one shows
};

namespace standin {
namespace toolkit {

constexpr int kAssembly = 1;
constexpr int kPart = 2;

struct CallRecord {
    std::string function;
    std::string arguments;  // the arguments that identify the call, as text
    ProError result;
};

class ArrayLedger;
class DialogEngine;
class ScriptedUser;

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Forgets everything: models, commands, messages, arrays still held (they
    // are freed), the call log, misuse reports and pending failures,
    // including those of the Windows stand-in.
    void reset();

    // Models. Names longer than PRO_NAME_SIZE - 1 characters are refused with
    // std::invalid_argument: Creo cannot hold them.
    ProMdl addPart(const std::wstring& name);
    ProMdl addAssembly(const std::wstring& name);
    pro_model* findModel(ProMdl model) const;  // null for a handle the session did not make

    // Commands. A name already known gives its existing id.
    uiCmdCmdId addCommand(const std::string& name);
    ui_cmd_command* findCommand(uiCmdCmdId command) const;
    ui_cmd_command* findCommand(const std::string& name) const;

    // Message files, by the file name the plug-in passes. The folder, when
    // set, is where a message file not yet known is read from on first use.
    void setTextFolder(const std::string& folder);
    void addMessage(const std::wstring& file, const std::string& key, const std::wstring& text);
    // Reads a file in the message-file format (message_file.h); false when it
    // cannot be read. Keys already known keep their texts.
    bool loadMessageFile(const std::wstring& file, const std::string& path);
    const std::wstring* findMessage(const std::wstring& file, const std::string& key);

    // Failures: the next `times` calls of `function` (-1: all until reset)
    // return `code` and write nothing.
    void failCall(const std::string& function, int times = 1, ProError code = PRO_TK_GENERAL_ERROR);
    // The code the named call must return now, or PRO_TK_NO_ERROR; every call
    // asks this first.
    ProError takeFailure(const char* function);

    // Call log: every call, in order.
    ProError record(const char* function, std::string arguments, ProError result);
    const std::vector<CallRecord>& calls() const { return calls_; }
    std::vector<CallRecord> callsOf(const std::string& function) const;

    // TOOLKIT arrays handed out and not yet freed.
    ArrayLedger& arrays() { return *arrays_; }
    std::size_t liveArrayCount() const;

    // Dialogs built with ProUI, the scripted user who answers them and the
    // file dialogs, and the strings the dialog calls hand out.
    DialogEngine& dialogs() { return *dialogs_; }
    ScriptedUser& user();

    // Uses of the TOOLKIT that would corrupt a real session (freeing what the
    // session did not hand out, ...); tests expect none.
    void reportMisuse(std::string what);
    const std::vector<std::string>& misuses() const { return misuses_; }

private:
    std::vector<std::unique_ptr<pro_model>> models_;
    std::vector<std::unique_ptr<ui_cmd_command>> commands_;
    std::string textFolder_;
    std::map<std::wstring, std::map<std::string, std::wstring>> messages_;
    std::set<std::wstring> loadedMessageFiles_;
    std::map<std::string, ProError> failureCodes_;
    std::vector<CallRecord> calls_;
    std::unique_ptr<ArrayLedger> arrays_;
    std::unique_ptr<DialogEngine> dialogs_;
    std::vector<std::string> misuses_;

    ProMdl addModel(const std::wstring& name, int type);
};

// The process's session.
Session& session();

// Text of wide strings for the call log and error messages (UTF-8).
std::string describe(const wchar_t* text);
std::string describe(const char* text);

}  // namespace toolkit
}  // namespace standin
