// The check in a forked child, which reports through a pipe.

#include "platform/renderer/scene_check.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace renderer {

SceneCheck checkStoredScene(const std::string& scenePath, const std::string& picturePath) {
    SceneCheck check;
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        check.problem = "cannot check the scene: no pipe";
        return check;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        check.problem = "cannot check the scene: no process";
        return check;
    }
    if (child == 0) {
        close(channel[0]);
        const std::string report = sceneCheckReport(scenePath, picturePath);
        for (size_t sent = 0; sent < report.size();) {
            const ssize_t n = write(channel[1], report.data() + sent, report.size() - sent);
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) sent += static_cast<size_t>(n);
        }
        // Nothing of the renderer's own ending (its announcement) runs here.
        _exit(0);
    }
    close(channel[1]);
    std::string report;
    char buffer[1024];
    for (;;) {
        const ssize_t n = read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (report.size() < kMaxCheckReport) report.append(buffer, static_cast<size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return checkFromReport(report);
}

}  // namespace renderer
