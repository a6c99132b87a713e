// The scene-file writer formats numbers with a point whatever the process's
// numeric locale, and gives that locale back when it is destroyed.

#include "writer_test_support.h"

#include <clocale>
#include <string>

namespace {

namespace vt = noxScene_value_type;

// An empty string stands for a null result from setlocale.
std::string numeric_locale() {
    const char* name = std::setlocale(LC_NUMERIC, nullptr);
    return name ? name : "";
}

// Formats under the current LC_NUMERIC, which is how a decimal comma is detected.
std::string formatted(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Switches LC_NUMERIC to the first installed locale that writes a decimal
// comma, and back to "C" at the end of the test.
class WriterCommaLocale : public testing::Test {
protected:
    void SetUp() override {
        for (const char* candidate : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                                      "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8",
                                      "German_Germany.1252"}) {  // Windows' name
            // A candidate counts only if setlocale accepts it and it really formats 0.5 as "0,5";
            // name_ keeps the name setlocale reports back.
            if (std::setlocale(LC_NUMERIC, candidate) && formatted(0.5) == "0,5") {
                name_ = numeric_locale();
                return;
            }
        }
        // With no candidate, LC_NUMERIC is reset to "C" before skipping, so a partly set locale
        // does not leak into other tests.
        std::setlocale(LC_NUMERIC, "C");
        GTEST_SKIP() << "no locale with a decimal comma is installed (scripts/install-deps.sh generates de_DE.UTF-8)";
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }

    std::string name_;
};

TEST_F(WriterCommaLocale, NumbersAreWrittenWithAPoint) {
    writer_test::MemoryStream stream;
    {
        noxScene_api_file w(stream.file(), false);
        // While the writer exists, the process's numeric locale is "C".
        EXPECT_EQ("C", numeric_locale());
        const float f = 0.5f;
        const double d = 2.25;
        const double m[16] = {1.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        w.set_parameter("f", vt::FLOAT, &f);
        w.set_parameter("d", vt::DOUBLE, &d);
        w.scale(0.5, 1, 1);
        w.transform(m);
        w.progress("p", 0.25f);
        const float values[2] = {0.5f, 1.5f};
        const noxScene_array array{values, 2};
        w.set_parameter("a", vt::ARRAY | vt::FLOAT, &array);
    }
    // Floats and the scale are written shortest, the double with sixteen decimals and the progress
    // value with three, all with a point.
    EXPECT_BYTES(
        "\"f\" 0.5,\n\"d\" 2.2500000000000000,\nscale 0.5 1 1\ntransform 1.5 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
        "progress \"p\" 0.250\n\n\"a\" [ 0.5,1.5 ] ,\n",
        stream.bytes());
}

TEST_F(WriterCommaLocale, LocaleIsBackAfterDestruction) {
    {
        noxScene_api_file w(nullptr, false);
        EXPECT_EQ("C", numeric_locale());
        EXPECT_EQ("0.5", formatted(0.5));
    }
    // After the writer is destroyed, the comma locale is back under the name it had before.
    EXPECT_EQ(name_, numeric_locale());
    EXPECT_EQ("0,5", formatted(0.5));
}

TEST_F(WriterCommaLocale, OnlyTheNumericCategoryChanges) {
    const std::string collate = std::setlocale(LC_COLLATE, nullptr);
    {
        noxScene_api_file w(nullptr, false);
        // Only LC_NUMERIC is changed; LC_COLLATE stays as it was during the writer's life and
        // after it.
        EXPECT_EQ(collate, std::setlocale(LC_COLLATE, nullptr));
    }
    EXPECT_EQ(collate, std::setlocale(LC_COLLATE, nullptr));
}

TEST(WriterLocale, CLocaleStaysC) {
    std::setlocale(LC_NUMERIC, "C");
    { noxScene_api_file w(nullptr, true); }
    // When "C" was already in effect, the writer leaves "C" in place.
    EXPECT_EQ("C", numeric_locale());
}

}  // namespace
