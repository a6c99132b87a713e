// The scene-file writer driven by a byte stream read as a sequence of calls
// on the scene interface: each call takes an operation byte, then its
// arguments (texts, numbers, arrays, blocks) from the stream.
//
// The calls go to two writers alike, one writing into memory and one with
// no stream. Property: both give the same result for every call, as a
// writer without a stream must.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/windows/scratch_stream.h"
#include "noxScene_api_file.h"

namespace {

namespace vt = noxScene_value_type;

// Upper bound for every text taken from the input: Input::text reads a length byte modulo 49, so a
// name or block body holds 0 to 48 bytes.
constexpr size_t kLongestText = 48;
// Bounds an array's count: a signed byte modulo 41 gives -40 to 40, because the C++ remainder
// keeps the dividend's sign (a byte of 0xF0 reads as -16 and stays -16).
constexpr int kMostElements = 40;

// Drawn from by type(), one entry per byte modulo the entry count; the plain numbers 0, 8 and 99
// are passed to the writers as they stand, next to the named types.
const int kTypes[] = {vt::FLOAT3, vt::FLOAT4, vt::FLOAT,    vt::DOUBLE,   vt::DOUBLE3, vt::INT,  vt::BOOL,
                      vt::MATRIX, vt::STRING, vt::STRING_REF, vt::FLOAT2, vt::FLOAT4_B, vt::INT2, vt::INT3,
                      vt::INT4,   vt::INT_B,  vt::BLOCK,    0,            8,           99};

// Bytes one element of the type takes in a value or a numeric array; every type the switch does
// not name counts as 4.
size_t element_bytes(int type) {
    switch (type) {
    case vt::FLOAT3: return 12;
    case vt::FLOAT4: return 16;
    case vt::DOUBLE: return 8;
    case vt::DOUBLE3: return 24;
    case vt::MATRIX: return 128;
    default: return 4;
    }
}

// Everything an argument points to lives here until the input is done.
class Arguments {
public:
    // Holds a reference, so every argument read advances the same cursor that run_one takes its
    // operation bytes from.
    explicit Arguments(fuzz::Input& input) : in_(input) {}

    // Null in one case of eight.
    const char* name() {
        // The text is read and kept before the selector byte, so a null name consumes the same
        // input as a real one and the calls that follow read the same bytes either way.
        const std::string& kept = keep(in_.text(kLongestText));
        return in_.byte() % 8 == 0 ? nullptr : kept.c_str();
    }
    // Returns a reference into a deque; push_back on a deque leaves existing elements in place, so
    // pointers to earlier texts stay valid while later ones are added.
    const std::string& keep(std::string text) {
        texts_.push_back(std::move(text));
        return texts_.back();
    }

    // A block as a caller may build one, including null data and negative
    // sizes; the data holds at least `size` bytes and a NUL.
    noxScene_block* caller_block() {
        // Bit 1 makes the data null, bit 2 makes the size negative, bit 4 sets the binary flag.
        const uint8_t shape = in_.byte();
        const std::string& bytes = keep(in_.text(kLongestText));
        blocks_.push_back(noxScene_block{});
        noxScene_block& block = blocks_.back();
        block.data = shape & 1 ? nullptr : const_cast<char*>(bytes.c_str());
        // A negative size runs from -1 (byte 0) to -256 (byte 255); otherwise the size is the text
        // length, so it matches the kept bytes.
        block.size = shape & 2 ? -static_cast<int32_t>(in_.byte()) - 1 : static_cast<int32_t>(bytes.size());
        // Capacity mirrors the size, negative values included.
        block.capacity = block.size;
        block.binary = (shape & 4) ? 1 : 0;
        return &block;
    }

    // Null, the writer's current block, or a caller-built one.
    noxScene_block* block(noxScene_api_file& writer) {
        // A byte modulo 3 picks one of the three.
        switch (in_.byte() % 3) {
        case 0: return nullptr;
        case 1: return writer.current_block();
        default: return caller_block();
        }
    }

