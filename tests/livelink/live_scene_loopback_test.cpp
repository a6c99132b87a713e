// Which hosts the live link accepts: loopback addresses and the name
// "localhost" only, resolved without asking any name service.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

#include <string>
#include <vector>

#include "platform/livelink/loopback.h"

namespace {

// Turns an endpoint into text. IPv4 becomes address:port. Any other family is read as IPv6 and
// becomes [address]:port. The port is converted from network byte order, so 5000 prints as 5000.
std::string describe(const livelink::Endpoint& endpoint) {
    char text[INET6_ADDRSTRLEN] = {};
    if (endpoint.address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&endpoint.address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        return std::string(text) + ":" + std::to_string(ntohs(in->sin_port));
    }
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&endpoint.address);
    inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    return "[" + std::string(text) + "]:" + std::to_string(ntohs(in6->sin6_port));
}

struct EndpointCase {
    const char* host;
    int port;
    // The expected endpoints, in the order that loopbackEndpoints returns them.
    std::vector<std::string> endpoints;
};

TEST(LoopbackEndpoints, Table) {
    // Upper case and a single trailing dot still name localhost, which yields IPv4 first and then
    // IPv6. Ports outside 1 to 65535, non-loopback addresses, other names, a double dot, an empty
    // host and a leading space all yield nothing.
    const std::vector<EndpointCase> cases = {
        {"127.0.0.1", 5000, {"127.0.0.1:5000"}},
        {"127.1.2.3", 5000, {"127.1.2.3:5000"}},
        {"::1", 5001, {"[::1]:5001"}},
        {"::ffff:127.0.0.1", 5002, {"[::ffff:127.0.0.1]:5002"}},
        {"localhost", 5003, {"127.0.0.1:5003", "[::1]:5003"}},
        {"LOCALHOST.", 1, {"127.0.0.1:1", "[::1]:1"}},
        {"localhost", 65535, {"127.0.0.1:65535", "[::1]:65535"}},
        {"localhost", 0, {}},
        {"localhost", 65536, {}},
        {"localhost", -1, {}},
        {"128.0.0.1", 5000, {}},
        {"0.0.0.0", 5000, {}},
        {"10.0.0.1", 5000, {}},
        {"::", 5000, {}},
        {"::ffff:10.0.0.1", 5000, {}},
        {"fe80::1", 5000, {}},
        {"example.com", 5000, {}},
        {"localhost.localdomain", 5000, {}},
        {"localhost..", 5000, {}},
        {"", 5000, {}},
        {" 127.0.0.1", 5000, {}},
    };
    for (const EndpointCase& c : cases) {
        std::vector<std::string> found;
        for (const livelink::Endpoint& endpoint : livelink::loopbackEndpoints(c.host, c.port)) {
            found.push_back(describe(endpoint));
        }
        EXPECT_EQ(found, c.endpoints) << "'" << c.host << "' port " << c.port;
    }
    // A null host yields no endpoints.
    EXPECT_TRUE(livelink::loopbackEndpoints(nullptr, 5000).empty());
}

}  // namespace
