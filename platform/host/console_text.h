#pragma once
// The host's text, UTF-8 throughout, on its standard output and error. A
// Windows console reads bytes in its own code page ("café" would show as
// "cafÃ©"), so a console gets the text as wide text; a pipe or a file gets
// the UTF-8 bytes, as does every stream on other systems.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <streambuf>
#include <string>

namespace host {

// One standard stream. Whether it is a console is asked at every write:
// the stream may be redirected meanwhile.
class TextSink {
public:
    virtual ~TextSink() = default;
    virtual bool isConsole() = 0;
    virtual void writeWide(const std::wstring& text) = 0;
    virtual void writeBytes(const char* data, std::size_t size) = 0;
    virtual void flush() = 0;
};

// The sink of a C stream (stdout, stderr). A console exists only on Windows
// (GetConsoleMode succeeds on the stream's handle).
std::unique_ptr<TextSink> sinkOf(std::FILE* stream);

// A stream buffer that hands what is written to its sink at once: as bytes,
// or, to a console, as wide text of whole characters (a character whose
// bytes come in two writes waits for the rest).
class TextBuffer : public std::streambuf {
public:
    explicit TextBuffer(std::unique_ptr<TextSink> sink);
    ~TextBuffer() override;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int_type overflow(int_type c) override;
    int sync() override;

private:
    void writeWhole(bool console);

    std::unique_ptr<TextSink> sink_;
    std::string held_;  // the first bytes of a character, for a console
};

// For its lifetime std::cout and std::cerr write through a TextBuffer on
// stdout and stderr.
class StandardText {
public:
    StandardText();
    ~StandardText();
    StandardText(const StandardText&) = delete;
    StandardText& operator=(const StandardText&) = delete;

private:
    TextBuffer out_;
    TextBuffer error_;
    std::streambuf* savedOut_;
    std::streambuf* savedError_;
};

}  // namespace host
