#include "creo_plugin/FraFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "creo_plugin/PluginState.h"

namespace {

constexpr int kTokenSize = 256;  // a run of more than 255 non-blanks is several tokens

bool readToken(std::FILE* file, char (&token)[kTokenSize]) { return std::fscanf(file, "%255s", token) == 1; }

// Reads tokens up to and including `keyword`; false at the end of the file.
bool skipTo(std::FILE* file, const char* keyword) {
    char token[kTokenSize];
    while (readToken(file, token)) {
        if (std::strcmp(token, keyword) == 0) return true;
    }
    return false;
}

// " (id id ... id)": the ids of one record. The closing parenthesis is
// matched as the format asks but, as there, not required.
bool readIds(std::FILE* file, int count, int* ids) {
    if (count == 1) return std::fscanf(file, " (%d)", &ids[0]) == 1;
    if (std::fscanf(file, " (%d", &ids[0]) != 1) return false;
    for (int i = 1; i < count - 1; ++i) {
        if (std::fscanf(file, "%d", &ids[i]) != 1) return false;
    }
    return std::fscanf(file, "%d)", &ids[count - 1]) == 1;
}

// Twelve numbers: the 3x3 part row by row, then the translation. "nan",
// "inf" or a number beyond a float's range read as a float but place
// nothing: no renderer reads them back as numbers.
bool readFrame(std::FILE* file, Matrix4& frame) {
    frame = identityMatrix4();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            float number = 0.0f;
            if (std::fscanf(file, "%f", &number) != 1 || !std::isfinite(number)) return false;
            frame[row][column] = static_cast<double>(number);
        }
    }
    return true;
}

// One record after its "Part:"; false when it is malformed, so that no path
// outside the table and no half-read matrix reaches the map. Whatever was
// not read is skipped as ordinary tokens.
bool readRecord(std::FILE* file, AnimationFrameMap& frames) {
    int count = 0;
    if (std::fscanf(file, "%d", &count) != 1 || count < 1 || count > PRO_MAX_ASSEM_LEVEL) return false;
    int ids[PRO_MAX_ASSEM_LEVEL] = {};
    if (!readIds(file, count, ids)) return false;
    Matrix4 frame;
    if (!readFrame(file, frame)) return false;
    ComponentPath key;
    if (ProAsmcomppathInit(nullptr, ids, count, &key) != PRO_TK_NO_ERROR) return false;
    auto at = frames.lower_bound(key);
    if (!isComponentPathFound(frames, at, key)) at = frames.emplace_hint(at, key, std::vector<Matrix4>());
    at->second.push_back(frame);
    return true;
}

// Exact comparison; a NaN differs from everything.
bool sameFrame(const Matrix4& a, const Matrix4& b) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (!(a[row][column] == b[row][column])) return false;
        }
    }
    return true;
}

bool isStill(const std::vector<Matrix4>& sequence) {
    return std::all_of(sequence.begin(), sequence.end(),
                       [&](const Matrix4& frame) { return sameFrame(frame, sequence.front()); });
}

std::size_t longestSequence(const AnimationFrameMap& frames) {
    std::size_t longest = 0;
    for (const auto& entry : frames) longest = std::max(longest, entry.second.size());
    return longest;
}

}  // namespace

void parseFraFile(PluginState& state, std::FILE* file) {
    state.animationFrames.clear();
    // A count from an earlier file would describe frames this one lacks.
    state.frameCount = 0;
    if (file == nullptr) return;
    std::fseek(file, 0, SEEK_SET);

    int declaredFrames = 0;
    bool declared = false;
    if (skipTo(file, "parts:")) {
        int parts = 0;
        std::fscanf(file, "%d", &parts);
        if (skipTo(file, "frames:")) declared = std::fscanf(file, "%d", &declaredFrames) == 1;
        if (skipTo(file, "MaFrame")) {
            int frameNumber = 0;
            std::fscanf(file, "%d", &frameNumber);
            char token[kTokenSize];
            while (readToken(file, token)) {
                if (std::strcmp(token, "Part:") == 0) readRecord(file, state.animationFrames);
            }
        }
    }

    // "frames:" is the user's text: it may claim more frames than any path
    // holds, and the timestamps of an animation must not outnumber them.
    // Without a count the file's own frames give it.
    const std::size_t held = longestSequence(state.animationFrames);
    const std::size_t claimed = declared ? static_cast<std::size_t>(std::max(declaredFrames, 0)) : held;
    state.frameCount = static_cast<std::int32_t>(
        std::min({claimed, held, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())}));

    for (auto entry = state.animationFrames.begin(); entry != state.animationFrames.end();) {
        entry = entry->second.size() < 2 || isStill(entry->second) ? state.animationFrames.erase(entry) : std::next(entry);
    }
}
