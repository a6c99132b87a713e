// The renderer's live-link library calls the scene interface through its
// table of virtual operations, so the slot of every operation is part of the
// binary contract; the wrapper, the nodes and the factories keep a fixed
// order as well. A moved, inserted or removed operation fails here.

#include "LightCamera.h"
#include "LightFactory.h"
#include "LightModule.h"
#include "noxScene_api.h"
#include "noxScene_api_file.h"
#include "noxSceneapi_oo.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VELLORA_SLOTS_READABLE 1

// On this ABI a pointer to a virtual member holds 1 plus the byte offset of
// its slot in the table of virtual operations.
template <typename Method>
std::ptrdiff_t slotOf(Method method) {
    static_assert(sizeof(Method) == 2 * sizeof(std::ptrdiff_t), "member pointers of two words");
    std::ptrdiff_t words[2];
    std::memcpy(words, &method, sizeof words);
    if (words[0] % static_cast<std::ptrdiff_t>(sizeof(void*)) != 1) return -1;  // not virtual
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}
#endif

struct Slot {
    const char* name;
    std::ptrdiff_t slot;
};

// The operations must stand in consecutive slots from `first`, in the given order.
void expectConsecutive(const std::vector<Slot>& slots, std::ptrdiff_t first) {
    std::ptrdiff_t expected = first;
    for (const Slot& s : slots) {
        EXPECT_EQ(s.slot, expected) << s.name;
        ++expected;
    }
}

#ifdef VELLORA_SLOTS_READABLE
#define SLOT(Class, operation) Slot{#operation, slotOf(&Class::operation)}

// The virtual destructor comes first and fills two slots (complete and
// deleting), so the first operation stands in slot 2.
TEST(InterfaceSlots, SceneInterfaceKeepsItsOrder) {
    expectConsecutive(
        {
            SLOT(noxScene_api, hook_1), SLOT(noxScene_api, connect), SLOT(noxScene_api, disconnect),
            SLOT(noxScene_api, query_flag_4), SLOT(noxScene_api, begin_group), SLOT(noxScene_api, end_group),
            SLOT(noxScene_api, begin_object), SLOT(noxScene_api, end_object), SLOT(noxScene_api, begin_geometry),
            SLOT(noxScene_api, end_geometry), SLOT(noxScene_api, begin_animation),
            SLOT(noxScene_api, end_animation), SLOT(noxScene_api, begin_load), SLOT(noxScene_api, end_load),
            SLOT(noxScene_api, begin_options), SLOT(noxScene_api, end_options), SLOT(noxScene_api, begin_camera),
            SLOT(noxScene_api, end_camera), SLOT(noxScene_api, begin_image), SLOT(noxScene_api, end_image),
            SLOT(noxScene_api, begin_output), SLOT(noxScene_api, end_output), SLOT(noxScene_api, begin_light),
            SLOT(noxScene_api, end_light), SLOT(noxScene_api, begin_accel), SLOT(noxScene_api, end_accel),
            SLOT(noxScene_api, transform), SLOT(noxScene_api, set_transform), SLOT(noxScene_api, scale),
            SLOT(noxScene_api, rotate), SLOT(noxScene_api, translate), SLOT(noxScene_api, begin_matrix),
            SLOT(noxScene_api, end_matrix), SLOT(noxScene_api, begin_material), SLOT(noxScene_api, use_material),
            SLOT(noxScene_api, end_material), SLOT(noxScene_api, attach_shader_block),
            SLOT(noxScene_api, attach_shader_id), SLOT(noxScene_api, begin_shader),
            SLOT(noxScene_api, begin_shader_with_id), SLOT(noxScene_api, end_shader),
            SLOT(noxScene_api, current_block), SLOT(noxScene_api, push_block), SLOT(noxScene_api, pop_block),
            SLOT(noxScene_api, set_parameter), SLOT(noxScene_api, set_shader_reference),
            SLOT(noxScene_api, set_block_reference), SLOT(noxScene_api, begin_array),
            SLOT(noxScene_api, end_array), SLOT(noxScene_api, add_array_element), SLOT(noxScene_api, query_int_51),
            SLOT(noxScene_api, query_int_52), SLOT(noxScene_api, query_value_53), SLOT(noxScene_api, attribute),
            SLOT(noxScene_api, write_text), SLOT(noxScene_api, set_format_flags), SLOT(noxScene_api, version),
            SLOT(noxScene_api, hook_58), SLOT(noxScene_api, progress), SLOT(noxScene_api, icon),
            SLOT(noxScene_api, set_binary), SLOT(noxScene_api, set_id), SLOT(noxScene_api, set_flags),
            SLOT(noxScene_api, query_flag_64), SLOT(noxScene_api, render), SLOT(noxScene_api, print_message),
            SLOT(noxScene_api, error_message),
            // The file writer's own operation follows the last one of the interface.
            SLOT(noxScene_api_file, modify_camera),
        },
        2);
}

