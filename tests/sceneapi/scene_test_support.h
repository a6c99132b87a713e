#pragma once
// Test support for the wrapper, the factories and the scene-graph nodes:
// a scene interface that records every call as readable text, scratch
// folders, and byte comparison of whole scene files against golden files
// with a line diff on failure.

#include "LightFactory.h"
#include "noxScene_api.h"
#include "noxSceneapi_oo.h"
#include "tests/fixtures/scratch.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#else
#include <dirent.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace scene_test {

// A name handed to the scene library and what it must become (a file, a
// statement head, a reason on standard error).
struct NameCase {
    std::string name;
    std::string expected;
};

// A name in the hex form the scene file gives names it cannot quote.
inline std::string hexName(const std::string& name) {
    static const char digits[] = "0123456789abcdef";
    std::string hex("xX");
    for (unsigned char c : name) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 0x0f]);
    }
    return hex;
}

// ---------------------------------------------------------------- recording

// Records each call as one line: the operation, then its arguments; typed
// values are decoded by their code so that the code and the value both show.
class RecordingScene : public noxScene_api {
public:
    std::vector<std::string> calls;
    noxScene_block block_to_hand_out = {"ERROR", nullptr, 0, -1, 0};
    bool hand_out_block = true;

    void hook_1() override { add("hook_1"); }
    bool begin_group(const char* name, bool inl) override { return add("begin_group " + str(name) + " " + flag(inl)); }
    void end_group() override { add("end_group"); }
    bool begin_object(const char* name, bool inl) override { return add("begin_object " + str(name) + " " + flag(inl)); }
    void end_object() override { add("end_object"); }
    bool begin_geometry(const char* kind) override { return add("begin_geometry " + str(kind)); }
    void end_geometry() override { add("end_geometry"); }
    bool begin_animation(const char* type, const char* name) override { return add("begin_animation " + str(type) + " " + str(name)); }
    void end_animation() override { add("end_animation"); }
    bool begin_load(const char* module) override { return add("begin_load " + str(module)); }
    void end_load() override { add("end_load"); }
    bool begin_options() override { return add("begin_options"); }
    void end_options() override { add("end_options"); }
    bool begin_camera(const char* name) override { return add("begin_camera " + str(name)); }
    void end_camera() override { add("end_camera"); }
    bool begin_image() override { return add("begin_image"); }
    void end_image() override { add("end_image"); }
    bool begin_output(const char* a, const char* b, const char* c) override { return add("begin_output " + str(a) + " " + str(b) + " " + str(c)); }
    void end_output() override { add("end_output"); }
    bool begin_light(const char* name) override { return add("begin_light " + str(name)); }
    void end_light() override { add("end_light"); }
    bool begin_accel(const char* name) override { return add("begin_accel " + str(name)); }
    void end_accel() override { add("end_accel"); }
    void transform(const double m[16]) override { add("transform " + numbers(m, 16)); }
    void set_transform(const double m[16]) override { add("set_transform " + numbers(m, 16)); }
    void scale(const double& x, const double& y, const double& z) override { add("scale " + triple(x, y, z)); }
    void rotate(const double& x, const double& y, const double& z) override { add("rotate " + triple(x, y, z)); }
    void translate(const double& x, const double& y, const double& z) override { add("translate " + triple(x, y, z)); }
    bool begin_matrix(const char* name) override { return add("begin_matrix " + str(name)); }
    void end_matrix() override { add("end_matrix"); }
    bool begin_material(const char* name, bool inl) override { return add("begin_material " + str(name) + " " + flag(inl)); }
    bool use_material(const char* name) override { return add("use_material " + str(name)); }
    void end_material() override { add("end_material"); }
    void attach_shader_block(noxScene_shader_kind kind, noxScene_block*) override { add("attach_shader_block " + std::to_string(static_cast<int>(kind))); }
    void attach_shader_id(noxScene_shader_kind kind, int id) override { add("attach_shader_id " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(id)); }
    bool begin_shader(const char* name, const char* type) override { return add("begin_shader " + str(name) + " " + str(type)); }
    bool begin_shader_with_id(const char* type, int id) override { return add("begin_shader_with_id " + str(type) + " " + std::to_string(id)); }
    void end_shader() override { add("end_shader"); }
    noxScene_block* current_block() override {
        add("current_block");
        return hand_out_block ? &block_to_hand_out : nullptr;
    }
    void push_block() override { add("push_block"); }
    void pop_block() override { add("pop_block"); }
    bool set_parameter(const char* name, int type, const void* value) override {
        return add("set_parameter " + str(name) + " " + std::to_string(type) + " " + value_text(type, value));
    }
    bool set_shader_reference(const char* name, int id) override { return add("set_shader_reference " + str(name) + " " + std::to_string(id)); }
    bool set_block_reference(const char* name, noxScene_block*) override { return add("set_block_reference " + str(name)); }
    bool begin_array(const char* name) override { return add("begin_array " + str(name)); }
    void end_array() override { add("end_array"); }
    void add_array_element(int type, const void*) override { add("add_array_element " + std::to_string(type)); }
    int query_int_51() override { return 10; }
    int query_int_52() override { return 10; }
    int query_value_53() override { return 0; }
    void attribute(const char* name, const char* value) override { add("attribute " + str(name) + " " + str(value)); }
    void write_text(const char* text) override { add("write_text " + str(text)); }
    bool set_format_flags(int flags) override { return add("set_format_flags " + std::to_string(flags)); }
    void version(int n) override { add("version " + std::to_string(n)); }
    void hook_58() override { add("hook_58"); }
    void progress(const char* text, float fraction) override { add("progress " + str(text) + " " + number(fraction)); }
    void icon(const unsigned char*, int size) override { add("icon " + std::to_string(size)); }
    void set_binary(const char* name, const unsigned char*, int size) override { add("set_binary " + str(name) + " " + std::to_string(size)); }
    void set_id(unsigned id) override { add("set_id " + std::to_string(id)); }
    void set_flags(unsigned flags) override { add("set_flags " + std::to_string(flags)); }
    bool query_flag_64() override { return false; }
    bool render() override { return add("render"); }
    void print_message(const char* text) override { add("print_message " + str(text)); }
    void error_message(const char* text) override { add("error_message " + str(text)); }

