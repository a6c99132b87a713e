// Long random operation sequences on the scene-file writer: unbalanced
// blocks, bad names, every value code, captured blocks passed back at random
// and now and then a text beyond the buffers. RandomRun under the sanitizers, it
// shows that no input overruns or reads unset memory.

#include "writer_test_support.h"

#include <array>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

namespace vt = noxScene_value_type;

// Bounds the number of texts and the element count of random arrays.
constexpr int max_count = 40;

class RandomDriver {
public:
    explicit RandomDriver(uint32_t seed) : rng_(seed) {
        // rng_() / 1e6 - 2000 spreads the doubles over about -2000 to 2295.
        for (size_t i = 0; i < numbers_.size(); ++i) numbers_[i] = static_cast<double>(rng_()) / 1e6 - 2000.0;
        for (size_t i = 0; i < floats_.size(); ++i) floats_[i] = static_cast<float>(numbers_[i]);
        for (size_t i = 0; i < ints_.size(); ++i) ints_[i] = static_cast<int32_t>(rng_());
        // NaN and infinity sit at indices 1 to 3, which value_for's pick(8) can reach.
        floats_[1] = std::numeric_limits<float>::quiet_NaN();
        floats_[2] = std::numeric_limits<float>::infinity();
        numbers_[3] = std::numeric_limits<double>::quiet_NaN();
        for (int i = 0; i < max_count; ++i) {
            texts_.push_back(text());
        }
        // Pointers are taken only after texts_ stops growing, because reallocation could move
        // short strings' characters.
        for (const std::string& t : texts_) text_pointers_.push_back(t.c_str());
    }

    // Runs `steps` random operations; the results of every bool operation
    // are appended to `results`.
    void run(noxScene_api_file& w, int steps, std::vector<int>& results) {
        for (int i = 0; i < steps; ++i) step(w, results);
        // After the run, each captured block with data must fit its capacity and end in a
        // terminating zero at data[size].
        for (noxScene_block* block : blocks_) {
            if (!block) continue;
            if (!block->data) continue;
            ASSERT_LE(block->size, block->capacity);
            ASSERT_EQ('\0', block->data[block->size]);
        }
    }

private:
    // Draws from one seeded engine, so every choice depends only on the seed; n must be positive.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

    std::string text() {
        static const char alphabet[] = "ab z_%\"\n\r\\{}\x80\xe9\xff";
        const int roll = pick(3000);
        // One roll in 3000 gives 1100000 to 1199999 characters, beyond the 1 MiB buffers; rolls 1
        // to 299 give up to 199, the rest up to 11.
        const size_t length = roll == 0 ? 1100000 + pick(100000) : roll < 300 ? pick(200) : pick(12);
        std::string out(length, 'a');
        // Only the first 400 characters are drawn from the alphabet, and sizeof - 1 leaves out its
        // terminator.
        for (size_t i = 0; i < length && i < 400; ++i) out[i] = alphabet[pick(sizeof alphabet - 1)];
        return out;
    }

    const char* name() {
        // A ring of eight slots keeps each name alive across calls that take several names, such
        // as begin_output with three.
        scratch_names_[next_name_] = text();
        const char* result = scratch_names_[next_name_].c_str();
        next_name_ = (next_name_ + 1) % scratch_names_.size();
        // One name in 50 becomes null, but the slot and the draws are used either way.
        return pick(50) == 0 ? nullptr : result;
    }

    // Null when nothing was captured or one time in 8; each stored block, null ones included, can
    // be passed back.
    noxScene_block* block() { return blocks_.empty() || pick(8) == 0 ? nullptr : blocks_[pick(blocks_.size())]; }

