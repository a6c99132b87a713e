/*
 * Keeps a queue of scenes and at most one RunningCheck; collect takes the finished check's outcome
 * and starts the next, so checks run one after another in the order add was called.
 */
#include "platform/renderer/scene_checks.h"

namespace renderer {

void SceneChecks::add(const std::string& path, unsigned number) { waiting_.push_back(Waiting{path, number}); }

bool SceneChecks::pollEntry(pollfd& entry) const { return running_ != nullptr && running_->pollEntry(entry); }

int SceneChecks::lookAgainWithinMs() const {
    pollfd unused{};
    // There is no limit of its own when nothing runs or the check gives a pipe to poll; otherwise
    // the loop must look again within kCheckLookAgainMs.
    if (running_ == nullptr || running_->pollEntry(unused)) return -1;
    return kCheckLookAgainMs;
}

std::vector<CheckOutcome> SceneChecks::collect() {
    std::vector<CheckOutcome> outcomes;
    for (;;) {
        if (running_ != nullptr) {
            CheckOutcome outcome;
            if (!running_->finished(outcome.check)) break;
            outcome.number = runningNumber_;
            outcomes.push_back(outcome);
            running_.reset();
        }
        if (waiting_.empty()) break;
        const Waiting next = waiting_.front();
        waiting_.pop_front();
        // The path's last four characters are replaced, so "scenes/a.txt" gets the picture
        // "scenes/a.png".
        const std::string picture = next.path.substr(0, next.path.size() - 4) + ".png";
        CheckOutcome failed;
        running_ = RunningCheck::start(next.path, picture, delayMs_, failed.check.problem);
        runningNumber_ = next.number;
        // A check that cannot start yields its outcome at once, and the loop moves on to the next
        // waiting scene.
        if (running_ == nullptr) {
            failed.number = next.number;
            outcomes.push_back(failed);
        }
    }
    return outcomes;
}

std::vector<unsigned> SceneChecks::stop() {
    std::vector<unsigned> unchecked;
    if (running_ != nullptr) unchecked.push_back(runningNumber_);
    running_.reset();
    for (const Waiting& scene : waiting_) unchecked.push_back(scene.number);
    waiting_.clear();
    return unchecked;
}

}  // namespace renderer