    // The decoded value of one typed parameter, as the recorded line shows it.
    static std::string value_text(int type, const void* value) {
        namespace vt = noxScene_value_type;
        if (type & vt::ARRAY) {
            const auto* array = static_cast<const noxScene_array*>(value);
            return "array count=" + std::to_string(array->count);
        }
        switch (type) {
            case vt::FLOAT: return "float " + number(*static_cast<const float*>(value));
            case vt::DOUBLE: return "double " + number(*static_cast<const double*>(value));
            case vt::INT: return "int " + std::to_string(*static_cast<const int*>(value));
            case vt::BOOL: return "bool " + std::to_string(*static_cast<const int*>(value));
            case vt::STRING: return "string " + str(static_cast<const char*>(value));
            case vt::FLOAT3: return "float3 " + numbers(static_cast<const float*>(value), 3);
            case vt::DOUBLE3: return "double3 " + numbers(static_cast<const double*>(value), 3);
            case vt::FLOAT4_B: return "float4_b " + numbers(static_cast<const float*>(value), 4);
            case vt::BLOCK: return *static_cast<noxScene_block* const*>(value) != nullptr ? "block" : "null block";
            default: return "?";
        }
    }

    // Exact text of a number: 17 significant digits tell a float from its double.
    template <typename T>
    static std::string number(T value) {
        char text[64];
        std::snprintf(text, sizeof(text), "%.17g", static_cast<double>(value));
        return text;
    }

private:
    bool add(const std::string& call) {
        calls.push_back(call);
        return true;
    }
    static std::string str(const char* text) { return text != nullptr ? "'" + std::string(text) + "'" : "null"; }
    static std::string flag(bool value) { return value ? "true" : "false"; }
    static std::string triple(double x, double y, double z) { return number(x) + " " + number(y) + " " + number(z); }
    template <typename T>
    static std::string numbers(const T* values, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += (i > 0 ? " " : "") + number(values[i]);
        return text;
    }
};

