// Reading Creo Mechanism frame files: the records a file holds, what is left
// out, and a seeded run of random and mutated files that must always leave
// a consistent map.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "creo_plugin/FraFile.h"
#include "creo_plugin/PluginState.h"
#include "platform/windows/scratch_stream.h"
#include "frame_map_support.h"
#include "test_support.h"

namespace {

using testing_support::framesOf;

// A frame file held in memory, opened as a stream.
class MemoryFile {
public:
#ifdef _WIN32
    // Windows has no memory streams: a temporary file holds the text.
    explicit MemoryFile(const std::string& text) : text_(text), file_(standin::scratchStream()) {
        // scratchStream can fail. The null stream is then left for parse's ASSERT_NE to report
        // rather than written to.
        if (file_ == nullptr) return;
        std::fwrite(text_.data(), 1, text_.size(), file_);
        // Rewinds so that reading starts at the first byte written, not at the end.
        std::rewind(file_);
    }
#else
    // fmemopen takes no empty buffer; an empty temporary file stands in.
    explicit MemoryFile(const std::string& text)
        : text_(text), file_(text_.empty() ? standin::scratchStream() : fmemopen(&text_[0], text_.size(), "r")) {}
#endif
    // The destructor body closes the stream before the members are destroyed, so text_, the buffer
    // fmemopen reads from, outlives the stream.
    ~MemoryFile() {
        if (file_ != nullptr) std::fclose(file_);
    }
    // Copies are deleted because two owners would close the one stream twice.
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    std::FILE* get() const { return file_; }

private:
    // text_ is declared before file_ so that it is initialised first: file_'s initialiser points
    // fmemopen into text_'s buffer.
    std::string text_;
    std::FILE* file_ = nullptr;
};

// The ASSERT returns only from parse, so the calling test goes on with whatever state the earlier
// parses left.
void parse(PluginState& state, const std::string& text) {
    MemoryFile file(text);
    ASSERT_NE(file.get(), nullptr);
    parseFraFile(state, file.get());
}

// kHead claims three frames and opens frame 1. kStill is the twelve numbers of an identity record.
// kMoved is the same record with the first translation number set to 5.
const std::string kHead = "parts: 2\nframes: 3\nMaFrame 1\n";
const std::string kStill = " 1 0 0 0 1 0 0 0 1 0 0 0\n";
const std::string kMoved = " 1 0 0 0 1 0 0 0 1 5 0 0\n";

class FraFile : public testing_support::PluginTest {
protected:
    // Parses within one test build on the same state object. The tests rely on this to show that
    // each file replaces what the previous one left.
    PluginState& state() { return *getPluginState(); }
};

TEST_F(FraFile, ARecordAddsItsTwelveNumbersUnderItsPath) {
    parse(state(), kHead + "Part: 2 (3 7) 1 2 3 4 5 6 7 8 9 10 11 12\nMaFrame 2\nPart: 2 (3 7)" + kStill);
    const auto* frames = framesOf(state(), {3, 7});
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->size(), 2u);
    // The twelve numbers fill rows 0 to 3, three at a time, and column 3 is set to (0, 0, 0, 1),
    // so 10, 11 and 12 become the translation row.
    const Matrix4 expected = {{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 1}}};
    EXPECT_EQ((*frames)[0], expected);
    EXPECT_EQ((*frames)[1], identityMatrix4());
    EXPECT_EQ(state().frameCount, 2) << "three frames claimed, two held";
    // Keys built from a file carry no owner.
    EXPECT_EQ(state().animationFrames.begin()->first.owner, nullptr);
}

struct ParseCase {
    std::string what;
    std::string text;
    std::vector<std::vector<int>> animated;  // paths left with frames, in map order
};

