/*
 * Builds RendererOptions from the command line, then environment variables, then the registry
 * installation of this executable, with each source filling only what earlier ones left unset. The
 * first malformed value ends parsing with a message through fail(). After all sources, a missing
 * major version or port range is an error, so a renderer started with no arguments depends wholly
 * on the registry.
 */
#include "platform/renderer/renderer_options.h"

#include "platform/livelink/announcement.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace renderer {
namespace {

constexpr int kHighestPort = 65535;

// An empty variable counts as unset, so callers see nullptr in both cases.
const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? value : nullptr;
}

bool fail(std::string& error, const std::string& text) {
    error = text;
    return false;
}

// A single port may be 0, meaning any free port, but both ends of a range must lie in 1-65535 with
// the low end first. For example, "5000-5009" gives 5000 and 5009, while "0-10" and "9-5" are
// refused.
bool parsePortRange(const char* text, int& first, int& last) {
    const char* dash = std::strchr(text, '-');
    long long low = 0;
    long long high = 0;
    if (dash == nullptr) {
        if (!parseNumber(text, 0, kHighestPort, low)) return false;
        high = low;
    } else {
        const std::string head(text, dash);
        if (!parseNumber(head.c_str(), 1, kHighestPort, low) || !parseNumber(dash + 1, 1, kHighestPort, high) ||
            high < low) {
            return false;
        }
    }
    first = static_cast<int>(low);
    last = static_cast<int>(high);
    return true;
}

}  // namespace

bool parseNumber(const char* text, long long low, long long high, long long& value) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    // errno is cleared first because strtoll sets it only on overflow. Trailing characters, as in
    // "12ms", are refused, and so is any value outside [low, high].
    if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

bool parseOptions(int argc, char** argv, RendererOptions& options, std::string& error) {
    bool versionGiven = false;
    bool portsGiven = false;
    bool idleGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // These two flags take no value, and every other argument is an option followed by its
        // value. A repeated option overwrites the earlier one, except the model set lists, which
        // collect each name.
        if (option == "--no-announce") {
            options.announce = false;
            continue;
        }
        if (option == "--refuse-live") {
            options.refuse_live = true;
            continue;
        }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long long number = 0;
        // This check runs before the option name is looked at, so an unrecognised last argument is
        // reported as missing its value.
        if (value == nullptr) {
            return fail(error, "missing value for " + option);
        }
        ++i;
        if (option == "--version") {
            if (!parseNumber(value, 1, 1000, number)) return fail(error, "bad --version");
            options.version_major = static_cast<int>(number);
            versionGiven = true;
        } else if (option == "--port" || option == "--ports") {
            if (!parsePortRange(value, options.first_port, options.last_port)) return fail(error, "bad " + option);
            portsGiven = true;
        } else if (option == "--announce-dir") {
            options.announce_dir = value;
        } else if (option == "--scene-dir") {
            options.scene_dir = value;
        } else if (option == "--idle-ms") {
            // 24 hours in milliseconds, 86,400,000, which still fits an int.
            if (!parseNumber(value, 1, 24ll * 3600 * 1000, number)) return fail(error, "bad --idle-ms");
            options.idle_ms = static_cast<int>(number);
            idleGiven = true;
        } else if (option == "--request-timeout-ms") {
            if (!parseNumber(value, 1, 600000, number)) return fail(error, "bad --request-timeout-ms");
            options.request_timeout_ms = static_cast<int>(number);
        } else if (option == "--max-scene-bytes") {
            if (!parseNumber(value, 0, 1ll << 40, number)) return fail(error, "bad --max-scene-bytes");
            options.max_scene_bytes = static_cast<uint64_t>(number);
        } else if (option == "--stall-in-scene" || option == "--exit-in-scene") {
            if (!parseNumber(value, 1, 1000000, number)) return fail(error, "bad " + option);
            (option == "--stall-in-scene" ? options.stall_in_scene : options.exit_in_scene) =
                static_cast<unsigned>(number);
        } else if (option == "--check-delay-ms") {
            if (!parseNumber(value, 0, 600000, number)) return fail(error, "bad --check-delay-ms");
            options.check_delay_ms = static_cast<int>(number);
        } else if (option == "--modelset") {
            options.active_sets.push_back(value);
        } else if (option == "--inactive-modelset") {
            options.inactive_sets.push_back(value);
        } else {
            return fail(error, "unknown option " + option);
        }
    }
    long long number = 0;
    // The environment fills the version and the idle time only where no option set them.
    if (!versionGiven && environment("VELLORA_RENDERER_VERSION") != nullptr) {
        if (!parseNumber(environment("VELLORA_RENDERER_VERSION"), 1, 1000, number)) {
            return fail(error, "bad VELLORA_RENDERER_VERSION");
        }
        options.version_major = static_cast<int>(number);
        versionGiven = true;
    }
    if (!idleGiven && environment("VELLORA_RENDERER_IDLE_MS") != nullptr) {
        if (!parseNumber(environment("VELLORA_RENDERER_IDLE_MS"), 1, 24ll * 3600 * 1000, number)) {
            return fail(error, "bad VELLORA_RENDERER_IDLE_MS");
        }
        options.idle_ms = static_cast<int>(number);
    }
    // Any non-empty value turns announcing off, whatever the options said.
    if (environment("VELLORA_RENDERER_NO_ANNOUNCE") != nullptr) options.announce = false;
    if (options.announce_dir.empty()) options.announce_dir = livelink::announceDirectory();
    if (options.scene_dir.empty() && environment("VELLORA_RENDERER_SCENE_DIR") != nullptr) {
        options.scene_dir = environment("VELLORA_RENDERER_SCENE_DIR");
    }
    // The scene folder comes from the option, then VELLORA_RENDERER_SCENE_DIR, then the announce
    // folder.
    if (options.scene_dir.empty()) options.scene_dir = options.announce_dir;
    // The registry is read only while the version or the ports are still missing, and it fills
    // only those.
    if (!versionGiven || !portsGiven) {
        int version = 0;
        int first = -1;
        int last = -1;
        if (readInstallation(version, first, last)) {
            if (!versionGiven) options.version_major = version;
            if (!portsGiven) {
                // A registry range reaching past the TCP ports is cut to them,
                // as the scene library cuts it when it connects.
                options.first_port = first;
                // For example, 65530-70000 becomes 65530-65535, while 70000-70010 becomes
                // 70000-65535 and is refused below.
                options.last_port = std::min(last, kHighestPort);
            }
            versionGiven = true;
            // Only a positive first port counts, so the -1 of a key without ports, or a 0, leaves
            // the range missing.
            portsGiven = portsGiven || first > 0;
        }
    }
    if (!versionGiven || options.version_major <= 0) return fail(error, "no major version (option, environment or registry)");
    if (!portsGiven || options.first_port < 0 || options.last_port < options.first_port) {
        return fail(error, "no live-link port range (option or registry)");
    }
    return true;
}

}  // namespace renderer
