#pragma once
// Reads the XML replies of the renderer's query interface. A reply comes from
// another process, so it is measured before TinyXML sees it: TinyXML parses
// and frees nested elements recursively, and a pathological reply would
// otherwise exhaust the stack of the host's user-interface thread.

#include <cstddef>

#include <tinyxml.h>

namespace nox {

// Replies beyond these limits are refused unread.
constexpr std::size_t live_reply_max_bytes = 16u * 1024u * 1024u;
constexpr int live_reply_max_nesting = 512;
// TinyXML checks each attribute against the earlier ones of its element.
constexpr int live_reply_max_attributes = 128;

// What a lexical pass over a reply learned without building a tree.
struct LiveReplyScan {
    // No element of the parsed document lies deeper than this (the root is 1).
    int nesting_bound = 0;
    // The most attributes on one element.
    int most_attributes = 0;
    // The reply may be read as UTF-8 and holds a malformed sequence that
    // would swallow markup, so its structure cannot be foreseen.
    bool markup_swallowed = false;
    // The pass followed TinyXML to the end of the text; otherwise it stopped
    // where it expects TinyXML to give up, and the bound includes every
    // element start after that point.
    bool read_to_end = false;
};

// `text` holds `length` bytes followed by a NUL.
LiveReplyScan scan_live_reply(const char* text, std::size_t length);
bool within_live_reply_limits(const LiveReplyScan& scan);

// Parses a reply with TinyXML's default encoding. False, with `document`
// holding no usable tree, when the text is null, over a limit, not
// well-formed, or has no root element.
bool parse_live_reply(const char* text, TiXmlDocument& document);

}  // namespace nox
