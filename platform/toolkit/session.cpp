/*
 * Holds the in-memory state behind the TOOLKIT calls. Records below models are found through one
 * hash map from record address to kind and owner, which registerHandle fills and the typed find
 * methods read. Scripted pick and simprep answers sit in queues the calls drain in order, and
 * keepPicks turns a pick into selection records kept until reset. A call asks takeFailure whether
 * it must fail and logs itself through record, which counts it and, unless quiet, appends it to
 * the log. reset empties this state but keeps the per-function counters in place at zero.
 */
#include "platform/toolkit/session.h"

#include <stdexcept>
#include <utility>

#include "platform/toolkit/array_ledger.h"
#include "platform/toolkit/dialog_engine.h"
#include "platform/toolkit/pro_asmcomp.h"
#include "platform/toolkit/message_file.h"
#include "platform/toolkit/pointer_text.h"
#include "platform/windows/win_faults.h"
#include "platform/windows/win_utf8.h"

namespace standin {
namespace toolkit {

// arrays_ receives a reference to *ledger_; this works because ledger_ is declared before arrays_,
// and declaration order, not this list, sets initialization order.
Session::Session()
    : ledger_(std::make_unique<AllocationLedger>()),
      arrays_(std::make_unique<ArrayLedger>(*ledger_)),
      dialogs_(std::make_unique<DialogEngine>()) {}
Session::~Session() = default;

void Session::reset() {
    models_.clear();
    knownModels_.clear();
    handles_.clear();
    stamps_.clear();
    current_ = nullptr;
    mode_ = 0;
    stampCounter_ = 0;
    defaultAppearance_.reset();
    defaultTexture_.reset();
    textureFiles_.clear();
    visibleLooks_.clear();
    visibleLookFallback_ = false;
    pickAnswers_.clear();
    simprepAnswers_.clear();
    selections_.clear();
    lastPicks_.clear();
    commands_.clear();
    commandsByName_.clear();
    knownCommands_.clear();
    textFolder_.clear();
    messages_.clear();
    loadedMessageFiles_.clear();
    failureCodes_.clear();
    delayedFailures_.clear();
    // Pending failures live in two places: codes and countdowns here, and remaining counts in the
    // shared failure store that failCall feeds, so both are cleared.
    standin::clearFailures();
    quiet_ = false;
    calls_.clear();
    // Call sites keep references to their counters.
    for (auto& count : callCounts_) count.second = 0;
    dialogs_->clear();
    ledger_->clear();
    misuses_.clear();
}

// Checks the address against the set of models made, without dereferencing it, so any other
// pointer gives null.
pro_model* Session::findModel(ProMdl model) const {
    return knownModels_.count(model) != 0 ? model : nullptr;
}

// Both address and kind must match: a surface handle passed to findEdge gives null. The const_cast
// only lets the typed finders cast the stored key back.
void* Session::findHandle(HandleKind kind, const void* handle) const {
    auto found = handles_.find(handle);
    if (found == handles_.end() || found->second.kind != kind) return nullptr;
    return const_cast<void*>(handle);
}

pro_surface* Session::findSurface(const void* h) const { return static_cast<pro_surface*>(findHandle(HandleKind::Surface, h)); }
pro_contour* Session::findContour(const void* h) const { return static_cast<pro_contour*>(findHandle(HandleKind::Contour, h)); }
pro_edge* Session::findEdge(const void* h) const { return static_cast<pro_edge*>(findHandle(HandleKind::Edge, h)); }
pro_facet_set* Session::findFacetSet(const void* h) const {
    return static_cast<pro_facet_set*>(findHandle(HandleKind::FacetSet, h));
}
pro_facet* Session::findFacet(const void* h) const { return static_cast<pro_facet*>(findHandle(HandleKind::Facet, h)); }
pro_quilt* Session::findQuilt(const void* h) const { return static_cast<pro_quilt*>(findHandle(HandleKind::Quilt, h)); }
pro_view* Session::findView(const void* h) const { return static_cast<pro_view*>(findHandle(HandleKind::View, h)); }
pro_verstamp* Session::findVerstamp(const void* h) const {
    return static_cast<pro_verstamp*>(findHandle(HandleKind::Verstamp, h));
}
pro_selection* Session::findSelection(const void* h) const {
    return static_cast<pro_selection*>(findHandle(HandleKind::Selection, h));
}

// Works for a handle of any kind, unlike the typed finders.
pro_model* Session::ownerOf(const void* handle) const {
    auto found = handles_.find(handle);
    return found == handles_.end() ? nullptr : found->second.owner;
}

// Registering an address again overwrites its kind and owner.
void Session::registerHandle(HandleKind kind, const void* record, pro_model* owner) {
    handles_[record] = HandleEntry{kind, owner};
}

// Only feature items are looked up; any other item type, or an owner the session did not make,
// gives null before the model is read.
Feature* Session::findFeature(ProMdl owner, int itemType, int id) const {
    if (itemType != kItemFeature || findModel(owner) == nullptr) return nullptr;
    return owner->features.find(id);
}

// A new record is made only when the model's stamp has moved since the last one. With a record for
// stamp 4, a touch to 5 makes a second record; the old one stays in stamps_ and stays registered,
// so a stamp read before still resolves and compares different.
pro_verstamp* Session::stampOf(pro_model& model) {
    if (model.stampRecord == nullptr || model.stampRecord->counter != model.stamp) {
        stamps_.push_back(std::make_unique<pro_verstamp>(pro_verstamp{&model, model.stamp}));
        model.stampRecord = stamps_.back().get();
        registerHandle(HandleKind::Verstamp, model.stampRecord, &model);
    }
    return model.stampRecord;
}

std::string Session::describeModel(ProMdl model) const {
    if (model == nullptr) return "(null model)";
    if (findModel(model) == nullptr) return "(unknown model)";
    return describe(model->name.c_str());
}

// The whole list is checked before anything is queued, so a throwing call leaves the queue
// unchanged.
void Session::answerPick(ProError code, std::vector<Pick> picks) {
    for (const Pick& pick : picks) {
        if (pick.pathIds.size() > static_cast<std::size_t>(PRO_MAX_ASSEM_LEVEL)) {
            throw std::invalid_argument("pick deeper than " + std::to_string(PRO_MAX_ASSEM_LEVEL) + " levels");
        }
    }
    pickAnswers_.push_back(PickAnswer{code, std::move(picks)});
}

void Session::answerSimprep(ProError code, std::optional<int> repId) {
    simprepAnswers_.push_back(SimprepAnswer{code, repId});
}

std::optional<PickAnswer> Session::takePickAnswer() { return takeFront(pickAnswers_); }
std::optional<SimprepAnswer> Session::takeSimprepAnswer() { return takeFront(simprepAnswers_); }

// lastPicks_ is cleared and refilled, so the array handed out for the previous pick is reused for
// this one. The records themselves stay in selections_, so earlier selection handles still
// resolve. No picks give a null array.
ProSelection* Session::keepPicks(pro_model* top, const std::vector<Pick>& picks) {
    lastPicks_.clear();
    for (const Pick& pick : picks) {
        selections_.push_back(std::make_unique<pro_selection>(pro_selection{top, pick.pathIds, pick.readable}));
        registerHandle(HandleKind::Selection, selections_.back().get(), top);
        lastPicks_.push_back(selections_.back().get());
    }
    return lastPicks_.empty() ? nullptr : lastPicks_.data();
}

// A known name returns its existing id. A new command goes into three containers: commands_ owns
// it and keeps the order, the name map serves name look-ups, and the pointer set serves id
// look-ups.
uiCmdCmdId Session::addCommand(const std::string& name) {
    if (ui_cmd_command* known = findCommand(name)) return known;
    auto command = std::make_unique<ui_cmd_command>();
    command->name = name;
    commands_.push_back(std::move(command));
    ui_cmd_command* added = commands_.back().get();
    commandsByName_.emplace(name, added);
    knownCommands_.insert(added);
    return added;
}

// Membership in the set decides, so an id the session did not make gives null without being
// dereferenced.
ui_cmd_command* Session::findCommand(uiCmdCmdId command) const {
    return knownCommands_.count(command) != 0 ? command : nullptr;
}

ui_cmd_command* Session::findCommand(const std::string& name) const {
    auto found = commandsByName_.find(name);
    return found == commandsByName_.end() ? nullptr : found->second;
}

std::vector<const ui_cmd_command*> Session::commands() const {
    std::vector<const ui_cmd_command*> all;
    all.reserve(commands_.size());
    for (const auto& command : commands_) all.push_back(command.get());
    return all;
}

// A command without an access function counts as available. The access answer is logged as its own
// entry before the invokeCommand entry; when the action runs, its own return value is what comes
// back, not a logged code.
int Session::invokeCommand(const std::string& name) {
    ui_cmd_command* command = findCommand(name);
    if (command == nullptr || !command->registered || command->action == nullptr) {
        return record("invokeCommand", describe(name.c_str()), PRO_TK_E_NOT_FOUND);
    }
    // The access function is asked with the mode the menus ask in.
    const uiCmdAccessState access = command->access != nullptr ? command->access(0) : ACCESS_AVAILABLE;
    record("uiCmdAccessFn", describe(name.c_str()), access);
    if (access != ACCESS_AVAILABLE) return record("invokeCommand", describe(name.c_str()), PRO_TK_BAD_CONTEXT);
    record("invokeCommand", describe(name.c_str()), PRO_TK_NO_ERROR);
    return command->action(command, nullptr, nullptr);
}

void Session::setTextFolder(const std::string& folder) { textFolder_ = folder; }

// Replaces any text already stored for this key.
void Session::addMessage(const std::wstring& file, const std::string& key, const std::wstring& text) {
    messages_[file][key] = text;
}

// An unreadable file returns false without marking the file loaded here.
bool Session::loadMessageFile(const std::wstring& file, const std::string& path) {
    MessageFile parsed;
    if (!readMessageFile(path, parsed)) return false;
    auto& texts = messages_[file];
    // emplace keeps a key already present, so texts from addMessage win over the file's.
    for (const MessageEntry& entry : parsed.entries) texts.emplace(entry.key, entry.text);
    loadedMessageFiles_.insert(file);
    return true;
}

// With a folder set, the first look-up of a file reads folder, "/" and the file name in UTF-8;
// folder "text" and file msg.txt read text/msg.txt. The returned pointer points into the session's
// map, which reset clears.
const std::wstring* Session::findMessage(const std::wstring& file, const std::string& key) {
    if (!textFolder_.empty() && loadedMessageFiles_.count(file) == 0) {
        // Marked before reading, so a missing or unreadable file is not tried again on later
        // look-ups.
        loadedMessageFiles_.insert(file);  // one attempt per file, found or not
        loadMessageFile(file, textFolder_ + "/" + describe(file.c_str()));
    }
    auto inFile = messages_.find(file);
    if (inFile == messages_.end()) return nullptr;
    auto text = inFile->second.find(key);
    return text == inFile->second.end() ? nullptr : &text->second;
}

// The code is kept here by name; the count goes to the shared failure store, which takeFailure
// consumes.
void Session::failCall(const std::string& function, int times, ProError code) {
    failureCodes_[function] = code;
    standin::failCall(function, times);
}

// Only a countdown is stored; the failure is armed later, in takeFailure.
void Session::failCallAfter(const std::string& function, int passing, ProError code) {
    failureCodes_[function] = code;
    delayedFailures_[function] = passing;
}

// For failCallAfter(f, 2): the first call reads 2 and the second reads 1, so both pass; the third
// reads 0, arms one failure and consumes it at once. A failure armed without a code stored here
// gives PRO_TK_GENERAL_ERROR.
ProError Session::takeFailure(const char* function) {
    // Skips the map look-up in the common case of no delayed failures.
    if (!delayedFailures_.empty()) {
        auto delayed = delayedFailures_.find(function);
        if (delayed != delayedFailures_.end() && delayed->second-- == 0) {
            delayedFailures_.erase(delayed);
            standin::failCall(function, 1);
        }
    }
    if (!standin::consumeFailure(function)) return PRO_TK_NO_ERROR;
    auto code = failureCodes_.find(function);
    return code == failureCodes_.end() ? PRO_TK_GENERAL_ERROR : code->second;
}

// The count grows even when quiet; returning result lets callers write return record(...).
ProError Session::record(const char* function, std::string arguments, ProError result) {
    ++callCounts_[function];
    if (!quiet_) calls_.push_back(CallRecord{function, std::move(arguments), result});
    return result;
}

// Copies matching entries in log order; when the log is quiet, the result is empty even if the
// count is not.
std::vector<CallRecord> Session::callsOf(const std::string& function) const {
    std::vector<CallRecord> found;
    for (const CallRecord& call : calls_) {
        if (call.function == function) found.push_back(call);
    }
    return found;
}

// Uses find, so asking about a function never called adds no counter, unlike callCounter.
std::size_t Session::callCount(const std::string& function) const {
    auto found = callCounts_.find(function);
    return found == callCounts_.end() ? 0 : found->second;
}

// A key that is not live in the ledger is reported as misuse naming the calling function, the
// pointer and the allocation kind.
bool Session::releaseAllocation(Allocation kind, const void* key, const char* function) {
    if (ledger_->release(kind, key)) return true;
    reportMisuse(std::string(function) + " of " + pointerText(key) + ", which is no live " + allocationName(kind));
    return false;
}

ScriptedUser& Session::user() { return dialogs_->user(); }

void Session::reportMisuse(std::string what) { misuses_.push_back(std::move(what)); }

// A function-local static, built on first use and shared by every caller in the process.
Session& session() {
    static Session instance;
    return instance;
}

// Null is shown as (null) rather than converted.
std::string describe(const wchar_t* text) {
    if (text == nullptr) return "(null)";
    return standin::toUtf8(text);
}

std::string describe(const char* text) { return text == nullptr ? "(null)" : text; }

}  // namespace toolkit
}  // namespace standin
