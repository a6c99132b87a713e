#pragma once
// The in-memory Creo session behind the TOOLKIT calls, and its control API
// for tests: build models, register commands, load message files, script the
// user's choices, make any call fail, and read back what the plug-in did
// (call log, allocations it still holds, misuse the stand-in noticed). One
// session per process, reset between tests; the records are in
// *_records.h.

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/toolkit/allocation_ledger.h"
#include "platform/toolkit/model_records.h"
#include "platform/toolkit/pro_command.h"
#include "platform/toolkit/pro_types.h"
#include "platform/toolkit/script_records.h"

// What ProCmdDesignate gave a command, with the texts its keys resolved to
// in the message file (absent for a key the file lacks).
struct CommandDesignation {
    std::string labelKey;
    std::string helpKey;
    std::string description;
    std::wstring messageFile;
    std::optional<std::wstring> label;
    std::optional<std::wstring> help;
};

struct ui_cmd_command {
    std::string name;
    bool registered = false;  // by ProCmdActionAdd, with the fields below
    uiCmdCmdActFn action = nullptr;
    uiCmdAccessFn access = nullptr;
    uiCmdPriority priority = 0;
    ProBoolean allowInNonActiveWindow = PRO_B_FALSE;
    ProBoolean allowInAccessoryWindow = PRO_B_FALSE;
    std::optional<CommandDesignation> designation;
    std::vector<std::string> icons;  // every icon set, oldest first; the last one shows
};

namespace standin {
namespace toolkit {

struct CallRecord {
    std::string function;
    std::string arguments;  // the arguments that identify the call, as text
    ProError result;
};

// Kinds of record a handle may point at, besides models and commands.
enum class HandleKind { Surface, Contour, Edge, FacetSet, Facet, View, Verstamp, Selection, Quilt };

class ArrayLedger;
class DialogEngine;
class ScriptedUser;

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Forgets everything: models, commands, messages, scripted answers,
    // allocations still held (they are freed), the call log, misuse reports
    // and pending failures, including those of the Windows stand-in.
    void reset();

    // ---- Models. Every builder refuses data Creo cannot hold with
    // std::invalid_argument, and touches the model it changes.
    // Names at most PRO_NAME_SIZE - 1 characters; the unit is the length
    // unit's name ("mm", "in", ...), absent when the unit cannot be read.
    ProMdl addPart(const std::wstring& name, std::optional<std::wstring> unit = std::nullopt);
    ProMdl addAssembly(const std::wstring& name, std::optional<std::wstring> unit = std::nullopt);
    // Any type number, for models the plug-in must leave alone.
    ProMdl addModel(const std::wstring& name, int type, std::optional<std::wstring> unit = std::nullopt);
    pro_model* findModel(ProMdl model) const;  // null for a handle the session did not make
    // Null: no model is open. Without a mode: 5 for an assembly, 1 otherwise.
    void setCurrent(ProMdl model, std::optional<int> mode = std::nullopt);
    pro_model* current() const { return current_; }
    int mode() const { return mode_; }
    void setUnit(ProMdl model, std::optional<std::wstring> unit);
    void setOutline(ProMdl model, const Point3& lower, const Point3& upper);
    // A new version stamp: stamps read before differ from stamps read after.
    void touch(ProMdl model);

    // Features in feature order; ids unique in their model.
    Feature& addFeature(ProMdl model, int id, int type = kFeatureOrdinary, int status = 0);
    // A component feature placing `placed` (null: the model cannot be read)
    // with the transform from its coordinates into the assembly's.
    Feature& addComponent(ProMdl assembly, int featureId, ProMdl placed, const Matrix& placement = identityMatrix());

    // ---- Geometry. A surface belongs to a feature of its model and joins
    // the solid's surface visit (setSolidSurfaceOrder replaces that list).
    pro_surface& addSurface(ProMdl model, int id, int featureId);
    void setSolidSurfaceOrder(ProMdl model, std::vector<int> surfaceIds);
    // Traversal 1, -1 or 0; absent when it cannot be read.
    pro_contour& addContour(pro_surface& surface, std::optional<int> traversal, std::vector<int> edgeIds);
    // Directions 0 or 1.
    pro_edge& addEdge(ProMdl model, int id, EdgeSide sideA, EdgeSide sideB);
    // A name at most PRO_NAME_SIZE - 1 characters; absent when unreadable.
    Body& addBody(ProMdl model, int id, std::optional<std::wstring> name, std::vector<int> surfaceIds);
    Quilt& addQuilt(ProMdl model, int id, int featureId, std::vector<int> surfaceIds);
    pro_facet_set& addFacetSet(ProMdl model, int id, std::vector<Facet> facets);
    void setTessellation(pro_surface& surface, TessScript script);
    void setIntfRecipe(ProMdl model, IntfRecipe recipe);

    // ---- Layers. Names at most PRO_NAME_SIZE - 1 characters; a display
    // status that cannot be read is absent. Ids count from 1.
    Layer& addLayer(ProMdl model, const std::wstring& name, std::optional<int> displayStatus,
                    std::vector<LayerItem> items);
    void setLayerItemStatus(ProMdl model, int itemType, int itemId, std::optional<int> status);