TEST_F(FraFile, KeepsOnlyWhatTheKeywordsAndRecordsGive) {
    // The run is exactly 255 characters. Glued to "Part:", it makes a run longer than 255, and
    // Part: is read as a keyword only if the reader splits after 255 characters.
    const std::string longRun(255, 'x');
    std::vector<ParseCase> cases = {
        {"tokens before parts: and records before MaFrame are ignored",
         "Part: 1 (9)" + kStill + "parts: 1 Part: 1 (9)" + kMoved + "frames: 2 MaFrame 1 Part: 1 (4)" + kStill +
             "Part: 1 (4)" + kMoved,
         {{4}}},
        {"keywords are whole tokens, case included",
         kHead + "Parts: 1 (4)" + kStill + "part: 1 (4)" + kMoved + "Part:x 1 (4)" + kMoved + "Part: 1 (5)" + kStill +
             "Part: 1 (5)" + kMoved,
         {{5}}},
        {"a run of more than 255 characters is several tokens", kHead + longRun + "Part: 1 (4)" + kStill + longRun +
                                                                    "Part: 1 (4)" + kMoved,
         {{4}}},
        {"three equal records leave nothing, one differing number keeps both",
         kHead + "Part: 1 (4)" + kStill + "Part: 1 (4)" + kStill + "Part: 1 (4)" + kStill + "Part: 1 (6)" + kStill +
             "Part: 1 (6) 1 0 0 0 1 0 0 0 1 0 0 1e-6\n",
         {{6}}},
        {"a single record is no motion", kHead + "Part: 1 (4)" + kMoved, {}},
        {"a NaN record is left out, not kept as a frame that differs",
         kHead + "Part: 1 (4) nan 0 0 0 1 0 0 0 1 0 0 0 Part: 1 (4) nan 0 0 0 1 0 0 0 1 0 0 0", {}},
        {"paths order by length, then ids",
         kHead + "Part: 2 (1 1)" + kStill + "Part: 2 (1 1)" + kMoved + "Part: 1 (9)" + kStill + "Part: 1 (9)" +
             kMoved + "Part: 1 (4)" + kStill + "Part: 1 (4)" + kMoved,
         {{4}, {9}, {1, 1}}},
        {"no parts: means nothing", "frames: 2 MaFrame 1 Part: 1 (4)" + kStill + "Part: 1 (4)" + kMoved, {}},
        {"no MaFrame means nothing", "parts: 1 frames: 2 Part: 1 (4)" + kStill + "Part: 1 (4)" + kMoved, {}},
        {"id counts outside 1 to 25 are left out, and reading goes on",
         kHead + "Part: 0 ()" + kStill + "Part: 26 (1 2 3)" + kMoved + "Part: -1 (4)" + kMoved + "Part: 1 (4)" +
             kStill + "Part: 1 (4)" + kMoved,
         {{4}}},
        {"twenty-five ids are a path",
         kHead + "Part: 25 (1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25)" + kStill +
             "Part: 25 (1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25)" + kMoved,
         {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}}},
        {"text among the numbers leaves the record out",
         kHead + "Part: 1 (4) 1 0 0 zero 1 0 0 0 1 0 0 0 Part: 1 (4)" + kStill + "Part: 1 (4)" + kMoved,
         {{4}}},
        {"text among the ids leaves the record out",
         kHead + "Part: 2 (4 x)" + kMoved + "Part: 1 (4)" + kStill + "Part: 1 (4)" + kMoved, {{4}}},
        {"a record cut short by the end of the file is left out",
         kHead + "Part: 1 (4)" + kStill + "Part: 1 (4)" + kMoved + "Part: 1 (4) 1 0 0 0", {{4}}},
        {"an empty file", "", {}},
    };
    // Each spelling once among the numbers of a record that would otherwise
    // move component 4: refused, the component is still; kept, it moves.
    struct Spelling {
        const char* number;
        bool finite;
    };
    const Spelling spellings[] = {
        {"nan", false},    {"NaN", false},     {"-nan", false},   {"inf", false},  {"-inf", false},
        {"INF", false},    {"infinity", false}, {"-Infinity", false}, {"1e999", false},
        {"1e39", false},  // beyond a float
        {"0.5", true},     {"-2.25", true},     {"1e3", true},     {"1E-3", true},  {"+7", true},
        {"-0", true},      {"-0.0", true},      {"1e-40", true},  // a float's subnormal
        {"1e-50", true},   // below every float: zero
        {"3.4028234e38", true}, {"-3.4e38", true},
        {"0x1p3", true},  // a C99 hex float
    };
    for (const Spelling& spelling : spellings) {
        // at takes only 0 and 11: the first rotation number and the last translation number.
        for (int at = 0; at < 12; at += 11) {
            // An identity record. With one number replaced it still differs from the kMoved record
            // that follows, so component 4 moves when the number is kept and is still when the
            // record is refused.
            std::string numbers[12] = {"1", "0", "0", "0", "1", "0", "0", "0", "1", "0", "0", "0"};
            numbers[at] = spelling.number;
            std::string record = "Part: 1 (4)";
            for (const std::string& number : numbers) record += " " + number;
            cases.push_back({std::string(spelling.number) + (spelling.finite ? " is a number" : " is not finite") +
                                 " at number " + std::to_string(at + 1),
                             kHead + record + "\nPart: 1 (4)" + kMoved,
                             spelling.finite ? std::vector<std::vector<int>>{{4}} : std::vector<std::vector<int>>{}});
        }
    }
    // Every case parses into the same state. Cases that expect nothing after cases that left {4}
    // show that each parse replaces the map rather than adding to it.
    for (const ParseCase& c : cases) {
        parse(state(), c.text);
        std::vector<std::vector<int>> animated;
        for (const auto& entry : state().animationFrames) {
            // Ids are copied only up to table_num, so each key is compared as the map holds it.
            animated.emplace_back(entry.first.comp_id_table, entry.first.comp_id_table + entry.first.table_num);
        }
        EXPECT_EQ(animated, c.animated) << c.what;
    }
}

