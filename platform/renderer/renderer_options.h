#pragma once
// How a renderer is set up: command-line options first, then environment
// variables, then the registry installation it was started from (launched
// by path with no arguments, it reads the registry like everyone else).

#include <cstdint>
#include <string>
#include <vector>

namespace renderer {

struct RendererOptions {
    int version_major = 0;
    int first_port = -1;    // listens on the first free port of [first, last]
    int last_port = -1;     // port 0 alone: any free port
    std::string announce_dir;
    bool announce = true;   // false: listens without being listed (a renderer the query cannot see)
    bool refuse_live = false;  // answers queries but turns every live scene away
    std::string scene_dir;  // received scenes; the announce folder when empty
    int idle_ms = 30000;    // exits after this long without any traffic
    int request_timeout_ms = 2000;  // a connection must say what it wants within this time
    uint64_t max_scene_bytes = 256ull << 20;
    // Faults for tests, at the first bytes of the n-th live scene (0: none):
    // the renderer stops serving for good (takes no byte and answers
    // nothing, as a stopped process), or ends at once, as a killed one.
    unsigned stall_in_scene = 0;
    unsigned exit_in_scene = 0;
    // For tests: each check of a stored scene waits this long before it reads.
    int check_delay_ms = 0;
    std::vector<std::string> active_sets;    // model sets shown from the start
    std::vector<std::string> inactive_sets;
};

// Fills the options; false with a message for anything malformed or missing.
bool parseOptions(int argc, char** argv, RendererOptions& options, std::string& error);

// The major version and port range of the registry installation whose
// "BinName" is this executable; false when none is found.
bool readInstallation(int& versionMajor, int& firstPort, int& lastPort);

// A whole decimal number within [low, high]; false for anything else.
bool parseNumber(const char* text, long long low, long long high, long long& value);

}  // namespace renderer
