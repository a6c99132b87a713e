// A stand-in for the Vellora renderer: takes live scenes on a loopback port
// of its installation's range and answers the live-link library's queries.
//
//   vellora_renderer [--version N] [--port P | --ports A-B] [--announce-dir D]
//                    [--scene-dir D] [--idle-ms N] [--request-timeout-ms N]
//                    [--max-scene-bytes N] [--no-announce] [--refuse-live]
//                    [--stall-in-scene N] [--exit-in-scene N] [--check-delay-ms N]
//                    [--modelset NAME]... [--inactive-modelset NAME]...
//
// Started with no arguments (as the scene library launches it) it takes its
// version and ports from the registry installation whose "BinName" it is.
// Environment: VELLORA_LIVELINK_DIR (announce folder), VELLORA_RENDERER_SCENE_DIR,
// VELLORA_RENDERER_IDLE_MS, VELLORA_RENDERER_VERSION, and
// VELLORA_RENDERER_NO_ANNOUNCE (set: listen without being listed).

#include "platform/renderer/renderer_options.h"
#include "platform/renderer/renderer_server.h"
#include "platform/renderer/scene_check.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

#ifdef _WIN32
// Windows has no hang-up or broken-pipe signals (sends never raise one);
// a console's Ctrl+C arrives as SIGINT.
void installSignals() {
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
}
#else
void installSignals() {
    struct sigaction stop {};
    stop.sa_handler = requestStop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGHUP, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    // Each message reaches the log at once, also when the renderer is ended
    // from outside: Windows' C runtime buffers stderr written to a file.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
#ifdef _WIN32
    // The renderer's own child process that checks one stored scene.
    if (renderer::isSceneCheckCommand(argc, argv)) return renderer::reportSceneCheck(argv);
#endif
    renderer::RendererOptions options;
    std::string error;
    if (!renderer::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vellora_renderer: %s\n", error.c_str());
        return 2;
    }
    installSignals();
    renderer::RendererServer server(options);
    if (!server.start(error)) {
        std::fprintf(stderr, "vellora_renderer: %s\n", error.c_str());
        return 1;
    }
    server.run(&stopRequested);
    return 0;
}