TEST_F(FraFile, CutShortRecordLeavesTheCompleteFramesOnly) {
    // The third record stops after four numbers. The two complete records stay, and the partial
    // one adds no frame.
    parse(state(), kHead + "Part: 1 (4)" + kStill + "Part: 1 (4)" + kMoved + "Part: 1 (4) 1 0 0 0");
    ASSERT_NE(framesOf(state(), {4}), nullptr);
    EXPECT_EQ(framesOf(state(), {4})->size(), 2u);
}

TEST_F(FraFile, FrameCountComesFromThisFileAndNeverExceedsItsFrames) {
    struct CountCase {
        const char* what;
        std::string frames;  // the "frames:" element, or none
        int expected;
    };
    // Three frames for component 4 (still, moved, still), so it animates whatever count the file
    // claims.
    const std::string records = "MaFrame 1 Part: 1 (4)" + kStill + "MaFrame 2 Part: 1 (4)" + kMoved +
                                "MaFrame 3 Part: 1 (4)" + kStill;
    const CountCase cases[] = {
        {"as the file says", "frames: 3", 3},
        {"fewer than held", "frames: 2", 2},
        {"a huge claim is cut to the frames held", "frames: 2000000000", 3},
        {"negative", "frames: -5", 0},
        {"not a number: the frames held", "frames: many", 3},
        {"no number at all: the frames held", "frames:", 3},
        // The search for "frames:" runs to the end: no record is read.
        {"no keyword: nothing held, not the previous file's count", "", 0},
    };
    for (const CountCase& c : cases) {
        // 77 stands for a count left by an earlier file, so every case shows that the count is set
        // by this parse alone.
        state().frameCount = 77;
        parse(state(), "parts: 1 " + c.frames + " " + records);
        EXPECT_EQ(state().frameCount, c.expected) << c.what;
    }
}

TEST_F(FraFile, HundredFrameFileGivesTwoMovingComponents) {
    const std::string text = testing_support::readBytes(testing_support::dataPath("frames_100.fra"));
    parse(state(), text);
    EXPECT_EQ(state().frameCount, 100);
    ASSERT_EQ(state().animationFrames.size(), 2u);
    ASSERT_NE(framesOf(state(), {5, 7}), nullptr);
    ASSERT_NE(framesOf(state(), {5, 7, 12}), nullptr);
    EXPECT_EQ(framesOf(state(), {5, 7})->size(), 100u);
    EXPECT_EQ(framesOf(state(), {5}), nullptr) << "never moves";
    // Row 3, column 2 of the hundredth frame is a translation number, by the layout shown in the
    // first test.
    EXPECT_FLOAT_EQ((*framesOf(state(), {5, 7, 12}))[99][3][2], 49.5f);

    // Twice gives the same; another file replaces every path.
    const std::vector<Matrix4> once = *framesOf(state(), {5, 7});
    parse(state(), text);
    EXPECT_EQ(state().animationFrames.size(), 2u);
    EXPECT_EQ(*framesOf(state(), {5, 7}), once);
    parse(state(), kHead + "Part: 1 (8)" + kStill + "Part: 1 (8)" + kMoved);
    ASSERT_EQ(state().animationFrames.size(), 1u);
    EXPECT_NE(framesOf(state(), {8}), nullptr);
}

