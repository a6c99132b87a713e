#pragma once
// Reads the XML replies of the renderer's query interface. A reply comes from
// another process, and two things in TinyXML grow with what the reply holds
// rather than with its size: it parses and frees nested elements
// recursively, so deep nesting exhausts the stack of the host's
// user-interface thread, and it checks each attribute against every earlier
// one of its element, so an element with very many attributes takes
// quadratic time. A first pass follows TinyXML's own reading of the text
// without recursion and measures both before TinyXML builds the tree.

#include <cstddef>

#include <tinyxml.h>

namespace nox {

// TinyXML spends between about 230 (as built by the distribution) and 530
// (built with the address sanitizer) bytes of stack per level, so 1,024
// levels take at most about 0.5 MiB: half of a 1 MiB thread stack, the
// Windows default, and a fifteenth of an 8 MiB one.
constexpr int live_reply_max_nesting = 1024;
// At 1,024 attributes per element the duplicate checks cost TinyXML about as
// much again as the rest of the parse; far beyond it they dominate (a single
// element of 65,536 attributes, 640 KB of text, takes seconds).
constexpr int live_reply_max_attributes = 1024;

// What the first pass learned. It stops as soon as a limit is passed.
struct LiveReplyScan {
    // The deepest element TinyXML builds (the root is 1).
    int deepest = 0;
    // The most attributes TinyXML takes on one element.
    int most_attributes = 0;
};

// `text` holds `length` bytes followed by a NUL.
LiveReplyScan scan_live_reply(const char* text, std::size_t length);
bool within_live_reply_limits(const LiveReplyScan& scan);

// Parses a reply with TinyXML's default encoding and keeps what TinyXML
// could read of it, as TinyXML does. False, with `document` holding no tree,
// when the text is null, passes a limit, or yields no root element.
bool parse_live_reply(const char* text, TiXmlDocument& document);

}  // namespace nox
