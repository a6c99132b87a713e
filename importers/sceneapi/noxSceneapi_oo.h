#pragma once
// The typed front through which scenes are described: std::string names, one
// setter per value kind, numbered shaders and ids, and the visiting of
// scene-graph nodes. Whatever it lacks, callers do on get_api().

#include <cstdint>
#include <string>
#include <vector>

#include "Matrix4.h"

class noxScene_api;

namespace nox {

class LightFactory;
class noxSceneapi_oo;

// A scene-graph node: describes itself through the wrapper it is visited with.
class LightNode {
public:
    virtual void visit(noxSceneapi_oo* wrapper) = 0;
    virtual void hook_1() = 0;
    virtual bool query_flag_2() = 0;
    virtual ~LightNode();
};

// The virtual operations keep this order; nothing is inserted between them.
// Every operation is safe on a wrapper without an interface: it sends
// nothing, and the bool results are false.
class noxSceneapi_oo {
public:
    // Takes the factory's interface and, when there is one, has the factory
    // prepare it and announces the library and the scene format version.
    explicit noxSceneapi_oo(LightFactory* factory);
    // Releases nothing: the factory owns the interface.
    virtual ~noxSceneapi_oo();

    noxSceneapi_oo(const noxSceneapi_oo&) = delete;
    noxSceneapi_oo& operator=(const noxSceneapi_oo&) = delete;

    virtual void attach_api(noxScene_api* api);
    virtual int64_t next_id();
    virtual void visit(LightNode* node);
    virtual void progress(const std::string& text, float fraction);
    virtual bool begin_group(const std::string& name);
    virtual void end_group();
    virtual int begin_shader(const std::string& type);
    virtual void end_shader();

    // Throws std::invalid_argument: pass C strings as std::string.
    virtual void set_cstring_param(const std::string& name, const char* value);
    virtual bool set_string_param(const std::string& name, const std::string& value);
    virtual bool set_float3_param(const std::string& name, const float* xyz);
    virtual bool set_double3_param(const std::string& name, const double* xyz);
    virtual bool set_double_param(const std::string& name, double value);
    virtual bool set_float_param(const std::string& name, float value);
    virtual bool set_int_param(const std::string& name, int value);
    virtual bool set_bool_param(const std::string& name, bool value);
    virtual bool set_matrix_array_param(const std::string& name, const std::vector<Matrix4>& values);
    virtual bool set_int_array_param(const std::string& name, const std::vector<int>& values);
    virtual bool set_float_array_param(const std::string& name, const std::vector<float>& values);
    virtual bool set_double_array_param(const std::string& name, const std::vector<double>& values);
    // Flat x, y, z triples; a trailing incomplete triple is not sent.
    virtual bool set_float3_array_param(const std::string& name, const std::vector<float>& values);

    virtual void transform(const double* m);
    virtual void apply_transform(const double* m, bool replace);
    virtual void set_flags(unsigned flags);
    virtual noxScene_api* get_api();

private:
    bool send_array(const std::string& name, int elementCode, const void* data, size_t count);

    noxScene_api* api_ = nullptr;
    LightFactory* factory_ = nullptr;
    int32_t shader_counter_ = 0;
    int32_t id_counter_ = 0;
};

}  // namespace nox
