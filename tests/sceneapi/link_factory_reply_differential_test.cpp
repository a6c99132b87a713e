// No false refusal: generated well-formed replies in every encoding TinyXML
// tells apart, of every size, nested up to the depth limit and with up to
// the attribute limit on one element, give exactly the tree TinyXML builds
// on its own. One step beyond a limit they are refused, although TinyXML
// would still read them on this stack.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LiveReplyParser.h"

namespace {

std::string printed(const TiXmlDocument& document) {
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

// The reply's tree through the guard and through TinyXML alone.
void expect_same_tree(const std::string& reply, const std::string& label) {
    TiXmlDocument direct;
    direct.Parse(reply.c_str());
    ASSERT_FALSE(direct.Error()) << label << ": " << direct.ErrorDesc();
    TiXmlDocument guarded;
    ASSERT_TRUE(nox::parse_live_reply(reply.c_str(), guarded)) << label;
    EXPECT_EQ(printed(guarded), printed(direct)) << label;
}

struct Encoding {
    const char* label;
    std::string prolog;
    bool utf8;
};

const std::vector<Encoding> kEncodings = {
    {"no declaration", "", false},
    {"byte-order mark", "\xEF\xBB\xBF", true},
    {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", true},
    {"utf8", "<?xml version='1.0' encoding='utf8'?>", true},
    {"no encoding named", "<?xml version=\"1.0\"?>", true},
    {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", false},
    {"windows-1252", "<?xml version='1.0' encoding='windows-1252' standalone='yes'?>", false},
};

// Text with the encoding's own non-ASCII characters: every byte from 0xA0
// up for single-byte encodings (lead bytes among them, right before markup),
// whole sequences for UTF-8.
std::string characters(std::mt19937& random, bool utf8) {
    static const std::vector<std::string> utf8_characters = {"\xC3\xBC", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC2\xA0"};
    std::string text;
    for (int i = std::uniform_int_distribution<int>(1, 6)(random); i > 0; --i) {
        if (utf8) {
            text += utf8_characters[random() % utf8_characters.size()];
        } else {
            text += static_cast<char>(0xA0 + random() % 0x60);
        }
        text += "ab&amp;"[random() % 7];
    }
    return text;
}

std::string model_set(std::mt19937& random, bool utf8, int attributes) {
    std::string text = "<modelset name=\"" + characters(random, utf8) + "\" modelset='active'";
    for (int i = 2; i < attributes; ++i) text += " a" + std::to_string(i) + "=\"" + characters(random, utf8) + "\"";
    return text + ">" + characters(random, utf8) + "</modelset>";
}

std::string nested(int levels, const std::string& inner) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<g" + std::to_string(i % 7) + ">";
    text += inner;
    for (int i = levels - 1; i >= 0; --i) text += "</g" + std::to_string(i % 7) + ">";
    return text;
}

TEST(LiveReplyDifferential, WellFormedRepliesUpToTheLimitsGiveTinyXmlsTree) {
    std::mt19937 random(1214);
    const int depths[] = {1, 2, 4, 511, 512, 513, nox::live_reply_max_nesting};
    const int attribute_counts[] = {2, 128, 129, nox::live_reply_max_attributes};
    for (const Encoding& encoding : kEncodings) {
        for (const int depth : depths) {
            const std::string reply = encoding.prolog + nested(depth - 1, model_set(random, encoding.utf8, 2));
            expect_same_tree(reply, std::string(encoding.label) + ", depth " + std::to_string(depth));
        }
        for (const int count : attribute_counts) {
            const std::string reply = encoding.prolog + "<s><scene>" + model_set(random, encoding.utf8, count) +
                                      "<!-- " + characters(random, encoding.utf8) + " --></scene></s>";
            expect_same_tree(reply, std::string(encoding.label) + ", attributes " + std::to_string(count));
        }
    }
}

TEST(LiveReplyDifferential, LargeRepliesGiveTinyXmlsTree) {
    std::mt19937 random(7);
    for (const Encoding& encoding : {kEncodings[5]}) {
        std::string reply = encoding.prolog + "<s><scene>";
        while (reply.size() < (17u << 20)) {
            reply += "<group name='g'>" + model_set(random, encoding.utf8, 8) + std::string(4096, 'x') +
                     "<![CDATA[<x>]]></group>\n";
        }
        reply += "</scene></s>";
        expect_same_tree(reply, std::string(encoding.label) + ", 17 MiB");
    }
}

TEST(LiveReplyDifferential, OneStepBeyondALimitIsRefused) {
    std::mt19937 random(3);
    const std::string too_deep = nested(nox::live_reply_max_nesting, "<leaf/>");
    const std::string too_many = "<s>" + model_set(random, false, nox::live_reply_max_attributes + 1) + "</s>";
    for (const std::string& reply : {too_deep, too_many}) {
        TiXmlDocument direct;
        direct.Parse(reply.c_str());
        EXPECT_FALSE(direct.Error()) << "TinyXML reads it on this stack";
        TiXmlDocument guarded;
        EXPECT_FALSE(nox::parse_live_reply(reply.c_str(), guarded));
        EXPECT_EQ(guarded.RootElement(), nullptr);
    }
}

}  // namespace
