#pragma once
// The one abstract scene interface. The renderer's live-link library
// implements it too, so the order, argument and result types of the virtual
// operations are a binary contract: never insert, remove or move one.

#include <cstdint>

// Code passed with every typed value. A namespace rather than an enum class so
// that codes combine with ARRAY and pass as plain ints, and rather than a bare
// enum so that BOOL, INT... stay out of the global namespace.
namespace noxScene_value_type {
enum : int {
    FLOAT3 = 1,
    FLOAT4 = 2,
    FLOAT = 3,
    DOUBLE = 4,
    DOUBLE3 = 5,
    INT = 6,
    BOOL = 7,
    MATRIX = 9,
    STRING = 10,
    STRING_REF = 13,
    FLOAT2 = 14,
    FLOAT4_B = 15,
    INT2 = 16,
    INT3 = 17,
    INT4 = 18,
    INT_B = 23,
    ARRAY = 0x8000,
    BLOCK = 0x10000,
};
}  // namespace noxScene_value_type

// Value of an array parameter; count is in elements (triples, matrices), not scalars.
struct noxScene_array {
    const void* data;
    int32_t count;
};

// A captured piece of scene description, owned by the implementation that made it.
struct noxScene_block {
    char tag[8];
    char* data;        // followed by a NUL; null while empty
    int32_t size;      // bytes in data, NUL not counted
    int32_t capacity;  // storage less two spare bytes; -1 while nothing stored
    int32_t binary;    // 1 once bytes were appended with an explicit length
};

enum class noxScene_shader_kind : int {
    SURFACE = 0,
    SHADOW = 1,
    VOLUME = 2,
    REFLECTION_MAP = 3,
};

class noxScene_api {
public:
    virtual ~noxScene_api();

    virtual void hook_1() = 0;
    virtual bool connect(const char* host, int port, int mode);
    virtual bool disconnect();
    virtual bool query_flag_4();

    virtual bool begin_group(const char* name, bool inline_group) = 0;
    virtual void end_group() = 0;
    virtual bool begin_object(const char* name, bool inline_object) = 0;
    virtual void end_object() = 0;
    virtual bool begin_geometry(const char* kind) = 0;
    virtual void end_geometry() = 0;
    virtual bool begin_animation(const char* type, const char* name) = 0;
    virtual void end_animation() = 0;
    virtual bool begin_load(const char* module) = 0;
    virtual void end_load() = 0;
    virtual bool begin_options() = 0;
    virtual void end_options() = 0;
    virtual bool begin_camera(const char* name) = 0;
    virtual void end_camera() = 0;
    virtual bool begin_image() = 0;
    virtual void end_image() = 0;
    virtual bool begin_output(const char* a, const char* b, const char* c) = 0;
    virtual void end_output() = 0;
    virtual bool begin_light(const char* name) = 0;
    virtual void end_light() = 0;
    virtual bool begin_accel(const char* name) = 0;
    virtual void end_accel() = 0;

    virtual void transform(const double m[16]) = 0;
    virtual void set_transform(const double m[16]) = 0;
    virtual void scale(const double& x, const double& y, const double& z) = 0;
    virtual void rotate(const double& x, const double& y, const double& z) = 0;
    virtual void translate(const double& x, const double& y, const double& z) = 0;
    virtual bool begin_matrix(const char* name) = 0;
    virtual void end_matrix() = 0;

    virtual bool begin_material(const char* name, bool inline_material) = 0;
    virtual bool use_material(const char* name) = 0;
    virtual void end_material() = 0;
    virtual void attach_shader_block(noxScene_shader_kind kind, noxScene_block* block) = 0;
    virtual void attach_shader_id(noxScene_shader_kind kind, int id) = 0;
    virtual bool begin_shader(const char* name, const char* type) = 0;
    virtual bool begin_shader_with_id(const char* type, int id) = 0;
    virtual void end_shader() = 0;
    virtual noxScene_block* current_block() = 0;
    virtual void push_block() = 0;
    virtual void pop_block() = 0;

    virtual bool set_parameter(const char* name, int type, const void* value) = 0;
    virtual bool set_shader_reference(const char* name, int id) = 0;
    virtual bool set_block_reference(const char* name, noxScene_block* block) = 0;
    virtual bool begin_array(const char* name) = 0;
    virtual void end_array() = 0;
    virtual void add_array_element(int type, const void* value) = 0;

    virtual int query_int_51() = 0;
    virtual int query_int_52() = 0;
    virtual int query_value_53() = 0;
    virtual void attribute(const char* name, const char* value) = 0;
    virtual void write_text(const char* text) = 0;
    virtual bool set_format_flags(int flags) = 0;
    virtual void version(int n) = 0;
    virtual void hook_58() = 0;
    virtual void progress(const char* text, float fraction) = 0;
    virtual void icon(const unsigned char* data, int size) = 0;
    virtual void set_binary(const char* name, const unsigned char* data, int size) = 0;
    virtual void set_id(unsigned id) = 0;
    virtual void set_flags(unsigned flags) = 0;
    virtual bool query_flag_64() = 0;
    virtual bool render() = 0;
    virtual void print_message(const char* text) = 0;
    virtual void error_message(const char* text) = 0;
};