// Whatever the file, the map holds only paths of 1 to 25 ids with at least
// two frames that differ, every frame with column 3 = (0, 0, 0, 1), and a
// frame count between 0 and the number of records.
void expectConsistent(const PluginState& state, const std::string& text) {
    // ASSERT stops at the first bad entry, and the caller checks HasFatalFailure to end the run.
    for (const auto& entry : state.animationFrames) {
        ASSERT_GE(entry.first.table_num, 1) << text;
        ASSERT_LE(entry.first.table_num, PRO_MAX_ASSEM_LEVEL) << text;
        ASSERT_GE(entry.second.size(), 2u) << text;
        for (const Matrix4& frame : entry.second) {
            ASSERT_EQ(frame[0][3], 0.0);
            ASSERT_EQ(frame[1][3], 0.0);
            ASSERT_EQ(frame[2][3], 0.0);
            ASSERT_EQ(frame[3][3], 1.0);
        }
    }
    std::size_t records = 0;
    // Every record starts with "Part:", so counting its occurrences bounds the records read. Text
    // such as "Part:x" also counts, which only loosens the bound.
    for (std::size_t at = text.find("Part:"); at != std::string::npos; at = text.find("Part:", at + 1)) ++records;
    ASSERT_GE(state.frameCount, 0) << text;
    ASSERT_LE(static_cast<std::size_t>(state.frameCount), records) << text;
}

std::string randomToken(std::mt19937& random) {
    // The words mix keywords, broken paths, ids at and past the 1-to-25 limits, and numbers beyond
    // int and float range, so random files reach the parser's rejection paths.
    static const std::vector<std::string> words = {
        "parts:", "frames:", "MaFrame", "Part:", "(", ")", "(1", "2)", "(3)", "1", "2", "25", "26", "0", "-1",
        "1e308", "-1e-30", "nan", "inf", "x", "2147483647", "99999999999", "0.5", "Part:x", "\n", "(4 5)"};
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    return words[pick(random)];
}

std::string randomFile(std::mt19937& random) {
    // A length of 0 is possible, so an empty file can come up.
    std::uniform_int_distribution<int> length(0, 200);
    std::string text;
    for (int i = length(random); i > 0; --i) text += randomToken(random) + " ";
    return text;
}

// Bytes flipped, dropped, repeated or inserted in a real file.
std::string mutated(std::string text, std::mt19937& random) {
    std::uniform_int_distribution<int> edits(1, 12);
    // The loop stops early if erasures empty the text, because the distribution below needs at
    // least one index.
    for (int i = edits(random); i > 0 && !text.empty(); --i) {
        std::uniform_int_distribution<std::size_t> at(0, text.size() - 1);
        const std::size_t where = at(random);
        // Four edits: overwrite a byte with any value, erase up to 39 bytes, repeat up to 79 bytes
        // in place, or insert a token. std::string clamps erase and substr counts that run past
        // the end.
        switch (random() % 4) {
        case 0: text[where] = static_cast<char>(random() % 256); break;
        case 1: text.erase(where, random() % 40); break;
        case 2: text.insert(where, text.substr(where, random() % 80)); break;
        default: text.insert(where, randomToken(random) + " "); break;
        }
    }
    return text;
}

TEST_F(FraFile, RandomAndMutatedFilesLeaveAConsistentMap) {
    // Only the first 4000 bytes are used, which keeps each mutated file small.
    const std::string real = testing_support::readBytes(testing_support::dataPath("frames_100.fra")).substr(0, 4000);
    // The fixed seed makes all 600 rounds the same on every run, and each assertion prints the
    // failing text, so a failure can be reproduced.
    std::mt19937 random(20261214);
    for (int round = 0; round < 600; ++round) {
        // Even rounds use random token files; odd rounds use mutations of the real file.
        const std::string text = round % 2 == 0 ? randomFile(random) : mutated(real, random);
        parse(state(), text);
        expectConsistent(state(), text);
        // A fatal failure inside expectConsistent only returns from it, so the test stops here
        // rather than reporting up to 600 rounds.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
