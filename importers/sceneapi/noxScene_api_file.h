#pragma once
// The scene-file writer: every call on the scene interface becomes a
// statement, or the head or end of a brace block, in a text scene file;
// arrays may leave as binary runs, and anonymous shaders are captured into
// blocks that later calls reference.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "noxScene_api.h"
#include "noxScene_api_file_stack.h"

class noxScene_text_run;

// How the innermost block takes parameters: quoted name, value and comma, or
// bare name and value.
enum class noxScene_block_syntax : uint8_t {
    PARAMETER_LIST = 0,
    STATEMENT_BLOCK = 1,
};

#if defined(__GNUC__)
#define NOX_PRINTF_FORMAT(format_index, first_argument) \
    __attribute__((format(printf, format_index, first_argument)))
#else
#define NOX_PRINTF_FORMAT(format_index, first_argument)
#endif

// The open top-level section; an open object counts as one.
enum class noxScene_section : int32_t {
    NONE = 0,
    OPTIONS = 1,
    CAMERA = 2,
    IMAGE = 3,
    OBJECT = 4,
};

// Bad input has a defined result: a null name or text is written as an empty
// one, a null value or array leaves the value out, a negative count is an
// empty array, a binary float-triple run keeps only the triples its 32-bit
// count word can tell, a null block is ignored wherever one is expected,
// ends without begins and pops of empty stacks take the stack's bottom slot
// (the defaults of a new writer when nothing was ever pushed), and text
// beyond the 1 MiB buffers is cut, except names, which leave in hex form
// when their quoted form would be.
class noxScene_api_file : public noxScene_api {
public:
    static constexpr unsigned FORMAT_BINARY_ARRAYS = 0x2;
    static constexpr unsigned FORMAT_NO_INDENT = 0x400000;
    // Size of each formatting buffer; one print keeps at most size - 2
    // formatted characters and size - 1 indented ones.
    static constexpr size_t buffer_size = 1048576;

    // The stream stays the caller's; it may be null, in which case nothing is
    // written but every result and every state change stays the same.
    // From here to destruction the process formats numbers in the "C" locale.
    noxScene_api_file(FILE* file, bool binary_arrays);
    ~noxScene_api_file() override;
    noxScene_api_file(const noxScene_api_file&) = delete;
    noxScene_api_file& operator=(const noxScene_api_file&) = delete;

    void hook_1() override;

    bool begin_group(const char* name, bool inline_group) override;
    void end_group() override;
    bool begin_object(const char* name, bool inline_object) override;
    void end_object() override;
    bool begin_geometry(const char* kind) override;
    void end_geometry() override;
    bool begin_animation(const char* type, const char* name) override;
    void end_animation() override;
    bool begin_load(const char* module) override;
    void end_load() override;
    bool begin_options() override;
    void end_options() override;
    bool begin_camera(const char* name) override;
    void end_camera() override;
    bool begin_image() override;
    void end_image() override;
    bool begin_output(const char* a, const char* b, const char* c) override;
    void end_output() override;
    bool begin_light(const char* name) override;
    void end_light() override;
    bool begin_accel(const char* name) override;
    void end_accel() override;

    void transform(const double m[16]) override;
    void set_transform(const double m[16]) override;
    void scale(const double& x, const double& y, const double& z) override;
    void rotate(const double& x, const double& y, const double& z) override;
    void translate(const double& x, const double& y, const double& z) override;
    bool begin_matrix(const char* name) override;
    void end_matrix() override;

    bool begin_material(const char* name, bool inline_material) override;
    bool use_material(const char* name) override;
    void end_material() override;
    void attach_shader_block(noxScene_shader_kind kind, noxScene_block* block) override;
    void attach_shader_id(noxScene_shader_kind kind, int id) override;
    bool begin_shader(const char* name, const char* type) override;
    bool begin_shader_with_id(const char* type, int id) override;
    void end_shader() override;
    noxScene_block* current_block() override;
    void push_block() override;
    void pop_block() override;

