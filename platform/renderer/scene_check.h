#pragma once
// The renderer's check of a stored scene: read back, and drawn into its
// preview picture when it reads. The work runs in a child process, so the
// renderer's own memory stays bounded by its buffers whatever the scene
// holds, no scene can take the renderer down, and the renderer serves on
// while the child works.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/livelink/socket_calls.h"

namespace renderer {

struct SceneCheck {
    bool readsBack = false;
    std::string problem;  // why it does not read back, or why the picture failed
};

// How soon a loop that cannot wait on the child's report beside its sockets
// looks at the child again.
constexpr int kCheckLookAgainMs = 20;

// One check running in its child process. Whoever started it looks at it
// between its other work and takes the outcome once the child has ended;
// the child is reaped and its pipe closed exactly once.
class RunningCheck {
public:
    // Starts the child and returns at once; null, with the reason in
    // `problem`, when no child can be started. The child waits `delayMs`
    // before it reads (a slow check for tests).
    static std::unique_ptr<RunningCheck> start(const std::string& scenePath, const std::string& picturePath,
                                               int delayMs, std::string& problem);
    // A child still running is ended, then reaped.
    ~RunningCheck();
    RunningCheck(const RunningCheck&) = delete;
    RunningCheck& operator=(const RunningCheck&) = delete;

    // The entry that turns ready beside a loop's sockets when the child
    // reports or ends; false where the system polls no pipe together with
    // sockets (Windows), so that the loop looks again within
    // kCheckLookAgainMs.
    bool pollEntry(pollfd& entry) const;
    // Takes what the child has reported so far, without waiting; true once
    // the child has ended, with its outcome.
    bool finished(SceneCheck& outcome);
    // Waits at most timeoutMs for the child to report or end.
    void await(int timeoutMs);

    struct Child;

private:
    explicit RunningCheck(std::unique_ptr<Child> child);
    std::unique_ptr<Child> child_;
};

// The whole check, waited for.
SceneCheck checkStoredScene(const std::string& scenePath, const std::string& picturePath);

// The child's side, in one report of at most kMaxCheckReport bytes: "R"
// when the scene reads back, "N" when it does not, then any problem text.
constexpr size_t kMaxCheckReport = 4096;
std::string sceneCheckReport(const std::string& scenePath, const std::string& picturePath, int delayMs);

// The parent's reading of a report; an empty one means the child ended
// without reporting (a crash of the reader).
SceneCheck checkFromReport(const std::string& report);

#ifdef _WIN32
// Windows has no fork: the check runs in the renderer's own program started
// as "vellora_renderer --check-scene <scene> <picture> <delay ms>", which
// writes its report to standard output and ends. So only that program
// checks scenes there.
constexpr const char* kCheckSceneOption = "--check-scene";
bool isSceneCheckCommand(int argc, char** argv);
// Runs the check such a command line asks for; the process's exit code.
int reportSceneCheck(char** argv);
#endif

}  // namespace renderer