    // ---- Simplified representations, in visit order; paths at most 25 ids
    // and path sizes from -1 (skipped) to 25.
    SimpRep& addSimprep(ProMdl assembly, int id, const std::wstring& name, int defaultAction,
                        std::vector<SimprepItem> items);

    // ---- Looks. Absent clears. Appearance names and labels at most
    // PRO_NAME_SIZE - 1 characters, texture names and paths PRO_PATH_SIZE - 1.
    void setAppearance(ProMdl model, std::optional<Appearance> appearance);
    void setAppearance(pro_surface& surface, std::optional<Appearance> appearance);
    void setDefaultAppearance(std::optional<Appearance> appearance);  // for no item
    void setTexture(ProMdl model, std::optional<TextureName> name);
    void setTexture(pro_surface& surface, std::optional<TextureName> name);
    void setDefaultTexture(std::optional<TextureName> name);
    const std::optional<Appearance>& defaultAppearance() const { return defaultAppearance_; }
    const std::optional<TextureName>& defaultTexture() const { return defaultTexture_; }
    // Where the texture search finds a file name.
    void addTextureFile(const std::wstring& name, const std::wstring& fullPath);
    const std::wstring* findTextureFile(const std::wstring& name) const;
    // The Object TOOLKIT's visible look of `surface` under the component path
    // `pathIds` from the top model.
    void setVisibleLook(std::vector<int> pathIds, const pro_surface& surface, VisibleLook look);
    const VisibleLook* findVisibleLook(const std::vector<int>& pathIds, const pro_surface& surface) const;
    // The faults of every look set under `pathIds` (any surface), or set for
    // `surface` (any path), joined: the Object TOOLKIT makes the path and the
    // surface objects each knowing only its own half of a look's key.
    VisibleLook faultsUnder(const std::vector<int>& pathIds) const;
    VisibleLook faultsOf(const pro_surface& surface) const;
    // Without an entry, fall back to the surface's own appearance and texture.
    void setVisibleLookFallback(bool on) { visibleLookFallback_ = on; }
    bool visibleLookFallback() const { return visibleLookFallback_; }

    // ---- Views: names at most PRO_LINE_SIZE - 1 characters, unique per model.
    pro_view& addView(ProMdl model, const std::wstring& name, const Matrix& matrix);
    void setCurrentView(ProMdl model, const Matrix& matrix);

    // ---- Handles of records below models: found by a hash, never by a scan.
    pro_surface* findSurface(const void* handle) const;
    pro_contour* findContour(const void* handle) const;
    pro_edge* findEdge(const void* handle) const;
    pro_facet_set* findFacetSet(const void* handle) const;
    pro_facet* findFacet(const void* handle) const;
    pro_quilt* findQuilt(const void* handle) const;
    pro_view* findView(const void* handle) const;
    pro_verstamp* findVerstamp(const void* handle) const;
    pro_selection* findSelection(const void* handle) const;
    // The model a handle's record belongs to, or null for an unknown handle.
    pro_model* ownerOf(const void* handle) const;
    // For calls that make records of their own (stamps, selections).
    void registerHandle(HandleKind kind, const void* record, pro_model* owner);
    // The record behind a model item: (owner, type, id).
    Feature* findFeature(ProMdl owner, int itemType, int id) const;
    // The stamp record for the model's current stamp, made on first use.
    pro_verstamp* stampOf(pro_model& model);
    std::string describeModel(ProMdl model) const;  // its name, or what is wrong with the handle

    // ---- Scripted user choices, taken in order by the calls that ask.
    void answerPick(ProError code, std::vector<Pick> picks = {});
    void answerSimprep(ProError code, std::optional<int> repId = std::nullopt);
    std::optional<PickAnswer> takePickAnswer();
    std::optional<SimprepAnswer> takeSimprepAnswer();
    // The selections of one pick under `top`, as the array ProSelect hands
    // out: Creo's, replaced by the next pick. The records stay valid until
    // reset, so a stale selection is still a known handle.
    ProSelection* keepPicks(pro_model* top, const std::vector<Pick>& picks);

    // ---- Commands. A name already known gives its existing id.
    uiCmdCmdId addCommand(const std::string& name);
    ui_cmd_command* findCommand(uiCmdCmdId command) const;
    ui_cmd_command* findCommand(const std::string& name) const;
    // Every command known, in the order it became known.
    std::vector<const ui_cmd_command*> commands() const;
    // What Creo's user interface does when the user chooses a command: asks
    // its access function and, when that answers ACCESS_AVAILABLE, runs its
    // action. Gives the action's result; PRO_TK_E_NOT_FOUND for a name with
    // no registered command, PRO_TK_BAD_CONTEXT when the command is not
    // available (its action does not run). Both steps are logged.
    int invokeCommand(const std::string& name);