    int value_code() {
        static const int codes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                    14, 15, 16, 17, 18, 19, 22, 23, 24, vt::BLOCK};
        int code = codes[pick(sizeof codes / sizeof codes[0])];
        // One code in three gets the array bit.
        if (pick(3) == 0) code |= vt::ARRAY;
        return code;
    }

    // A value that is valid for the code, as a caller would pass it.
    const void* value_for(int code) {
        if (pick(40) == 0) return nullptr;
        if (code & vt::ARRAY) {
            const int element = code & ~vt::ARRAY;
            const void* data = element == vt::STRING || element == vt::STRING_REF
                                   ? static_cast<const void*>(text_pointers_.data())
                               : element == vt::FLOAT3 || element == vt::FLOAT || element == vt::FLOAT4 ||
                                       element == vt::FLOAT2 || element == vt::FLOAT4_B
                                   ? static_cast<const void*>(floats_.data())
                               : element == vt::INT || element == vt::INT_B || element == vt::BOOL ||
                                       element == vt::INT2 || element == vt::INT3 || element == vt::INT4
                                   ? static_cast<const void*>(ints_.data())
                                   : static_cast<const void*>(numbers_.data());
            // Counts run from -2 to 40, so negative counts reach the writer. Each data array holds
            // 656 elements, enough for 40 elements of up to 16 scalars.
            array_ = noxScene_array{data, pick(max_count + 3) - 2};
            return &array_;
        }
        switch (code) {
        case vt::STRING: return text_pointers_[pick(max_count)];
        case vt::STRING_REF: return &text_pointers_[pick(max_count)];
        case vt::BLOCK:
            // The pointer is stored in a member so the returned address stays valid after return.
            block_value_ = block();
            return &block_value_;
        case vt::FLOAT3:
        case vt::FLOAT4:
        case vt::FLOAT:
        case vt::FLOAT2:
        case vt::FLOAT4_B: return &floats_[pick(8)];
        case vt::INT:
        case vt::BOOL:
        case vt::INT2:
        case vt::INT3:
        case vt::INT4:
        case vt::INT_B: return &ints_[pick(8)];
        default: return &numbers_[pick(8)];
        }
    }

    void step(noxScene_api_file& w, std::vector<int>& results) {
        auto result = [&](bool r) { results.push_back(r); };
        // pick(16) keeps all 16 doubles after m inside numbers_.
        const double* m = &numbers_[pick(16)];
        // Some cases share a branch, which makes shader begins and ends, parameters and array
        // elements more frequent.
        switch (pick(64)) {
        case 0: result(w.begin_group(name(), pick(2))); break;
        case 1: w.end_group(); break;
        case 2: result(w.begin_object(name(), pick(2))); break;
        case 3: w.end_object(); break;
        case 4: result(w.begin_geometry(name())); break;
        case 5: w.end_geometry(); break;
        case 6: result(w.begin_animation(name(), name())); break;
        case 7: w.end_animation(); break;
        case 8: result(w.begin_load(name())); break;
        case 9: w.end_load(); break;
        case 10: result(w.begin_options()); break;
        case 11: w.end_options(); break;
        case 12: result(w.begin_camera(pick(2) ? name() : nullptr)); break;
        case 13: w.end_camera(); break;
        case 14: result(w.begin_image()); break;
        case 15: w.end_image(); break;
        case 16: result(w.begin_output(name(), name(), name())); break;
        case 17: w.end_output(); break;
        case 18: result(w.begin_light(name())); break;
        case 19: w.end_light(); break;
        case 20: result(w.begin_accel(name())); break;
        case 21: w.end_accel(); break;
        case 22: w.transform(m); break;
        case 23: w.set_transform(m); break;
        case 24: w.scale(m[0], m[1], m[2]); break;
        case 25: w.rotate(m[0], m[1], m[2]); break;
        case 26: w.translate(m[0], m[1], m[2]); break;
        case 27: result(w.begin_matrix(name())); break;
        case 28: w.end_matrix(); break;
        case 29: result(w.begin_material(name(), pick(2))); break;
        case 30: result(w.use_material(name())); break;
        case 31: w.end_material(); break;
        case 32: w.attach_shader_block(static_cast<noxScene_shader_kind>(pick(6)), block()); break;
        case 33: w.attach_shader_id(static_cast<noxScene_shader_kind>(pick(6)), pick(100)); break;
        case 34:
        case 35: result(w.begin_shader(pick(3) ? nullptr : name(), name())); break;
        case 36: result(w.begin_shader_with_id(name(), pick(100))); break;
        case 37:
        case 38: w.end_shader(); break;
        // Stores the current block, null or not, for later use as a value or an attachment.
        case 39: blocks_.push_back(w.current_block()); break;
        case 40: w.push_block(); break;
        case 41: w.pop_block(); break;
        case 42:
        case 43:
        case 44: {
            const int code = value_code();
            result(w.set_parameter(name(), code, value_for(code)));
            break;
        }
        case 45: result(w.set_shader_reference(name(), pick(100))); break;
        case 46: result(w.set_block_reference(name(), block())); break;
        case 47: result(w.begin_array(name())); break;
        case 48: w.end_array(); break;
        case 49:
        case 50: {
            const int code = value_code();
            w.add_array_element(code, value_for(code));
            break;
        }
        case 51: w.attribute(name(), name()); break;
        case 52: w.write_text(name()); break;
        case 53: {
            static const int flags[] = {0, 2, 0x400000, 0x400002, -1};
            result(w.set_format_flags(flags[pick(5)]));
            break;
        }
        // Versions from -2 to 9, including negatives.
        case 54: w.version(pick(12) - 2); break;
        case 55: w.progress(name(), floats_[pick(8)]); break;
        // Sizes from -3 to 56 bytes, all inside ints_ when positive.
        case 56: w.icon(reinterpret_cast<const unsigned char*>(ints_.data()), pick(60) - 3); break;
        case 57: w.set_binary(name(), reinterpret_cast<const unsigned char*>(ints_.data()), pick(60) - 3); break;
        case 58: w.set_id(static_cast<unsigned>(ints_[pick(8)])); break;
        case 59: w.set_flags(static_cast<unsigned>(ints_[pick(8)])); break;
        case 60: result(w.render()); break;
        case 61: w.print_message(name()); break;
        case 62: w.error_message(name()); break;
        case 63: result(w.modify_camera(name())); break;
        }
    }

    std::mt19937 rng_;
    std::array<double, 16 * (max_count + 1)> numbers_{};
    std::array<float, 16 * (max_count + 1)> floats_{};
    std::array<int32_t, 16 * (max_count + 1)> ints_{};
    std::vector<std::string> texts_;
    std::vector<const char*> text_pointers_;
    std::array<std::string, 8> scratch_names_;
    size_t next_name_ = 0;
    std::vector<noxScene_block*> blocks_;
    noxScene_array array_{};
    noxScene_block* block_value_ = nullptr;
};

