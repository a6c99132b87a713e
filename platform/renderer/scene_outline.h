#pragma once
// Follows a scene-file text stream just far enough to see its top-level
// groups: brace depth, quoted names (a line end closes a quote), hex names
// and binary array runs, which are skipped by their length so their bytes
// never count as braces. Memory stays bounded whatever arrives.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace renderer {

class SceneOutline {
public:
    static constexpr size_t kMaxHeadLine = 8192;

    // Appends to `opened` the name of every top-level group whose head
    // ("group <name> {") ends within this piece of the stream.
    void feed(const char* data, size_t size, std::vector<std::string>& opened);

    // Brace depth reached so far (0 at top level).
    uint64_t depth() const { return depth_; }

private:
    enum class State { Text, Quoted, RunCount, RunSkip };

    void textByte(unsigned char byte, std::vector<std::string>& opened);
    void keepHeadByte(unsigned char byte);

    State state_ = State::Text;
    uint64_t depth_ = 0;
    std::string head_;             // the current top-level line, up to its "{"
    bool headOverflow_ = false;
    uint32_t window_ = 0;          // the last four bytes seen as text
    char runKind_ = 0;
    uint32_t runCount_ = 0;
    int runCountBytes_ = 0;
    uint64_t runRemaining_ = 0;
};

// The group name of a top-level head line such as `group "Body" ` or
// `group xX4142 `; false when the line is not a group head.
bool parseGroupHead(const std::string& line, std::string& name);

}  // namespace renderer