    // ---- Message files, by the file name the plug-in passes. The folder,
    // when set, is where a message file not yet known is read from on first use.
    void setTextFolder(const std::string& folder);
    void addMessage(const std::wstring& file, const std::string& key, const std::wstring& text);
    // Reads a file in the message-file format (message_file.h); false when it
    // cannot be read. Keys already known keep their texts.
    bool loadMessageFile(const std::wstring& file, const std::string& path);
    const std::wstring* findMessage(const std::wstring& file, const std::string& key);

    // ---- Failures: the next `times` calls of `function` (-1: all until
    // reset) return `code` and write nothing.
    void failCall(const std::string& function, int times = 1, ProError code = PRO_TK_GENERAL_ERROR);
    // The named call succeeds `passing` more times, then fails once with
    // `code`: a failure in the middle of a run of the same call.
    void failCallAfter(const std::string& function, int passing, ProError code = PRO_TK_GENERAL_ERROR);
    // The code the named call must return now, or PRO_TK_NO_ERROR; every call
    // asks this first.
    ProError takeFailure(const char* function);

    // ---- Call log: every call, in order. Quiet, only the count per
    // function is kept (benchmarks, the host program).
    ProError record(const char* function, std::string arguments, ProError result);
    // The same through the function's counter (callCounter), without a look-up.
    ProError record(std::size_t& counter, const char* function, std::string arguments, ProError result) {
        ++counter;
        if (!quiet_) calls_.push_back(CallRecord{function, std::move(arguments), result});
        return result;
    }
    // The count of a function's calls; the reference stays valid for the
    // session's life (reset sets counts to 0 and keeps them).
    std::size_t& callCounter(const char* function) { return callCounts_[function]; }
    void setQuietCallLog(bool quiet) { quiet_ = quiet; }
    bool quietCallLog() const { return quiet_; }
    const std::vector<CallRecord>& calls() const { return calls_; }
    std::vector<CallRecord> callsOf(const std::string& function) const;
    std::size_t callCount(const std::string& function) const;

    // ---- Allocations handed to the caller and not yet released.
    AllocationLedger& ledger() { return *ledger_; }
    ArrayLedger& arrays() { return *arrays_; }
    std::size_t live(Allocation kind) const { return ledger_->live(kind); }
    std::size_t liveAllocationCount() const { return ledger_->liveCount(); }
    std::size_t liveArrayCount() const { return live(Allocation::Array); }
    // Releases or, for what is not live, reports the misuse; false then.
    bool releaseAllocation(Allocation kind, const void* key, const char* function);

    // Dialogs built with ProUI, the scripted user who answers them and the
    // file dialogs, and the strings the dialog calls hand out.
    DialogEngine& dialogs() { return *dialogs_; }
    ScriptedUser& user();

    // Uses of the TOOLKIT that would corrupt a real session (freeing what the
    // session did not hand out, ...); tests expect none.
    void reportMisuse(std::string what);
    const std::vector<std::string>& misuses() const { return misuses_; }

private:
    struct HandleEntry {
        HandleKind kind;
        pro_model* owner;
    };
    using LookKey = std::tuple<std::vector<int>, const pro_model*, int>;

    std::vector<std::unique_ptr<pro_model>> models_;
    std::unordered_set<const pro_model*> knownModels_;
    std::unordered_map<const void*, HandleEntry> handles_;
    std::vector<std::unique_ptr<pro_verstamp>> stamps_;
    pro_model* current_ = nullptr;
    int mode_ = 0;
    long stampCounter_ = 0;

    std::optional<Appearance> defaultAppearance_;
    std::optional<TextureName> defaultTexture_;
    std::unordered_map<std::wstring, std::wstring> textureFiles_;
    std::map<LookKey, VisibleLook> visibleLooks_;
    bool visibleLookFallback_ = false;

    std::deque<PickAnswer> pickAnswers_;
    std::deque<SimprepAnswer> simprepAnswers_;
    std::vector<std::unique_ptr<pro_selection>> selections_;
    std::vector<ProSelection> lastPicks_;

    std::vector<std::unique_ptr<ui_cmd_command>> commands_;
    std::unordered_map<std::string, ui_cmd_command*> commandsByName_;
    std::unordered_set<const ui_cmd_command*> knownCommands_;
    std::string textFolder_;
    std::map<std::wstring, std::map<std::string, std::wstring>> messages_;
    std::set<std::wstring> loadedMessageFiles_;

    std::map<std::string, ProError> failureCodes_;
    std::map<std::string, int> delayedFailures_;  // calls still to pass, by name
    bool quiet_ = false;
    std::vector<CallRecord> calls_;
    std::unordered_map<std::string, std::size_t> callCounts_;  // its elements never move
    std::unique_ptr<AllocationLedger> ledger_;
    std::unique_ptr<ArrayLedger> arrays_;
    std::unique_ptr<DialogEngine> dialogs_;
    std::vector<std::string> misuses_;

    pro_model& model(ProMdl handle, const char* builder) const;
    void* findHandle(HandleKind kind, const void* handle) const;
};

// The process's session.
Session& session();

// Text of wide strings for the call log and error messages (UTF-8).
std::string describe(const wchar_t* text);
std::string describe(const char* text);

}  // namespace toolkit
}  // namespace standin
