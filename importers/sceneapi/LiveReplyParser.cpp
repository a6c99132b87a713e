#include "LiveReplyParser.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace nox {
namespace {

// TinyXML may step up to three bytes past a malformed UTF-8 sequence at the
// end of the text; the padding keeps both passes on terminators.
constexpr std::size_t kPadding = 8;

// TinyXML's lexical steps, which it keeps to its own classes.
struct Lexer : TiXmlBase {
    using TiXmlBase::IsAlpha;
    using TiXmlBase::ReadName;
    using TiXmlBase::SkipWhiteSpace;
    using TiXmlBase::StringEqual;
};

enum class NodeKind { none, declaration, comment, cdata, unknown, element };

// TiXmlNode::Identify, without making the node.
NodeKind identify(const char* p, TiXmlEncoding encoding) {
    p = Lexer::SkipWhiteSpace(p, encoding);
    if (p == nullptr || *p != '<') return NodeKind::none;
    if (Lexer::StringEqual(p, "<?xml", true, encoding)) return NodeKind::declaration;
    if (Lexer::StringEqual(p, "<!--", false, encoding)) return NodeKind::comment;
    if (Lexer::StringEqual(p, "<![CDATA[", false, encoding)) return NodeKind::cdata;
    if (Lexer::StringEqual(p, "<!", false, encoding)) return NodeKind::unknown;
    if (Lexer::IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_') return NodeKind::element;
    return NodeKind::unknown;
}

// Nodes that hold no elements are read by TinyXML's own node parsers, which
// do not recurse; only elements need following here.
const char* parse_leaf(NodeKind kind, const char* p, TiXmlEncoding encoding) {
    switch (kind) {
    case NodeKind::declaration: return TiXmlDeclaration().Parse(p, nullptr, encoding);
    case NodeKind::comment: return TiXmlComment().Parse(p, nullptr, encoding);
    case NodeKind::cdata: {
        TiXmlText text("");
        text.SetCDATA(true);
        return text.Parse(p, nullptr, encoding);
    }
    default: return TiXmlUnknown().Parse(p, nullptr, encoding);
    }
}

// The encoding TinyXML reads on in after the document's first declaration.
TiXmlEncoding declared_encoding(const char* name) {
    if (*name == '\0' || Lexer::StringEqual(name, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
        Lexer::StringEqual(name, "UTF8", true, TIXML_ENCODING_UNKNOWN)) {
        return TIXML_ENCODING_UTF8;
    }
    return TIXML_ENCODING_LEGACY;
}

// Follows TiXmlDocument::Parse, TiXmlElement::Parse and ReadValue step for
// step, with the recursion into child elements turned into a stack of the
// open elements' names. Wherever TinyXML gives up, so does the scanner: the
// depth and attribute counts it reports are those of the tree TinyXML builds.
class ReplyScanner {
public:
    // `text` is followed by kPadding NUL bytes.
    LiveReplyScan run(const char* p) {
        if (*p == '\0') return result_;
        TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN;
        const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
        if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) encoding = TIXML_ENCODING_UTF8;
        p = Lexer::SkipWhiteSpace(p, encoding);
        while (p != nullptr && *p != '\0') {
            const NodeKind kind = identify(p, encoding);
            if (kind == NodeKind::none) break;
            if (kind == NodeKind::element) {
                p = parse_element(p, encoding);
            } else if (kind == NodeKind::declaration && encoding == TIXML_ENCODING_UNKNOWN) {
                TiXmlDeclaration declaration;
                p = declaration.Parse(p, nullptr, encoding);
                encoding = declared_encoding(declaration.Encoding());
            } else {
                p = parse_leaf(kind, p, encoding);
            }
            p = Lexer::SkipWhiteSpace(p, encoding);
        }
        return result_;
    }

private:
    struct Name {
        const char* start;
        std::size_t length;
    };
    enum class Next { child, end_tag, fail };

    // One element and everything inside it; null where TinyXML fails, which
    // ends its whole parse, or where a limit is passed.
    const char* parse_element(const char* p, TiXmlEncoding encoding) {
        open_.clear();
        for (;;) {
            bool has_content = false;
            p = parse_start_tag(p, encoding, has_content);
            if (p == nullptr) return nullptr;
            if (!has_content && open_.empty()) return p;
            // The content of the innermost open element up to a child's start
            // tag, or up to its own end tag and then on in its parent.
            for (;;) {
                const Next next = read_content(p, encoding);
                if (next == Next::fail) return nullptr;
                if (next == Next::child) break;
                p = parse_end_tag(p, encoding, open_.back());
                if (p == nullptr) return nullptr;
                open_.pop_back();
                if (open_.empty()) return p;
            }
        }
    }

    // TiXmlElement::Parse up to the end of its start tag. `has_content` tells
    // a '>' from a "/>"; after a '>' the element is open.
    const char* parse_start_tag(const char* p, TiXmlEncoding encoding, bool& has_content) {
        p = Lexer::SkipWhiteSpace(p, encoding);
        if (p == nullptr || *p != '<') return nullptr;
        // TinyXML keeps an element in its tree even when reading it fails.
        const int depth = static_cast<int>(open_.size()) + 1;
        result_.deepest = std::max(result_.deepest, depth);
        if (depth > live_reply_max_nesting) return nullptr;
        p = Lexer::SkipWhiteSpace(p + 1, encoding);
        const char* const name = p;
        p = Lexer::ReadName(p, &scratch_, encoding);
        if (p == nullptr || *p == '\0') return nullptr;
        const Name element{name, static_cast<std::size_t>(p - name)};

        attribute_names_.clear();
        int attributes = 0;
        for (;;) {
            p = Lexer::SkipWhiteSpace(p, encoding);
            if (p == nullptr || *p == '\0') return nullptr;
            if (*p == '/') {
                if (p[1] != '>') return nullptr;
                has_content = false;
                return p + 2;
            }
            if (*p == '>') {
                has_content = true;
                open_.push_back(element);
                return p + 1;
            }
            TiXmlAttribute attribute;
            p = attribute.Parse(p, nullptr, encoding);
            if (p == nullptr || *p == '\0') return nullptr;
            // TinyXML refuses a name its element already has.
            if (!attribute_names_.insert(attribute.NameTStr()).second) return nullptr;
            result_.most_attributes = std::max(result_.most_attributes, ++attributes);
            if (attributes > live_reply_max_attributes) return nullptr;
        }
    }

    // TiXmlElement::ReadValue from `p` on. Leaves `p` at the start tag of a
    // child element or at an end tag.
    Next read_content(const char*& p, TiXmlEncoding encoding) {
        const char* with_space = p;
        p = Lexer::SkipWhiteSpace(p, encoding);
        while (p != nullptr && *p != '\0') {
            if (*p != '<') {
                TiXmlText text("");
                p = text.Parse(TiXmlBase::IsWhiteSpaceCondensed() ? p : with_space, nullptr, encoding);
            } else if (Lexer::StringEqual(p, "</", false, encoding)) {
                return Next::end_tag;
            } else {
                const NodeKind kind = identify(p, encoding);
                if (kind == NodeKind::none) return Next::fail;
                if (kind == NodeKind::element) return Next::child;
                p = parse_leaf(kind, p, encoding);
            }
            with_space = p;
            p = Lexer::SkipWhiteSpace(p, encoding);
        }
        return Next::fail;
    }

    // The rest of TiXmlElement::Parse: "</", the name and '>' with white
    // space before it.
    static const char* parse_end_tag(const char* p, TiXmlEncoding encoding, const Name& name) {
        for (std::size_t i = 0; i < name.length; ++i) {
            if (p[2 + i] != name.start[i]) return nullptr;
        }
        p = Lexer::SkipWhiteSpace(p + 2 + name.length, encoding);
        if (p == nullptr || *p != '>') return nullptr;
        return p + 1;
    }

    std::vector<Name> open_;
    std::unordered_set<std::string> attribute_names_;
    std::string scratch_;
    LiveReplyScan result_;
};

std::string padded(const char* text, std::size_t length) {
    std::string copy(text, length);
    copy.append(kPadding, '\0');
    return copy;
}

}  // namespace

LiveReplyScan scan_live_reply(const char* text, std::size_t length) {
    return ReplyScanner().run(padded(text, length).c_str());
}

bool within_live_reply_limits(const LiveReplyScan& scan) {
    return scan.deepest <= live_reply_max_nesting && scan.most_attributes <= live_reply_max_attributes;
}

bool parse_live_reply(const char* text, TiXmlDocument& document) {
    document.Clear();
    if (text == nullptr) return false;
    const std::string reply = padded(text, std::strlen(text));
    if (!within_live_reply_limits(ReplyScanner().run(reply.c_str()))) return false;
    document.Parse(reply.c_str());
    return document.RootElement() != nullptr;
}

}  // namespace nox
