#pragma once
// What the live-link library and the renderer say to each other on the
// renderer's loopback port. Every connection opens with one request line;
// a live scene then streams scene-file text until the sender shuts its side.

#include <cstddef>

namespace livelink {

// Request lines (each ends with "\n").
constexpr const char kLiveRequest[] = "VLL1 LIVE";    // followed by " <mode>"
constexpr const char kSceneRequest[] = "VLL1 SCENE?";  // answered with the scene XML
constexpr const char kPingRequest[] = "VLL1 PING";    // answered with "PONG <version> <pid> <port>"
constexpr const char kQuitRequest[] = "VLL1 QUIT";    // answered with "BYE"; the renderer exits

// Answer to a live scene once the sender has shut its side: "STORED <bytes>\n".
constexpr const char kStoredReply[] = "STORED";

// A request line longer than this is not a request.
constexpr size_t kMaxRequestLine = 256;

}  // namespace livelink
