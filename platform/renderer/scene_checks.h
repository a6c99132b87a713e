#pragma once
// The checks of the scenes a renderer stored, one child at a time in the
// order the scenes were stored, beside the serving loop: the loop hands each
// stored scene over, waits on the running check with its sockets and takes
// the outcomes as they come. Every scene handed over gets exactly one
// outcome, or is told back as unchecked when the checks are stopped.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/renderer/scene_check.h"

namespace renderer {

struct CheckOutcome {
    unsigned number = 0;  // the scene's number in the renderer
    SceneCheck check;
};

class SceneChecks {
public:
    // Scenes waiting for their check, beyond the running one; with as many
    // the renderer takes no new connection until one has been checked.
    static constexpr size_t kMaxWaiting = 64;

    explicit SceneChecks(int delayMs = 0) : delayMs_(delayMs) {}

    // The scene at `path` (".txt"), its picture beside it (".png").
    void add(const std::string& path, unsigned number);
    bool hasRoom() const { return waiting_.size() < kMaxWaiting; }
    // Scenes handed over whose outcome has not been taken.
    size_t pending() const { return waiting_.size() + (running_ != nullptr ? 1 : 0); }

    // What the loop waits on beside its sockets (see RunningCheck), and how
    // long it may wait at most: -1 for no limit of the checks' own.
    bool pollEntry(pollfd& entry) const;
    int lookAgainWithinMs() const;

    // The outcomes of checks that ended since the last call, in order; the
    // next check is started at once.
    std::vector<CheckOutcome> collect();

    // Ends the running check and forgets the waiting ones; their numbers.
    std::vector<unsigned> stop();

private:
    struct Waiting {
        std::string path;
        unsigned number = 0;
    };

    int delayMs_;
    std::deque<Waiting> waiting_;
    std::unique_ptr<RunningCheck> running_;
    unsigned runningNumber_ = 0;
};

}  // namespace renderer
