// The scene-file writer's data: typed parameters and their texts, arrays as
// text or binary runs, streamed arrays, shaders and captured blocks.

#include "noxScene_api_file.h"
#include "noxScene_api_file_text.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

namespace vt = noxScene_value_type;

namespace {

// The largest float: from it on, and for NaN, a float value is written as -1
// because the renderer cannot read it back.
constexpr double largest_float = 3.4028234663852886e38;

double replaced_if_unreadable(double value) {
    return std::isnan(value) || std::fabs(value) >= largest_float ? -1.0 : value;
}

bool has_array_form(int element_type) {
    switch (element_type) {
    case vt::FLOAT3:
    case vt::FLOAT4:
    case vt::FLOAT:
    case vt::DOUBLE:
    case vt::DOUBLE3:
    case vt::INT:
    case vt::INT_B:
    case vt::BOOL:
    case vt::MATRIX:
    case vt::STRING:
    case vt::STRING_REF:
        return true;
    default:
        return false;
    }
}

// Kind letter of a binary run, or 0 when the element type always leaves as text.
char binary_kind(int element_type) {
    switch (element_type) {
    case vt::FLOAT3: return 'c';
    case vt::FLOAT: return 'f';
    case vt::DOUBLE: return 'r';
    case vt::INT:
    case vt::INT_B: return 'i';
    default: return 0;
    }
}

size_t scalar_bytes(char kind) { return kind == 'r' ? 8 : 4; }

uint32_t kind_word(char kind) { return 0x00030201u | (static_cast<uint32_t>(static_cast<unsigned char>(kind)) << 24); }

uint32_t load_word(const void* at) {
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// A value as the caller passes it, with the two indirect codes followed once:
// STRING_REF points to a text pointer (the text is copied, so the caller may
// reuse its buffer), BLOCK points to a block pointer.
struct resolved_value {
    const void* value = nullptr;
    std::string text;
};

resolved_value resolve(int type, const void* value) {
    resolved_value resolved;
    if (!value) return resolved;
    if (type == vt::BLOCK) {
        resolved.value = *static_cast<noxScene_block* const*>(value);
    } else if (type == vt::STRING_REF) {
        const char* text = *static_cast<const char* const*>(value);
        if (text) {
            resolved.text = text;
            resolved.value = resolved.text.c_str();
        }
    } else {
        resolved.value = value;
    }
    return resolved;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parameters and values

bool noxScene_api_file::set_parameter(const char* name, int type, const void* value) {
    const resolved_value resolved = resolve(type, value);
    if (syntax == noxScene_block_syntax::STATEMENT_BLOCK) {
        print_indented("%s ", name ? name : "");
        write_value(type, resolved.value);
        print_plain("\n");
    } else {
        write_name(name);
        print_plain(" ");
        write_value(type, resolved.value);
        print_plain(",\n");
    }
    return true;
}

// A null value, like a code without meaning, leaves the value out.
void noxScene_api_file::write_value(int type, const void* value) {
    noxScene_text_run run;
    write_value(type, value, run);
    emit_run(run);
}

// Numbers join the run; any other value leaves after it.
void noxScene_api_file::write_value(int type, const void* value, noxScene_text_run& run) {
    if (!value) return;
    if (type & vt::ARRAY) {
        emit_run(run);
        write_array(type & ~vt::ARRAY, *static_cast<const noxScene_array*>(value));
        return;
    }
    switch (type) {
    case vt::STRING:
    case vt::STRING_REF:
        emit_run(run);
        write_name_at_depth_0(static_cast<const char*>(value));
        break;
    case vt::BLOCK: {
        emit_run(run);
        const int32_t kept = depth;
        depth = 2;
        write_block_text(static_cast<const noxScene_block*>(value));
        depth = kept;
        break;
    }
    default: put_numbers(run, type, value); break;
    }
}

// The text of one value of a numeric type (or a switch), its numbers
// blank-separated; nothing for any other type.
void noxScene_api_file::put_numbers(noxScene_text_run& run, int type, const void* value) {
    const float* f = static_cast<const float*>(value);
    const double* d = static_cast<const double*>(value);
    const int32_t* i = static_cast<const int32_t*>(value);
    auto numbers = [&run](const auto* values, int count) {
        for (int k = 0; k < count; ++k) {
            if (k > 0) run.put(' ');
            if constexpr (std::is_integral<std::remove_pointer_t<decltype(values)>>::value) {
                run.integer(values[k]);
            } else {
                run.general(values[k]);
            }
        }
    };
    switch (type) {
    case vt::FLOAT3: numbers(f, 3); break;
    case vt::FLOAT4:
    case vt::FLOAT4_B: numbers(f, 4); break;
    case vt::FLOAT: run.general(replaced_if_unreadable(f[0])); break;
    case vt::DOUBLE: run.fixed16(d[0]); break;
    case vt::DOUBLE3: numbers(d, 3); break;
    case vt::INT:
    case vt::INT_B: numbers(i, 1); break;
    case vt::BOOL:
        if (i[0]) {
            run.put("on", 2);
        } else {
            run.put("off", 3);
        }
        break;
    case vt::MATRIX: put_narrowed_matrix(run, d); break;
    case vt::FLOAT2: numbers(f, 2); break;
    case vt::INT2: numbers(i, 2); break;
    case vt::INT3: numbers(i, 3); break;
    case vt::INT4: numbers(i, 4); break;
    default: break;
    }
}

bool noxScene_api_file::set_shader_reference(const char* name, int id) {
    write_name(name);
    print_plain(" ! %d,\n", id);
    return true;
}

// A null block leaves the whole reference out, as attach_shader_block does:
// a reference without its shader would not read back.
bool noxScene_api_file::set_block_reference(const char* name, noxScene_block* block) {
    if (!block) return true;
    write_name(name);
    print_plain(" ! ");
    write_block_text(block);
    print_indented(",\n");
    return true;
}

// ---------------------------------------------------------------------------
// Arrays

// Negative counts and missing data are taken as empty arrays.
void noxScene_api_file::write_array(int element_type, const noxScene_array& array) {
    if (!has_array_form(element_type)) return;
    const noxScene_array checked{array.data, array.data && array.count > 0 ? array.count : 0};
    print_plain("[ ");
    const char kind = binary_arrays ? binary_kind(element_type) : 0;
    if (kind) {
        // The count word is a signed 32-bit number of scalars: of a float
        // triple array beyond it, the triples that fit leave, so that the
        // word always tells the bytes that follow it.
        const int32_t per_element = kind == 'c' ? 3 : 1;
        const int32_t elements = checked.count < INT32_MAX / per_element ? checked.count : INT32_MAX / per_element;
        const int32_t scalars = elements * per_element;
        write_binary_run(kind, scalars, checked.data, static_cast<size_t>(scalars) * scalar_bytes(kind));
    } else if (element_type == vt::MATRIX) {
        write_matrix_array(checked);
    } else if (element_type == vt::STRING || element_type == vt::STRING_REF) {
        write_string_array(checked);
    } else {
        write_text_array(element_type, checked);
    }
    print_plain("] ");
}

// Nine elements on the first line and eight on every later one.
void noxScene_api_file::write_text_array(int element_type, const noxScene_array& array) {
    const float* f = static_cast<const float*>(array.data);
    const double* d = static_cast<const double*>(array.data);
    const int32_t* n = static_cast<const int32_t*>(array.data);
    noxScene_text_run run;
    for (int32_t i = 0; i < array.count; ++i) {
        if (run.full()) emit_run(run);
        const size_t at = static_cast<size_t>(i);
        switch (element_type) {
        case vt::FLOAT3: put_numbers(run, vt::FLOAT3, f + 3 * at); break;
        case vt::FLOAT4: put_numbers(run, vt::FLOAT4, f + 4 * at); break;
        case vt::FLOAT: run.general(replaced_if_unreadable(f[at])); break;
        case vt::DOUBLE: run.fixed16(replaced_if_unreadable(d[at])); break;
        case vt::DOUBLE3: put_numbers(run, vt::DOUBLE3, d + 3 * at); break;
        case vt::INT:
        case vt::INT_B: run.integer(n[at]); break;
        case vt::BOOL: run.integer(n[at] ? 1 : 0); break;
        default: break;
        }
        run.put(i + 1 < array.count ? ',' : ' ');
        if (i != 0 && i % 8 == 0) {
            run.put('\n');
            put_indentation(run);
        }
    }
    emit_run(run);
}

void noxScene_api_file::write_matrix_array(const noxScene_array& array) {
    const double* d = static_cast<const double*>(array.data);
    noxScene_text_run run;
    for (int32_t k = 0; k < array.count; ++k) {
        if (run.full()) emit_run(run);
        put_indentation(run);
        const double* m = d + 16 * static_cast<size_t>(k);
        for (int j = 0; j < 16; ++j) {
            run.general(m[j]);
            run.put(' ');
        }
        if (k + 1 < array.count) run.put(',');
        run.put('\n');
    }
    emit_run(run);
}

void noxScene_api_file::write_string_array(const noxScene_array& array) {
    const char* const* texts = static_cast<const char* const*>(array.data);
    for (int32_t i = 0; i < array.count; ++i) {
        write_name_at_depth_0(texts[i]);
        print_plain("%s", i + 1 < array.count ? "," : " ");
        if (i != 0 && i % 8 == 0) write_indentation();
        print_plain("\n");
    }
}

// A run leaves as print_plain would write it: not at all into a capture
// that has no formatting buffer.
void noxScene_api_file::emit_run(noxScene_text_run& run) {
    if (file && !run.empty() && (!capture || scratch)) emit_text(run.text());
    run.clear();
}

// The blanks write_indentation would write; a deep indentation leaves
// through it after the run.
void noxScene_api_file::put_indentation(noxScene_text_run& run) {
    constexpr int32_t deepest_in_a_run = 64;
    const int32_t indent = indentation();
    if (indent == 0) return;
    if (indent <= deepest_in_a_run && scratch && indent_buffer) {
        run.blanks(static_cast<size_t>(indent));
    } else {
        emit_run(run);
        write_indentation();
    }
}

// The caller's array leaves with one write, behind its kind and count words.
void noxScene_api_file::write_binary_run(char kind, int32_t count_word, const void* data, size_t bytes) {
    write_word(kind_word(kind));
    write_word(static_cast<uint32_t>(count_word));
    write_raw(data, bytes);
}

// ---------------------------------------------------------------------------
// Streamed arrays

bool noxScene_api_file::begin_array(const char* name) {
    element_index = 0;
    write_name(name);
    print_plain(" [\n");
    ++depth;
    write_indentation();
    collected.clear();
    return true;
}

void noxScene_api_file::add_array_element(int type, const void* value) {
    if (!value) return;
    if (binary_arrays && (type == vt::FLOAT3 || type == vt::FLOAT || type == vt::INT)) {
        const int words = type == vt::FLOAT3 ? 3 : 1;
        for (int w = 0; w < words; ++w) collected.push(load_word(static_cast<const char*>(value) + 4 * w));
        element_kind = type == vt::FLOAT3 ? 'c' : type == vt::FLOAT ? 'f' : 'i';
        return;
    }
    const resolved_value resolved = resolve(type, value);
    noxScene_text_run run;
    if (element_index > 0) {
        if ((type == vt::FLOAT3 && element_index % 2 == 0) || element_index % 6 == 0) {
            run.put(",\n", 2);
            put_indentation(run);
        } else {
            run.put(", ", 2);
        }
    }
    write_value(type, resolved.value, run);
    emit_run(run);
    ++element_index;
}

// Collected words always leave, even when binary arrays were switched off
// after they were gathered: dropping them would lose the caller's data.
void noxScene_api_file::end_array() {
    if (collected.size() > 0) {
        const size_t words = collected.size();
        write_binary_run(element_kind, static_cast<int32_t>(words), collected.data(), words * 4);
        collected.clear();
    }
    print_plain(" ],\n");
    --depth;
}

// ---------------------------------------------------------------------------
// Shaders

// An unknown kind is announced and always keeps its blank.
void noxScene_api_file::write_shader_kind(noxScene_shader_kind kind, bool trailing_blank) {
    const char* word;
    switch (kind) {
    case noxScene_shader_kind::SURFACE: word = "surface"; break;
    case noxScene_shader_kind::SHADOW: word = "shadow"; break;
    case noxScene_shader_kind::VOLUME: word = "volume"; break;
    case noxScene_shader_kind::REFLECTION_MAP: word = "reflection map"; break;
    default:
        print_indented("// assuming surface shader\n");
        word = "surface";
        trailing_blank = true;
        break;
    }
    print_indented(trailing_blank ? "%s " : "%s", word);
}

void noxScene_api_file::attach_shader_block(noxScene_shader_kind kind, noxScene_block* block) {
    if (!block) return;
    write_shader_kind(kind, true);
    write_block_text(block);
    print_indented("\n");
}

void noxScene_api_file::attach_shader_id(noxScene_shader_kind kind, int id) {
    write_shader_kind(kind, false);
    print_plain(" %d\n", id);
}

// Every shader saves what its end gives back, and takes parameters as a list.
void noxScene_api_file::save_shader_state() {
    saved_captures.push(capture);
    saved_blocks.push(capture_block);
    nest_syntax(noxScene_block_syntax::PARAMETER_LIST);
}

bool noxScene_api_file::begin_shader(const char* name, const char* type) {
    save_shader_state();
    if (name) {
        // A named shader is a definition of its own and never captured.
        capture = 0;
        print_indented("#define shader ");
        write_name_at_depth_0(name);
        print_plain(" ");
        write_name_at_depth_0(type);
        print_plain(" {\n");
    } else {
        capture_block = new_block();
        saved_depths.push(depth);
        capture = 1;
        depth = 0;
        write_name(type);
        print_plain(" {\n");
    }
    ++depth;
    return true;
}

bool noxScene_api_file::begin_shader_with_id(const char* type, int id) {
    save_shader_state();
    capture = 0;
    print_indented("#define shader %d %s {\n", id, type ? type : "");
    ++depth;
    return true;
}

// The block of an ended anonymous shader stays current, so that the caller
// can take it with current_block after the end as well as before.
void noxScene_api_file::end_shader() {
    --depth;
    if (capture) {
        print_indented("}");
        depth = saved_depths.pop();
    } else {
        print_indented("}\n");
    }
    syntax = saved_syntaxes.pop();
    saved_blocks.pop();
    capture = saved_captures.pop();
}

noxScene_block* noxScene_api_file::current_block() { return capture_block; }

void noxScene_api_file::push_block() { saved_blocks.push(capture_block); }

void noxScene_api_file::pop_block() { capture_block = saved_blocks.pop(); }

// ---------------------------------------------------------------------------
// Captured blocks

void noxScene_api_file::write_block_text(const noxScene_block* block) {
    if (!block) return;
    if (block->binary) {
        if (block->data && block->size > 0) write_raw(block->data, static_cast<size_t>(block->size));
    } else {
        print_indented("%s", block->data ? block->data : "");
    }
}

noxScene_block* noxScene_api_file::new_block() {
    noxScene_block* block = new (std::nothrow) noxScene_block{};
    if (!block) return nullptr;
    std::memcpy(block->tag, "ERROR", 6);
    block->capacity = -1;
    owned_blocks.push(block);
    return block;
}

namespace {

// Replaces the block's storage by `capacity` + 2 bytes holding the old bytes
// and their NUL. False when the size cannot be held or allocated; the block
// is then left as it was.
bool regrow(noxScene_block* block, int64_t capacity) {
    if (capacity > INT32_MAX - 2) return false;
    char* storage = new (std::nothrow) char[static_cast<size_t>(capacity) + 2];
    if (!storage) return false;
    if (block->data) {
        std::memcpy(storage, block->data, static_cast<size_t>(block->size) + 1);
    } else {
        storage[0] = '\0';
    }
    delete[] block->data;
    block->data = storage;
    block->capacity = static_cast<int32_t>(capacity);
    return true;
}

}  // namespace

// A length of 0 appends a NUL-terminated text; an explicit length appends
// bytes and marks the block binary. Output during a capture whose block was
// lost (a pop_block that found nothing) has nowhere to go and is dropped.
void noxScene_api_file::block_append(noxScene_block* block, const char* bytes, int32_t length) {
    if (!block || !bytes || length < 0) return;
    const size_t count = length == 0 ? std::strlen(bytes) : static_cast<size_t>(length);
    if (static_cast<int64_t>(block->size) + static_cast<int64_t>(count) + 1 >= block->capacity) {
        // The bytes may be the block's own (a block written into itself):
        // keep them apart from the storage that is about to be replaced.
        std::string own;
        if (block->data && bytes >= block->data && bytes < block->data + block->size + 1) {
            own.assign(bytes, count);
            bytes = own.data();
        }
        if (!regrow(block, static_cast<int64_t>(count) + 2 * static_cast<int64_t>(block->capacity) + 512)) return;
        std::memcpy(block->data + block->size, bytes, count);
    } else {
        std::memmove(block->data + block->size, bytes, count);
    }
    if (length > 0) block->binary = 1;
    block->size += static_cast<int32_t>(count);
    block->data[block->size] = '\0';
}

void noxScene_api_file::block_append_word(noxScene_block* block, uint32_t word) {
    if (!block) return;
    if (static_cast<int64_t>(block->size) + 5 >= block->capacity) {
        if (!regrow(block, 2 * static_cast<int64_t>(block->capacity) + 516)) return;
    }
    store_little_endian(word, reinterpret_cast<unsigned char*>(block->data + block->size));
    block->binary = 1;
    block->size += 4;
    block->data[block->size] = '\0';
}
