#include "platform/toolkit/session.h"

#include <stdexcept>
#include <utility>

#include "platform/toolkit/array_ledger.h"
#include "platform/toolkit/dialog_engine.h"
#include "platform/toolkit/message_file.h"
#include "platform/windows/win_faults.h"
#include "platform/windows/win_utf8.h"

namespace standin {
namespace toolkit {

Session::Session() : arrays_(std::make_unique<ArrayLedger>()), dialogs_(std::make_unique<DialogEngine>()) {}
Session::~Session() = default;

void Session::reset() {
    models_.clear();
    commands_.clear();
    textFolder_.clear();
    messages_.clear();
    loadedMessageFiles_.clear();
    failureCodes_.clear();
    standin::clearFailures();
    calls_.clear();
    arrays_->clear();
    dialogs_->clear();
    misuses_.clear();
}

ProMdl Session::addModel(const std::wstring& name, int type) {
    if (name.size() > PRO_NAME_SIZE - 1) {
        throw std::invalid_argument("model name longer than Creo holds: " + describe(name.c_str()));
    }
    auto model = std::make_unique<pro_model>();
    model->name = name;
    model->type = type;
    models_.push_back(std::move(model));
    return models_.back().get();
}

ProMdl Session::addPart(const std::wstring& name) { return addModel(name, kPart); }
ProMdl Session::addAssembly(const std::wstring& name) { return addModel(name, kAssembly); }

pro_model* Session::findModel(ProMdl model) const {
    for (const auto& known : models_) {
        if (known.get() == model) return known.get();
    }
    return nullptr;
}

uiCmdCmdId Session::addCommand(const std::string& name) {
    if (ui_cmd_command* known = findCommand(name)) return known;
    auto command = std::make_unique<ui_cmd_command>();
    command->name = name;
    commands_.push_back(std::move(command));
    return commands_.back().get();
}

ui_cmd_command* Session::findCommand(uiCmdCmdId command) const {
    for (const auto& known : commands_) {
        if (known.get() == command) return known.get();
    }
    return nullptr;
}

ui_cmd_command* Session::findCommand(const std::string& name) const {
    for (const auto& known : commands_) {
        if (known->name == name) return known.get();
    }
    return nullptr;
}

void Session::setTextFolder(const std::string& folder) { textFolder_ = folder; }

void Session::addMessage(const std::wstring& file, const std::string& key, const std::wstring& text) {
    messages_[file][key] = text;
}

bool Session::loadMessageFile(const std::wstring& file, const std::string& path) {
    MessageFile parsed;
    if (!readMessageFile(path, parsed)) return false;
    auto& texts = messages_[file];
    for (const MessageEntry& entry : parsed.entries) texts.emplace(entry.key, entry.text);
    loadedMessageFiles_.insert(file);
    return true;
}

const std::wstring* Session::findMessage(const std::wstring& file, const std::string& key) {
    if (!textFolder_.empty() && loadedMessageFiles_.count(file) == 0) {
        loadedMessageFiles_.insert(file);  // one attempt per file, found or not
        loadMessageFile(file, textFolder_ + "/" + describe(file.c_str()));
    }
    auto inFile = messages_.find(file);
    if (inFile == messages_.end()) return nullptr;
    auto text = inFile->second.find(key);
    return text == inFile->second.end() ? nullptr : &text->second;
}

void Session::failCall(const std::string& function, int times, ProError code) {
    failureCodes_[function] = code;
    standin::failCall(function, times);
}

ProError Session::takeFailure(const char* function) {
    if (!standin::consumeFailure(function)) return PRO_TK_NO_ERROR;
    auto code = failureCodes_.find(function);
    return code == failureCodes_.end() ? PRO_TK_GENERAL_ERROR : code->second;
}

ProError Session::record(const char* function, std::string arguments, ProError result) {
    calls_.push_back(CallRecord{function, std::move(arguments), result});
    return result;
}

std::vector<CallRecord> Session::callsOf(const std::string& function) const {
    std::vector<CallRecord> found;
    for (const CallRecord& call : calls_) {
        if (call.function == function) found.push_back(call);
    }
    return found;
}

std::size_t Session::liveArrayCount() const { return arrays_->size(); }

ScriptedUser& Session::user() { return dialogs_->user(); }

void Session::reportMisuse(std::string what) { misuses_.push_back(std::move(what)); }

Session& session() {
    static Session instance;
    return instance;
}

std::string describe(const wchar_t* text) {
    if (text == nullptr) return "(null)";
    return standin::toUtf8(text);
}

std::string describe(const char* text) { return text == nullptr ? "(null)" : text; }

}  // namespace toolkit
}  // namespace standin