// A factory around a recording scene (or around none).
class RecordingFactory : public nox::LightFactory {
public:
    explicit RecordingFactory(bool creates = true) : creates_(creates) {}
    noxScene_api* create() override {
        ++create_calls;
        return creates_ ? &scene : nullptr;
    }
    void on_attach(nox::noxSceneapi_oo* wrapper) override {
        ++attach_calls;
        attached_wrapper = wrapper;
        scene.calls.push_back("on_attach");
    }
    void release() override { ++release_calls; }

    RecordingScene scene;
    int create_calls = 0;
    int attach_calls = 0;
    int release_calls = 0;
    nox::noxSceneapi_oo* attached_wrapper = nullptr;

private:
    bool creates_;
};

// ------------------------------------------------------------ files, golden

using testing_support::readFile;

// A scratch folder, removed with its contents when the test ends; file()
// names a path inside it.
class TempDir {
public:
    const std::string& path() const { return scratch_.path(); }
    std::string file(const std::string& name) const { return scratch_.at(name); }

private:
    testing_support::ScratchDir scratch_;
};

// Descriptors the process holds open (the count of a folder listing, so
// compare counts, not values).
inline int openDescriptorCount() {
    int count = 0;
#ifdef _WIN32
    // The C runtime's own table: a descriptor is open when it has a handle.
    for (int fd = 0; fd < 2048; ++fd) {
        if (_get_osfhandle(fd) != -1) ++count;
    }
#else
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++count;
        closedir(dir);
    }
#endif
    return count;
}

// The whole file that an export writes: factory, wrapper, then `describe`,
// then the wrapper and the factory destroyed in that order.
inline std::string writeScene(const std::function<void(nox::noxSceneapi_oo&)>& describe) {
    TempDir dir;
    const std::string path = dir.file("scene.vlb");
    {
        nox::LightFileFactory factory(path);
        std::unique_ptr<nox::noxSceneapi_oo> wrapper(new nox::noxSceneapi_oo(&factory));
        describe(*wrapper);
    }
    return readFile(path);
}

// One line of a scene file made readable: control bytes and bytes of 0x80
// and more as \xNN.
inline std::string printable(const std::string& line) {
    std::string text;
    for (unsigned char c : line) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
            text += escaped;
        }
    }
    return text;
}

inline std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));  // no final line break
            break;
        }
        lines.push_back(bytes.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

// Lines that differ between the two texts, with three lines of context
// around them: "-" expected, "+" actual, line numbers of the expected text.
inline std::string lineDiff(const std::string& expected, const std::string& actual) {
    const auto want = splitLines(expected);
    const auto got = splitLines(actual);
    size_t head = 0;
    while (head < want.size() && head < got.size() && want[head] == got[head]) ++head;
    size_t tail = 0;
    while (tail < want.size() - head && tail < got.size() - head &&
           want[want.size() - 1 - tail] == got[got.size() - 1 - tail]) {
        ++tail;
    }
    std::ostringstream diff;
    const size_t from = head > 3 ? head - 3 : 0;
    diff << "first difference at line " << head + 1 << "\n";
    for (size_t i = from; i < head; ++i) diff << "  " << printable(want[i]) << "\n";
    for (size_t i = head; i < want.size() - tail; ++i) diff << "- " << printable(want[i]) << "\n";
    for (size_t i = head; i < got.size() - tail; ++i) diff << "+ " << printable(got[i]) << "\n";
    for (size_t i = want.size() - tail; i < want.size() && i < want.size() - tail + 3; ++i) {
        diff << "  " << printable(want[i]) << "\n";
    }
    return diff.str();
}

inline std::string goldenPath(const std::string& name) {
    return std::string(VELLORA_TEST_DATA_DIR) + "/sceneapi/scenes/" + name;
}

// Compares bytes with the golden file; VELLORA_UPDATE_GOLDEN=1 rewrites it
// instead (review the change before committing it).
inline void expectGolden(const std::string& actual, const std::string& name) {
    const std::string path = goldenPath(name);
    const char* update = std::getenv("VELLORA_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
    }
    std::ifstream probe(path, std::ios::binary);
    ASSERT_TRUE(probe.good()) << "missing golden file " << path;
    const std::string expected = readFile(path);
    EXPECT_TRUE(expected == actual) << "scene differs from " << path << "\n"
                                    << lineDiff(expected, actual);
}

}  // namespace scene_test
