/*
 * Wraps the scene interface that a LightFactory creates in typed calls. Each setter checks that an
 * interface is attached, packs its value the way set_parameter takes it (a value type code and a
 * pointer to the value or to an array record), and returns the interface's answer. The constructor
 * attaches the interface and lets the factory prepare the wrapper, then sends the banner and the
 * format version, so those come before anything a caller sends. Two counters, reset on every
 * attach, number the ids and shaders handed out. Scene-graph nodes describe themselves by calling
 * back into the wrapper from visit.
 */
#include "noxSceneapi_oo.h"

#include "LightFactory.h"
#include "noxScene_api.h"

#include <climits>
#include <stdexcept>

namespace nox {
namespace {

constexpr int kLibraryVersion[] = {10, 2, 25};
constexpr const char* kBuildStamp = "Mon Nov 11 11:29:17 2019";
constexpr int kSceneFormatVersion = 9;

// Joins the version numbers with dots after the fixed prefix, then adds the build stamp in
// parentheses; for numbers {1, 2, 3} the middle part would read "1.2.3". The element count comes
// from the array's size, so adding a number needs no other change.
std::string libraryBanner() {
    std::string banner = "Vellora SceneApi oo ";
    for (size_t i = 0; i < sizeof(kLibraryVersion) / sizeof(kLibraryVersion[0]); ++i) {
        if (i > 0) banner += '.';
        banner += std::to_string(kLibraryVersion[i]);
    }
    return banner + "  (built " + kBuildStamp + ")";
}

// Counters wrap instead of overflowing: a scene never gets near 2^31 ids.
int32_t preIncrement(int32_t& counter) {
    // The addition is done in uint32_t, where it is modular, so on two's-complement targets the
    // largest int32_t, 2147483647, goes to 2147483648 and back to -2147483648 instead of
    // overflowing a signed value. The caller's counter holds the new value, which is also
    // returned.
    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
    return counter;
}

}  // namespace

LightNode::~LightNode() {}

// attach_api is called from the constructor, so a subclass's override of it does not run for this
// first attach. With a null factory, or a factory whose create() returns null, the wrapper stays
// without an interface and on_attach is never called.
noxSceneapi_oo::noxSceneapi_oo(LightFactory* factory) : factory_(factory) {
    attach_api(factory_ != nullptr ? factory_->create() : nullptr);
    if (api_ == nullptr) return;
    // The factory is called only after api_ is set and the counters are reset, and before the
    // banner and version go out.
    factory_->on_attach(this);
    api_->print_message(libraryBanner().c_str());
    api_->version(kSceneFormatVersion);
}

noxSceneapi_oo::~noxSceneapi_oo() {}

// Resetting both counters makes ids and shader numbers start again at 1 for each interface
// attached.
void noxSceneapi_oo::attach_api(noxScene_api* api) {
    api_ = api;
    shader_counter_ = 0;
    id_counter_ = 0;
}

// Pre-increments, so the first id after an attach is 1. The interface is told the id, as unsigned,
// before it is returned, and the counter still advances when no interface is attached.
int64_t noxSceneapi_oo::next_id() {
    const int32_t id = preIncrement(id_counter_);
    if (api_ != nullptr) api_->set_id(static_cast<unsigned>(id));
    return id;
}

// The node chooses which wrapper calls describe it; a null node is ignored.
void noxSceneapi_oo::visit(LightNode* node) {
    if (node != nullptr) node->visit(this);
}

void noxSceneapi_oo::progress(const std::string& text, float fraction) {
    if (api_ != nullptr) api_->progress(text.c_str(), fraction);
}

bool noxSceneapi_oo::begin_group(const std::string& name) {
    // The second argument is always true here.
    return api_ != nullptr && api_->begin_group(name.c_str(), true);
}

void noxSceneapi_oo::end_group() {
    if (api_ != nullptr) api_->end_group();
}

// Numbers shaders 1, 2, 3, ... from the last attach, separately from next_id. The number is
// returned even when nothing was sent.
int noxSceneapi_oo::begin_shader(const std::string& type) {
    const int32_t id = preIncrement(shader_counter_);
    if (api_ != nullptr) api_->begin_shader_with_id(type.c_str(), id);
    return id;
}

void noxSceneapi_oo::end_shader() {
    if (api_ != nullptr) api_->end_shader();
}

void noxSceneapi_oo::set_cstring_param(const std::string&, const char*) {
    // Always throws, whatever the arguments and whether or not an interface is attached.
    throw std::invalid_argument("const char * are deprecated");
}

bool noxSceneapi_oo::set_string_param(const std::string& name, const std::string& value) {
    // A STRING value is the characters themselves, not a pointer to them.
    return api_ != nullptr &&
           api_->set_parameter(name.c_str(), noxScene_value_type::STRING, value.c_str());
}

// A null xyz returns false without calling the interface; otherwise the pointer is passed on as it
// is.
bool noxSceneapi_oo::set_float3_param(const std::string& name, const float* xyz) {
    return api_ != nullptr && xyz != nullptr &&
           api_->set_parameter(name.c_str(), noxScene_value_type::FLOAT3, xyz);
}

bool noxSceneapi_oo::set_double3_param(const std::string& name, const double* xyz) {
    return api_ != nullptr && xyz != nullptr &&
           api_->set_parameter(name.c_str(), noxScene_value_type::DOUBLE3, xyz);
}

bool noxSceneapi_oo::set_double_param(const std::string& name, double value) {
    // The value goes out as the address of this call's own copy, which lives only until the call
    // returns.
    return api_ != nullptr && api_->set_parameter(name.c_str(), noxScene_value_type::DOUBLE, &value);
}

bool noxSceneapi_oo::set_float_param(const std::string& name, float value) {
    return api_ != nullptr && api_->set_parameter(name.c_str(), noxScene_value_type::FLOAT, &value);
}

bool noxSceneapi_oo::set_int_param(const std::string& name, int value) {
    return api_ != nullptr && api_->set_parameter(name.c_str(), noxScene_value_type::INT, &value);
}

bool noxSceneapi_oo::set_bool_param(const std::string& name, bool value) {
    // A bool is sent as an int holding 1 or 0, under the BOOL type code.
    const int flag = value ? 1 : 0;
    return api_ != nullptr && api_->set_parameter(name.c_str(), noxScene_value_type::BOOL, &flag);
}

// Shared by the array setters. The element type code is combined with the ARRAY flag, and the
// interface gets the address of a record holding the data pointer and the element count. An empty
// vector gives a count of 0.
bool noxSceneapi_oo::send_array(const std::string& name, int elementCode, const void* data,
                                size_t count) {
    if (api_ == nullptr) return false;
    // The record counts in 32 bits; sending fewer elements than the vector
    // holds is safe, a wrapped count is not.
    const noxScene_array array = {data, static_cast<int32_t>(count > INT32_MAX ? INT32_MAX : count)};
    return api_->set_parameter(name.c_str(), noxScene_value_type::ARRAY | elementCode, &array);
}

bool noxSceneapi_oo::set_matrix_array_param(const std::string& name,
                                            const std::vector<Matrix4>& values) {
    // The count is of Matrix4 elements, not of the numbers inside them.
    return send_array(name, noxScene_value_type::MATRIX, values.data(), values.size());
}

bool noxSceneapi_oo::set_int_array_param(const std::string& name, const std::vector<int>& values) {
    return send_array(name, noxScene_value_type::INT, values.data(), values.size());
}

bool noxSceneapi_oo::set_float_array_param(const std::string& name,
                                           const std::vector<float>& values) {
    return send_array(name, noxScene_value_type::FLOAT, values.data(), values.size());
}

bool noxSceneapi_oo::set_double_array_param(const std::string& name,
                                            const std::vector<double>& values) {
    return send_array(name, noxScene_value_type::DOUBLE, values.data(), values.size());
}

bool noxSceneapi_oo::set_float3_array_param(const std::string& name,
                                            const std::vector<float>& values) {
    // The count is in triples: 7 floats give 2.
    return send_array(name, noxScene_value_type::FLOAT3, values.data(), values.size() / 3);
}

// Uses replace = false, so it reaches the interface's transform and not set_transform.
void noxSceneapi_oo::transform(const double* m) { apply_transform(m, false); }

void noxSceneapi_oo::apply_transform(const double* m, bool replace) {
    // A null matrix or a missing interface sends nothing.
    if (api_ == nullptr || m == nullptr) return;
    if (replace) {
        api_->set_transform(m);
    } else {
        api_->transform(m);
    }
}

void noxSceneapi_oo::set_flags(unsigned flags) {
    if (api_ != nullptr) api_->set_flags(flags);
}

// Null when the factory gave no interface.
noxScene_api* noxSceneapi_oo::get_api() { return api_; }

}  // namespace nox
