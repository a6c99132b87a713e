/*
 * The halves of a scene check that do not depend on how the child is started: a wrapper that waits
 * for the whole check, the report the child builds, and the parent's parsing of that report back
 * into a SceneCheck.
 */
#include "platform/renderer/scene_check.h"

#include "platform/renderer/scene_model.h"
#include "platform/renderer/scene_preview.h"

#include <chrono>
#include <thread>

namespace renderer {

SceneCheck checkStoredScene(const std::string& scenePath, const std::string& picturePath) {
    SceneCheck outcome;
    // With a delay of 0 the child reads at once; when it cannot start, outcome keeps readsBack
    // false with the reason in problem.
    const std::unique_ptr<RunningCheck> check = RunningCheck::start(scenePath, picturePath, 0, outcome.problem);
    if (check == nullptr) return outcome;
    while (!check->finished(outcome)) check->await(1000);
    return outcome;
}

std::string sceneCheckReport(const std::string& scenePath, const std::string& picturePath, int delayMs) {
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    Scene scene;
    ReadError error;
    std::string report;
    if (!readSceneFile(scenePath, scene, error)) {
        report = "N" + error.message();
    } else {
        std::string failure;
        report = writePreviewPng(scene, picturePath, failure) ? "R" : "R" + failure;
    }
    // The cut keeps the first byte, so the parent can still tell "R" from "N".
    return report.substr(0, kMaxCheckReport);
}

SceneCheck checkFromReport(const std::string& report) {
    SceneCheck check;
    if (report.empty()) {
        check.problem = "the scene reader ended without a report";
        return check;
    }
    // Any first byte other than 'R' counts as not reading back.
    check.readsBack = report[0] == 'R';
    check.problem = report.substr(1);
    return check;
}

}  // namespace renderer