constexpr int steps = 20000;

struct RandomRun {
    std::string bytes;
    std::vector<int> results;
};

RandomRun run_with_stream(uint32_t seed) {
    RandomRun run;
    writer_test::MemoryStream stream;
    {
        // Seed parity chooses the writer's second constructor argument, so both modes are
        // exercised across seeds.
        noxScene_api_file w(stream.file(), seed % 2 == 0);
        RandomDriver(seed).run(w, steps, run.results);
    }
    // Read only after the writer's scope ends, so everything it writes is in the stream.
    run.bytes = stream.bytes();
    return run;
}

class WriterRandom : public testing::TestWithParam<uint32_t> {};

TEST_P(WriterRandom, SameSeedGivesTheSameBytes) {
    const RandomRun first = run_with_stream(GetParam());
    const RandomRun second = run_with_stream(GetParam());
    // Byte-equal output and equal results from two runs show the writer depends only on its
    // inputs.
    EXPECT_FALSE(first.bytes.empty());
    EXPECT_TRUE(first.bytes == second.bytes);
    EXPECT_EQ(first.results, second.results);
}

TEST_P(WriterRandom, NullStreamGivesTheSameResults) {
    const RandomRun with_stream = run_with_stream(GetParam());
    std::vector<int> results;
    {
        noxScene_api_file w(nullptr, GetParam() % 2 == 0);
        RandomDriver(GetParam()).run(w, steps, results);
    }
    // The same results without a stream show that return values never depend on the output.
    EXPECT_EQ(with_stream.results, results);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WriterRandom, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 20240611u, 77u));

}  // namespace
