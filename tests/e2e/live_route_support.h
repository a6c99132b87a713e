#pragma once
// Shared by the live route tests: the launch wait scaled down, a short
// stall limit, what a route printed, and models sized to outgrow what the
// sockets hold for a renderer that takes nothing.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "route_test_support.h"
#include "tests/livelink/loopback_probe.h"

namespace route_test {

// The launch wait, scaled down to 4.75 s: a loaded machine or Wine may take
// seconds to start the renderer, and a second renderer (a fault) still comes
// up in time to be seen.
constexpr DWORD kSleepDivisor = 4;
// A short limit for a stalled renderer, so that a broken link shows at once.
constexpr char kShortLimitMs[] = "500";

class LiveRouteTest : public RouteTest {
protected:
    LiveRouteTest() { standin::setSleepMode(standin::SleepMode::Scaled, kSleepDivisor); }
    ~LiveRouteTest() override { standin::resetTime(); }

    // Runs the route; what it printed.
    static std::string printedBy(void (*route)(PluginState&)) {
        testing::internal::CaptureStdout();
        route(state());
        return testing::internal::GetCapturedStdout();
    }
};

// Triangles sent for each group of the model, in order.
inline std::vector<std::size_t> trianglesPerGroup(const renderer::Scene& scene) {
    std::vector<std::size_t> counts;
    for (const renderer::Group& group : modelGroup(scene).groups) counts.push_back(trianglesBelow(group));
    return counts;
}

// Components enough (at least `fewest`) that a model of `bytesPerComponent`
// each is four times what the sockets hold for a stalled renderer, so that
// the stall comes early in the walk; 0 when the machine tells no figure.
inline int componentsOutgrowingSockets(std::size_t bytesPerComponent, int fewest) {
    const std::size_t held = livelink_test::bytesHeldForAStalledPeer();
    if (held == 0 || bytesPerComponent == 0) return 0;
    return std::max<int>(fewest, static_cast<int>(4 * held / bytesPerComponent));
}

}  // namespace route_test
