/*
 * Sends the standard streams' text either as UTF-8 bytes or, to a Windows console, as wide text.
 * StreamSink is the C-stream end and is asked at each write whether it is a console. TextBuffer
 * sits in front of it: it passes bytes straight through when there is no console, and otherwise
 * holds back a character split between writes until it is whole. StandardText installs two
 * TextBuffers in std::cout and std::cerr and puts the old buffers back when it is destroyed.
 */
#include "platform/host/console_text.h"

#include <algorithm>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include "platform/windows/win_utf8.h"

namespace host {

namespace {

// The length of `text` without a character cut short at its end. Bytes
// that cannot start or continue a character count as whole: the decoder
// replaces them.
std::size_t wholeLength(const std::string& text) {
    // Walks back over at most three continuation bytes (10xxxxxx), the most a character can have,
    // to the byte that should lead them. For example, "caf\xC3" gives 3, holding back the lead
    // byte; "caf\xC3\xA9" gives 5; and "\x80\x80" gives 2, since there is no lead.
    std::size_t continuations = 0;
    while (continuations < 3 && continuations < text.size() &&
           (static_cast<unsigned char>(text[text.size() - 1 - continuations]) & 0xC0) == 0x80) {
        ++continuations;
    }
    if (continuations == text.size()) return text.size();
    const std::size_t lead = text.size() - 1 - continuations;
    const unsigned char first = static_cast<unsigned char>(text[lead]);
    // The lead's length: 11110xxx means 4 bytes, 1110xxxx 3, 110xxxxx 2, and anything else 1.
    const std::size_t length = first >= 0xF0 && first < 0xF8 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    // Only a lead below 0xF8 that has fewer continuations than it needs is cut off. An ASCII byte
    // followed by a stray continuation, as in "a\x80", counts as whole.
    return first < 0xF8 && continuations + 1 < length ? lead : text.size();
}

class StreamSink : public TextSink {
public:
    explicit StreamSink(std::FILE* stream) : stream_(stream) {}

    bool isConsole() override {
#ifdef _WIN32
        DWORD mode = 0;
        return GetConsoleMode(handle(), &mode) != 0;
#else
        return false;
#endif
    }

    // Writes in parts of at most 16384 wide characters and advances by what the console reports as
    // written. A failed write, or one that writes nothing, ends the loop instead of repeating
    // forever. On other systems nothing is written, which matches isConsole being false there.
    void writeWide(const std::wstring& text) override {
#ifdef _WIN32
        // What went through the C stream comes first.
        std::fflush(stream_);
        const wchar_t* next = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            DWORD written = 0;
            const DWORD part = static_cast<DWORD>(std::min<std::size_t>(left, 16384));
            if (!WriteConsoleW(handle(), next, part, &written, nullptr) || written == 0) return;
            next += written;
            left -= written;
        }
#else
        (void)text;
#endif
    }

    void writeBytes(const char* data, std::size_t size) override { std::fwrite(data, 1, size, stream_); }

    void flush() override { std::fflush(stream_); }

private:
#ifdef _WIN32
    // The Windows handle behind the C stream's descriptor, which GetConsoleMode and WriteConsoleW
    // take.
    HANDLE handle() const { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream_))); }
#endif

    std::FILE* stream_;
};

}  // namespace

std::unique_ptr<TextSink> sinkOf(std::FILE* stream) { return std::make_unique<StreamSink>(stream); }

TextBuffer::TextBuffer(std::unique_ptr<TextSink> sink) : sink_(std::move(sink)) {}

TextBuffer::~TextBuffer() {
    // A character never completed is written as it stands.
    if (!held_.empty()) {
        // The sink is asked again here, so a stream that is no longer a console gets the held
        // bytes as they stand.
        if (sink_->isConsole()) {
            sink_->writeWide(standin::fromUtf8(held_));
        } else {
            sink_->writeBytes(held_.data(), held_.size());
        }
    }
    // Flushed even when nothing was held, so whatever the C stream buffered goes out when the
    // buffer is destroyed.
    sink_->flush();
}

std::streamsize TextBuffer::xsputn(const char* data, std::streamsize size) {
    const bool console = sink_->isConsole();
    // When nothing is held, bytes go straight to the sink. Once bytes are held from a console
    // write, new bytes join them, which keeps their order.
    if (!console && held_.empty()) {
        sink_->writeBytes(data, static_cast<std::size_t>(size));
        return size;
    }
    held_.append(data, static_cast<std::size_t>(size));
    writeWhole(console);
    return size;
}

TextBuffer::int_type TextBuffer::overflow(int_type c) {
    // EOF writes nothing and reports success. With no put area set, the streambuf sends each
    // single character here, and it goes on as a one-byte xsputn.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
    return c;
}

// Only flushes the sink; bytes held for an incomplete character stay held.
int TextBuffer::sync() {
    sink_->flush();
    return 0;
}

void TextBuffer::writeWhole(bool console) {
    // Not a console: everything held is written as bytes, a partial character included.
    if (!console) {
        sink_->writeBytes(held_.data(), held_.size());
        held_.clear();
        return;
    }
    const std::size_t whole = wholeLength(held_);
    // Zero when all that is held is the start of one character, such as a lone 0xC3.
    if (whole == 0) return;
    sink_->writeWide(standin::fromUtf8(held_.substr(0, whole)));
    held_.erase(0, whole);
}

// Members are built in declaration order, so both buffers exist before std::cout and std::cerr are
// pointed at them. rdbuf returns the previous buffers, which the destructor restores.
StandardText::StandardText()
    : out_(sinkOf(stdout)),
      error_(sinkOf(stderr)),
      savedOut_(std::cout.rdbuf(&out_)),
      savedError_(std::cerr.rdbuf(&error_)) {}

// The old buffers are restored in the body, which runs before out_ and error_ are destroyed. The
// streams therefore never point at a buffer whose destructor is writing out held bytes.
StandardText::~StandardText() {
    std::cout.rdbuf(savedOut_);
    std::cerr.rdbuf(savedError_);
}

}  // namespace host
