// The check in a forked child, which reports through a pipe that the
// renderer's loop polls beside its sockets.

#include "platform/renderer/scene_check.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace renderer {
namespace {

void closeRange(int first, int last) {
    if (first > last) return;
    if (close_range(static_cast<unsigned>(first), static_cast<unsigned>(last), 0) == 0) return;
    const long limit = std::min<long>(sysconf(_SC_OPEN_MAX), 1 << 16);
    for (long fd = first; fd <= std::min<long>(last, limit); ++fd) close(static_cast<int>(fd));
}

// The child holds none of the renderer's sockets and files but its report's
// pipe: a connection the renderer closes must end for its peer at once, not
// when the check ends.
void keepOnly(int kept) {
    closeRange(3, kept - 1);
    closeRange(kept + 1, ~0u >> 1);
}

void writeAll(int fd, const std::string& text) {
    for (size_t sent = 0; sent < text.size();) {
        const ssize_t n = write(fd, text.data() + sent, text.size() - sent);
        if (n <= 0 && errno != EINTR) return;
        if (n > 0) sent += static_cast<size_t>(n);
    }
}

}  // namespace

struct RunningCheck::Child {
    pid_t pid = -1;   // until reaped
    int report = -1;  // the pipe's read end, until its end was read
    std::string text;
    bool ended = false;
    SceneCheck outcome;
};

RunningCheck::RunningCheck(std::unique_ptr<Child> child) : child_(std::move(child)) {}

RunningCheck::~RunningCheck() {
    if (child_->pid > 0) {
        kill(child_->pid, SIGKILL);
        while (waitpid(child_->pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (child_->report >= 0) close(child_->report);
}

std::unique_ptr<RunningCheck> RunningCheck::start(const std::string& scenePath, const std::string& picturePath,
                                                  int delayMs, std::string& problem) {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        problem = "cannot check the scene: no pipe";
        return nullptr;
    }
    const pid_t renderer = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(channel[0]);
        close(channel[1]);
        problem = "cannot check the scene: no process";
        return nullptr;
    }
    if (pid == 0) {
        // A renderer that is killed takes its check along.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != renderer) _exit(0);
        keepOnly(channel[1]);
        writeAll(channel[1], sceneCheckReport(scenePath, picturePath, delayMs));
        // Nothing of the renderer's own ending (its announcement) runs here.
        _exit(0);
    }
    close(channel[1]);
    fcntl(channel[0], F_SETFL, fcntl(channel[0], F_GETFL) | O_NONBLOCK);
    auto child = std::make_unique<Child>();
    child->pid = pid;
    child->report = channel[0];
    return std::unique_ptr<RunningCheck>(new RunningCheck(std::move(child)));
}

bool RunningCheck::pollEntry(pollfd& entry) const {
    if (child_->report < 0) return false;
    entry = pollfd{child_->report, POLLIN, 0};
    return true;
}

bool RunningCheck::finished(SceneCheck& outcome) {
    Child& child = *child_;
    if (child.ended) {
        outcome = child.outcome;
        return true;
    }
    char buffer[1024];
    while (child.report >= 0) {
        const ssize_t n = read(child.report, buffer, sizeof buffer);
        if (n > 0) {
            if (child.text.size() < kMaxCheckReport) child.text.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        // The child closed its end: it is ending.
        close(child.report);
        child.report = -1;
    }
    int status = 0;
    pid_t reaped;
    while ((reaped = waitpid(child.pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (reaped == 0) return false;
    child.pid = -1;
    child.ended = true;
    child.outcome = checkFromReport(child.text);
    outcome = child.outcome;
    return true;
}

void RunningCheck::await(int timeoutMs) {
    pollfd entry{};
    if (pollEntry(entry)) {
        poll(&entry, 1, timeoutMs);
    } else {
        usleep(static_cast<useconds_t>(std::min(timeoutMs, kCheckLookAgainMs)) * 1000);
    }
}

}  // namespace renderer