TEST(InterfaceSlots, WrapperKeepsItsOrder) {
    expectConsecutive(
        {
            SLOT(nox::noxSceneapi_oo, attach_api), SLOT(nox::noxSceneapi_oo, next_id),
            SLOT(nox::noxSceneapi_oo, visit), SLOT(nox::noxSceneapi_oo, progress),
            SLOT(nox::noxSceneapi_oo, begin_group), SLOT(nox::noxSceneapi_oo, end_group),
            SLOT(nox::noxSceneapi_oo, begin_shader), SLOT(nox::noxSceneapi_oo, end_shader),
            SLOT(nox::noxSceneapi_oo, set_cstring_param), SLOT(nox::noxSceneapi_oo, set_string_param),
            SLOT(nox::noxSceneapi_oo, set_float3_param), SLOT(nox::noxSceneapi_oo, set_double3_param),
            SLOT(nox::noxSceneapi_oo, set_double_param), SLOT(nox::noxSceneapi_oo, set_float_param),
            SLOT(nox::noxSceneapi_oo, set_int_param), SLOT(nox::noxSceneapi_oo, set_bool_param),
            SLOT(nox::noxSceneapi_oo, set_matrix_array_param), SLOT(nox::noxSceneapi_oo, set_int_array_param),
            SLOT(nox::noxSceneapi_oo, set_float_array_param), SLOT(nox::noxSceneapi_oo, set_double_array_param),
            SLOT(nox::noxSceneapi_oo, set_float3_array_param), SLOT(nox::noxSceneapi_oo, transform),
            SLOT(nox::noxSceneapi_oo, apply_transform), SLOT(nox::noxSceneapi_oo, set_flags),
            SLOT(nox::noxSceneapi_oo, get_api),
        },
        2);
}

TEST(InterfaceSlots, FactoryKeepsItsOrder) {
    expectConsecutive({SLOT(nox::LightFactory, create), SLOT(nox::LightFactory, on_attach),
                       SLOT(nox::LightFactory, release)},
                      2);
}

// A node's destructor comes after its first three operations; each node
// adds its own operation behind it.
TEST(InterfaceSlots, NodesKeepTheirOrder) {
    expectConsecutive({SLOT(nox::LightNode, visit), SLOT(nox::LightNode, hook_1), SLOT(nox::LightNode, query_flag_2)},
                      0);
    expectConsecutive({SLOT(nox::LightModule, visit), SLOT(nox::LightModule, hook_1),
                       SLOT(nox::LightModule, query_flag_2)},
                      0);
    expectConsecutive({SLOT(nox::LightModule, write_options)}, 5);
    expectConsecutive({SLOT(nox::LightCamera, visit), SLOT(nox::LightCamera, hook_1),
                       SLOT(nox::LightCamera, query_flag_2)},
                      0);
    expectConsecutive({SLOT(nox::LightCamera, build_environment)}, 5);
}

#undef SLOT
#else
TEST(InterfaceSlots, SceneInterfaceKeepsItsOrder) { GTEST_SKIP() << "slots are read on the Itanium ABI only"; }
#endif

}  // namespace
