/*
 * Turns a material record into one named material block in the open scene. The colour channels
 * become integers from 0 to 255 with the intensity folded in, and the name is built from them and
 * lowercased. The surface shader is plain diffuse, or an advanced shader whose diffuse input
 * references a texture shader sent just before it. Both branches leave the surface shader open so
 * that emitMaterial can take it as the current block before ending it.
 */
#include "creo_plugin/MaterialEmit.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "creo_plugin/AnsiText.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/TexturePath.h"
#include "importers/sceneapi/noxScene_api.h"
#include "platform/toolkit/toolkit.h"

namespace {

constexpr int kMaterialNameBytes = 1024;
constexpr int kTexturePathBytes = 1024;

// Truncation toward zero that stays defined for values no 32-bit integer
// holds: they saturate, and NaN gives 0.
std::int32_t truncated(double value) {
    // NaN is tested first because it fails both range tests and converting it to an integer is
    // undefined.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// A colour channel as the renderer's integer, scaled by the intensity in
// single precision.
int channel(double c, float intensity) {
    // Example: c = 0.5 with intensity 0.8 gives q = trunc(128.0) = 128, then p = 102.4f, then
    // trunc(102.9) = 102; with intensity 1 the channel stays 128.
    const std::int32_t q = truncated(c * 255.0 + 0.5);
    const float p = static_cast<float>(q) * intensity;
    return truncated(static_cast<double>(p) + 0.5);
}

// Only the bytes A to Z change; every other byte is kept as it is.
void lowerAscii(char* text) {
    for (; *text != '\0'; ++text) {
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
    }
}

// The texture image as the ANSI path the renderer opens, resolved through
// Creo's search when it finds the file; false when the path does not fit,
// since a shortened path names another file.
bool texturePathOf(const std::wstring& texturePath, char* out) {
    ProPath resolved = {};
    const bool found = searchTexturePath(texturePath, resolved);
    return wideToAnsi(found ? resolved : texturePath.c_str(), out, kTexturePathBytes);
}

noxScene_block* sendTextureShader(noxScene_api& api, const char* path) {
    namespace vt = noxScene_value_type;
    const int projection = 4;
    const int flags = 44;
    const float black[3] = {0.0f, 0.0f, 0.0f};
    // The texture shader is completed before the surface shader begins, so the surface shader can
    // reference its block.
    api.begin_shader(nullptr, "texture2_rgb");
    api.set_parameter("uv_projection", vt::INT, &projection);
    api.set_parameter("uv_flags", vt::INT, &flags);
    api.set_parameter("default_color", vt::FLOAT3, black);
    api.set_parameter("texture", vt::STRING, path);
    api.end_shader();
    return api.current_block();
}

void sendTexturedSurfaceShader(noxScene_api& api, const float* diffuse, noxScene_block* texture) {
    namespace vt = noxScene_value_type;
    const float black[3] = {0.0f, 0.0f, 0.0f};
    const int on = 1;
    const float roughness = 0.0f;
    const float ior = 1.5f;
    const int glossySamples = 9;
    const float alpha = 1.0f;
    api.begin_shader(nullptr, "nox_advanced");
    api.set_parameter("diffuse", vt::FLOAT3, diffuse);
    api.set_parameter("specular", vt::FLOAT3, black);
    api.set_parameter("fresnel", vt::BOOL, &on);
    api.set_parameter("roughness", vt::FLOAT, &roughness);
    api.set_parameter("ior", vt::FLOAT, &ior);
    api.set_parameter("glossy", vt::BOOL, &on);
    api.set_parameter("glossy_samples", vt::INT, &glossySamples);
    api.set_parameter("alpha", vt::FLOAT, &alpha);
    // The shader is left open here; emitMaterial reads it as the current block and then ends it.
    api.set_block_reference("diffuse", texture);
}

}  // namespace

void emitMaterial(PluginState& state, const char* modelName, MaterialRecord record) {
    noxScene_api* api = state.sceneApi();
    if (api == nullptr) return;
    const int red = channel(record.r, record.intensity);
    const int green = channel(record.g, record.intensity);
    const int blue = channel(record.b, record.intensity);

    char name[kMaterialNameBytes];
    if (state.settings.separateMaterials) {
        // Example: record "Steel" of model "Bracket" at 128,128,128 becomes
        // "bracket:steel:128:128:128"; without separateMaterials it becomes "steel:128:128:128",
        // so equal records from different models share one material.
        std::snprintf(name, sizeof name, "%s:%s:%d:%d:%d", modelName != nullptr ? modelName : "",
                      record.name.c_str(), red, green, blue);
    } else {
        std::snprintf(name, sizeof name, "%s:%d:%d:%d", record.name.c_str(), red, green, blue);
    }
    // Lowercasing after formatting makes names that differ only in ASCII letter case into one
    // material name.
    lowerAscii(name);
    api->begin_material(name, true);

    noxScene_block* texture = nullptr;
    char path[kTexturePathBytes];
    // With no texture path, or one that does not fit, texture stays null and the material gets the
    // plain diffuse shader.
    if (!record.texturePath.empty() && texturePathOf(record.texturePath, path)) {
        texture = sendTextureShader(*api, path);
    }
    // Diffuse is built from the integer channels, so 128 becomes 128/255 ≈ 0.502, with the
    // intensity already inside it.
    const float diffuse[3] = {static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                              static_cast<float>(blue) / 255.0f};
    if (texture != nullptr) {
        sendTexturedSurfaceShader(*api, diffuse, texture);
    } else {
        api->begin_shader(nullptr, "nox_diffuse");
        api->set_parameter("diffuse", noxScene_value_type::FLOAT3, diffuse);
    }
    noxScene_block* surface = api->current_block();
    api->end_shader();
    api->attach_shader_block(noxScene_shader_kind::SURFACE, surface);
    api->end_material();
}