    bool set_parameter(const char* name, int type, const void* value) override;
    bool set_shader_reference(const char* name, int id) override;
    bool set_block_reference(const char* name, noxScene_block* block) override;
    bool begin_array(const char* name) override;
    void end_array() override;
    void add_array_element(int type, const void* value) override;

    int query_int_51() override;
    int query_int_52() override;
    int query_value_53() override;
    void attribute(const char* name, const char* value) override;
    void write_text(const char* text) override;
    bool set_format_flags(int flags) override;
    void version(int n) override;
    void hook_58() override;
    void progress(const char* text, float fraction) override;
    void icon(const unsigned char* data, int size) override;
    void set_binary(const char* name, const unsigned char* data, int size) override;
    void set_id(unsigned id) override;
    void set_flags(unsigned flags) override;
    bool query_flag_64() override;
    bool render() override;
    void print_message(const char* text) override;
    void error_message(const char* text) override;

    // Reopens a camera section to modify a camera; refused like begin_camera.
    virtual bool modify_camera(const char* name);

private:
    // Print paths and name forms.
    void print_indented(const char* format, ...) NOX_PRINTF_FORMAT(2, 3);
    void print_plain(const char* format, ...) NOX_PRINTF_FORMAT(2, 3);
    int32_t indentation() const;
    bool fits_quoted(size_t length) const;
    void write_name(const char* text);
    void write_name_at_depth_0(const char* text);
    void write_hex_blob(const unsigned char* bytes, int32_t count);
    void write_raw(const void* bytes, size_t count);
    void write_word(uint32_t word);
    // Words of a scene file are little-endian whatever the machine.
    static void store_little_endian(uint32_t word, unsigned char* out) {
        out[0] = static_cast<unsigned char>(word);
        out[1] = static_cast<unsigned char>(word >> 8);
        out[2] = static_cast<unsigned char>(word >> 16);
        out[3] = static_cast<unsigned char>(word >> 24);
    }
    void write_indentation();
    void emit_text(const char* text);
    void close_brace();
    void open_block(const char* name);
    void nest_syntax(noxScene_block_syntax inner);
    void close_nested_block();
    bool open_section(noxScene_section section);
    void close_section(noxScene_section section);

    // Values, arrays and blocks.
    void write_value(int type, const void* value);
    void write_value(int type, const void* value, noxScene_text_run& run);
    void put_numbers(noxScene_text_run& run, int type, const void* value);
    void put_narrowed_matrix(noxScene_text_run& run, const double m[16]);
    void put_indentation(noxScene_text_run& run);
    void emit_run(noxScene_text_run& run);
    void write_array(int element_type, const noxScene_array& array);
    void write_text_array(int element_type, const noxScene_array& array);
    void write_matrix_array(const noxScene_array& array);
    void write_string_array(const noxScene_array& array);
    void write_binary_run(char kind, int32_t count_word, const void* data, size_t bytes);
    void write_block_text(const noxScene_block* block);
    void write_shader_kind(noxScene_shader_kind kind, bool trailing_blank);
    void save_shader_state();
    noxScene_block* new_block();
    void block_append(noxScene_block* block, const char* bytes, int32_t length);
    void block_append_word(noxScene_block* block, uint32_t word);

    noxScene_stack<int32_t> saved_depths;
    noxScene_stack<noxScene_block*> owned_blocks;
    noxScene_stack<noxScene_block*> saved_blocks;
    noxScene_stack<uint8_t> saved_captures;
    noxScene_stack<noxScene_block_syntax> saved_syntaxes;
    uint8_t capture = 0;
    noxScene_block* capture_block = nullptr;
    FILE* file;
    int32_t depth = 0;
    int32_t element_index = 0;
    noxScene_block_syntax syntax = noxScene_block_syntax::PARAMETER_LIST;
    noxScene_section section = noxScene_section::NONE;
    uint8_t binary_arrays;
    char element_kind = 0;
    noxScene_word_vector collected;
    unsigned format_flags = FORMAT_NO_INDENT;
    std::unique_ptr<char[]> scratch;
    std::unique_ptr<char[]> indent_buffer;
    std::string saved_locale;
    bool locale_saved = false;
};