    // The sizeof ratio is the number of entries, so every entry, the last one included, can be
    // drawn.
    int type() { return kTypes[in_.byte() % (sizeof kTypes / sizeof kTypes[0])]; }

    // A value of the type as set_parameter and add_array_element take it;
    // null in one case of sixteen.
    const void* value(int type, noxScene_api_file& writer) {
        // A byte divisible by 16 returns null before anything else is read, so a null value
        // consumes only that one byte.
        if (in_.byte() % 16 == 0) return nullptr;
        // The ARRAY bit wraps the type that remains into a noxScene_array of that element type.
        if (type & vt::ARRAY) return array(type & ~vt::ARRAY);
        switch (type) {
        case vt::STRING: return keep(in_.text(kLongestText)).c_str();
        // STRING_REF and BLOCK values are the address of a slot that holds the pointer, not the
        // pointer itself.
        case vt::STRING_REF: return pointer_to(name());
        case vt::BLOCK: return pointer_to(block(writer));
        // 32 bytes cover every element type except MATRIX, the largest of them being DOUBLE3 at
        // 24; MATRIX gets its full 128.
        default: return numbers(element_bytes(type) < 128 ? 32 : 128);
        }
    }

    // Sixteen doubles, zero wherever the input has run out.
    const double* matrix() { return static_cast<const double*>(numbers(128)); }
    // Eight input bytes as they lie in memory, so any bit pattern, NaN and infinities included,
    // can arrive.
    double number() { return in_.value<double>(); }

private:
    // Storage is a vector of doubles, rounded up to whole doubles and zero-initialised, so bytes
    // the input lacks read as zero and the data is aligned for doubles; 12 bytes, for example,
    // make 2 doubles.
    const void* numbers(size_t bytes) {
        std::vector<uint8_t> taken = in_.bytes(bytes);
        auto& storage = storage_.emplace_back((bytes + 7) / 8);
        if (!taken.empty()) std::memcpy(storage.data(), taken.data(), taken.size());
        return storage.data();
    }

    template <typename T>
    const void* pointer_to(T* pointer) {
        // The pointer is parked in the deque, so the returned slot address stays valid until the
        // input is done.
        pointers_.push_back(const_cast<void*>(static_cast<const void*>(pointer)));
        return &pointers_.back();
    }

    const void* array(int element_type) {
        // The signed cast lets negative counts through, so writers also see counts from -40 to 0.
        const int count = static_cast<int8_t>(in_.byte()) % (kMostElements + 1);
        arrays_.push_back(noxScene_array{nullptr, count});
        noxScene_array& made = arrays_.back();
        // A negative count is given to the writer unchanged, but elements are built only for a
        // positive one.
        const int stored = count > 0 ? count : 0;
        // In one case in eight the data stays null, whatever the count.
        if (in_.byte() % 8 == 0) return &made;
        if (element_type == vt::STRING || element_type == vt::STRING_REF) {
            auto& names = name_lists_.emplace_back();
            // Each name may itself be null; a trailing null follows the count entries.
            for (int i = 0; i < stored; ++i) names.push_back(name());
            names.push_back(nullptr);
            made.data = names.data();
        } else {
            // Five FLOAT3 elements, for example, ask for 60 bytes, which are held in 8 doubles.
            made.data = numbers(element_bytes(element_type) * static_cast<size_t>(stored));
        }
        return &made;
    }

    fuzz::Input& in_;
    // Each container is a deque so that earlier elements keep their addresses as later ones are
    // added; the writers may hold any of these pointers across calls.
    std::deque<std::string> texts_;
    std::deque<noxScene_block> blocks_;
    std::deque<void*> pointers_;
    std::deque<noxScene_array> arrays_;
    std::deque<std::vector<double>> storage_;
    std::deque<std::vector<const char*>> name_lists_;
};

// References to the two writers owned by the fuzz entry.
struct Writers {
    noxScene_api_file& with_stream;
    noxScene_api_file& without_stream;
};

// Runs one call on both writers; results must agree.
template <typename Call>
void both(Writers& w, Call call) {
    // The writer with a stream runs first; both calls use the same captured arguments.
    const auto a = call(w.with_stream);
    const auto b = call(w.without_stream);
    fuzz::require(a == b, "a writer without a stream gives the same results");
}

template <typename Call>
void both_void(Writers& w, Call call) {
    call(w.with_stream);
    call(w.without_stream);
}

void run_one(fuzz::Input& in, Arguments& args, Writers& w) {
    using W = noxScene_api_file;
    // Each call consumes at least this one byte while input remains, so the loop in the entry
    // always ends.
    const uint8_t operation = in.byte();
    // Arguments are read once and shared by both writers.
    switch (operation % 62) {
    case 0: { const char* n = args.name(); bool f = in.byte() & 1; both(w, [&](W& x) { return x.begin_group(n, f); }); break; }
    case 1: both_void(w, [](W& x) { x.end_group(); }); break;
    case 2: { const char* n = args.name(); bool f = in.byte() & 1; both(w, [&](W& x) { return x.begin_object(n, f); }); break; }
    case 3: both_void(w, [](W& x) { x.end_object(); }); break;
    case 4: { const char* n = args.name(); both(w, [&](W& x) { return x.begin_geometry(n); }); break; }
    case 5: both_void(w, [](W& x) { x.end_geometry(); }); break;
    case 6: { const char* t = args.name(); const char* n = args.name(); both(w, [&](W& x) { return x.begin_animation(t, n); }); break; }
    case 7: both_void(w, [](W& x) { x.end_animation(); }); break;
    case 8: { const char* n = args.name(); both(w, [&](W& x) { return x.begin_load(n); }); break; }
    case 9: both_void(w, [](W& x) { x.end_load(); }); break;
    case 10: both(w, [](W& x) { return x.begin_options(); }); break;
    case 11: both_void(w, [](W& x) { x.end_options(); }); break;
    case 12: { const char* n = args.name(); both(w, [&](W& x) { return x.begin_camera(n); }); break; }
    case 13: both_void(w, [](W& x) { x.end_camera(); }); break;
    case 14: both(w, [](W& x) { return x.begin_image(); }); break;
    case 15: both_void(w, [](W& x) { x.end_image(); }); break;
    case 16: { const char* a = args.name(); const char* b = args.name(); const char* c = args.name(); both(w, [&](W& x) { return x.begin_output(a, b, c); }); break; }
    case 17: both_void(w, [](W& x) { x.end_output(); }); break;
    case 18: { const char* n = args.name(); both(w, [&](W& x) { return x.begin_light(n); }); break; }
    case 19: both_void(w, [](W& x) { x.end_light(); }); break;
    case 20: { const char* n = args.name(); both(w, [&](W& x) { return x.begin_accel(n); }); break; }
    case 21: both_void(w, [](W& x) { x.end_accel(); }); break;
    // A byte divisible by 8 passes a null matrix; otherwise sixteen doubles are read.
    case 22: { const double* m = in.byte() % 8 ? args.matrix() : nullptr; both_void(w, [&](W& x) { x.transform(m); }); break; }
    case 23: { const double* m = in.byte() % 8 ? args.matrix() : nullptr; both_void(w, [&](W& x) { x.set_transform(m); }); break; }
    case 24: { double a = args.number(), b = args.number(), c = args.number(); both_void(w, [&](W& x) { x.scale(a, b, c); }); break; }
    case 25: { double a = args.number(), b = args.number(), c = args.number(); both_void(w, [&](W& x) { x.rotate(a, b, c); }); break; }
    case 26: { double a = args.number(), b = args.number(), c = args.number(); both_void(w, [&](W& x) { x.translate(a, b, c); }); break; }
    case 27: { const char* n = args.name(); both(w, [&](W& x) { return x.begin_matrix(n); }); break; }
    case 28: both_void(w, [](W& x) { x.end_matrix(); }); break;
    case 29: { const char* n = args.name(); bool f = in.byte() & 1; both(w, [&](W& x) { return x.begin_material(n, f); }); break; }
    case 30: { const char* n = args.name(); both(w, [&](W& x) { return x.use_material(n); }); break; }
    case 31: both_void(w, [](W& x) { x.end_material(); }); break;
    case 32: {
        // A signed byte modulo 6 gives kinds from -5 to 5.
        const auto kind = static_cast<noxScene_shader_kind>(static_cast<int8_t>(in.byte()) % 6);
        // Each writer attaches its own current block, or the same caller-built one.
        const uint8_t choice = in.byte() % 3;
        noxScene_block* caller = choice == 2 ? args.caller_block() : nullptr;
        // current_block() is called inside the lambda, so with choice 1 each writer receives its
        // own block.
        both_void(w, [&](W& x) { x.attach_shader_block(kind, choice == 1 ? x.current_block() : caller); });
        break;
    }
    case 33: { const auto kind = static_cast<noxScene_shader_kind>(static_cast<int8_t>(in.byte()) % 6); int id = in.value<int32_t>(); both_void(w, [&](W& x) { x.attach_shader_id(kind, id); }); break; }
    case 34: { const char* n = in.byte() & 1 ? args.name() : nullptr; const char* t = args.name(); both(w, [&](W& x) { return x.begin_shader(n, t); }); break; }
    case 35: { const char* t = args.name(); int id = in.value<int32_t>(); both(w, [&](W& x) { return x.begin_shader_with_id(t, id); }); break; }
    case 36: both_void(w, [](W& x) { x.end_shader(); }); break;
    case 37: both(w, [](W& x) { return x.current_block() != nullptr; }); break;
    case 38: both_void(w, [](W& x) { x.push_block(); }); break;
    case 39: both_void(w, [](W& x) { x.pop_block(); }); break;
    case 40:
    case 41: {
        const char* n = args.name();
        // Operation 41 adds the ARRAY bit to the drawn type, so the same path covers a scalar and
        // an array form.
        const int type = args.type() | (operation % 62 == 41 ? vt::ARRAY : 0);
        // A BLOCK value names a block of its own writer.
        if (type == vt::BLOCK && in.byte() & 1) {
            // The address of this writer's own current block is passed through the local b, which
            // lives for the duration of the call.
            both(w, [&](W& x) { noxScene_block* b = x.current_block(); return x.set_parameter(n, type, &b); });
        } else {
            // The value is built once from the input and passed to both writers, so both see the
            // same bytes.
            const void* v = args.value(type, w.with_stream);
            both(w, [&](W& x) { return x.set_parameter(n, type, v); });
        }
        break;
    }
    case 42: { const char* n = args.name(); int id = in.value<int32_t>(); both(w, [&](W& x) { return x.set_shader_reference(n, id); }); break; }
    case 43: {
        const char* n = args.name();
        const uint8_t choice = in.byte() % 3;
        noxScene_block* caller = choice == 2 ? args.caller_block() : nullptr;
        // As for shaders, choice 1 gives each writer its own current block.
        both(w, [&](W& x) { return x.set_block_reference(n, choice == 1 ? x.current_block() : caller); });
        break;
    }
    case 44: { const char* n = args.name(); both(w, [&](W& x) { return x.begin_array(n); }); break; }
    case 45: both_void(w, [](W& x) { x.end_array(); }); break;
    case 46:
    case 47: {
        const int type = args.type();
        if (type == vt::BLOCK) break;  // an element is never a block
        const void* v = args.value(type, w.with_stream);
        both_void(w, [&](W& x) { x.add_array_element(type, v); });
        break;
    }
    case 48: { const char* a = args.name(); const char* b = args.name(); both_void(w, [&](W& x) { x.attribute(a, b); }); break; }
    case 49: { const char* t = args.name(); both_void(w, [&](W& x) { x.write_text(t); }); break; }
    case 50: { int flags = in.value<int32_t>(); both(w, [&](W& x) { return x.set_format_flags(flags); }); break; }
    // The signed cast gives versions from -128 to 127.
    case 51: { int n = static_cast<int8_t>(in.byte()); both_void(w, [&](W& x) { x.version(n); }); break; }
    case 52: { const char* t = args.name(); float f = in.value<float>(); both_void(w, [&](W& x) { x.progress(t, f); }); break; }
    case 53:
    case 54: {
        const char* n = args.name();
        const std::string& bytes = args.keep(in.text(kLongestText));
        // Read as signed: bit 1 makes the data null, and a negative shape becomes the size itself.
        const int8_t shape = static_cast<int8_t>(in.byte());
        const unsigned char* data = shape & 1 ? nullptr : reinterpret_cast<const unsigned char*>(bytes.data());
        // A shape byte of 0xFD, for example, reads as -3: it is odd, so the data is null, and the
        // size is -3.
        const int size = shape < 0 ? shape : static_cast<int>(bytes.size());
        if (operation % 62 == 53) {
            both_void(w, [&](W& x) { x.icon(data, size); });
        } else {
            both_void(w, [&](W& x) { x.set_binary(n, data, size); });
        }
        break;
    }
    case 55: { unsigned id = in.value<uint32_t>(); both_void(w, [&](W& x) { x.set_id(id); }); break; }
    case 56: { unsigned f = in.value<uint32_t>(); both_void(w, [&](W& x) { x.set_flags(f); }); break; }
    case 57: both(w, [](W& x) { return x.render(); }); break;
    case 58: { const char* t = args.name(); both_void(w, [&](W& x) { x.print_message(t); }); break; }
    case 59: { const char* t = args.name(); both_void(w, [&](W& x) { x.error_message(t); }); break; }
    case 60: { const char* n = args.name(); both(w, [&](W& x) { return x.modify_camera(n); }); break; }
    default:
        // Only operation 61 lands here; the hooks run first on each writer, then the four query
        // results are folded into one sum weighted 1, 2, 4 and 8 and compared once.
        both(w, [](W& x) {
            x.hook_1();
            x.hook_58();
            return x.query_int_51() + 2 * x.query_int_52() + 4 * x.query_value_53() + 8 * x.query_flag_64();
        });
        break;
    }
}

// The stream of the writer that has one; what it holds is not looked at.
class Sink {
public:
#ifdef _WIN32
    // Windows has no memory streams: a temporary file, removed when closed.
    Sink() : file_(standin::scratchStream()) {}
#else
    // open_memstream stores the buffer address and length into buffer_ and length_; what the
    // stream holds is never read.
    Sink() : file_(open_memstream(&buffer_, &length_)) {}
#endif
    // The stream is closed before its buffer is freed, because closing can still update buffer_;
    // on the Windows path buffer_ stays null, and freeing null does nothing.
    ~Sink() {
        if (file_ != nullptr) std::fclose(file_);
        std::free(buffer_);
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    FILE* file() const { return file_; }

private:
    // Declared before file_, so this initialiser runs before open_memstream stores into it; if it
    // were declared after file_, the nullptr would overwrite the address the stream set.
    char* buffer_ = nullptr;
    size_t length_ = 0;
    FILE* file_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    // The low bit of the first byte puts both writers in binary mode or both in text mode.
    const bool binary = in.byte() & 1;
    Sink memory;
    fuzz::require(memory.file() != nullptr, "a memory stream opens");
    {
        // The inner scope ends the writers' lives before the Sink closes the stream that
        // with_stream writes to.
        noxScene_api_file with_stream(memory.file(), binary);
        noxScene_api_file without_stream(nullptr, binary);
        Writers writers{with_stream, without_stream};
        // args keeps all argument storage alive until the scope ends, after the last call.
        Arguments args(in);
        while (!in.empty()) run_one(in, args, writers);
    }
    return 0;
}
