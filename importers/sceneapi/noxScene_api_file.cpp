// The scene-file writer: construction, the two print paths, the name forms
// and every statement that carries no parameter data.

#include "noxScene_api_file.h"
#include "noxScene_api_file_text.h"

#include <clocale>
#include <cstring>
#include <new>
#include <string>

namespace {

const char* text_or_empty(const char* text) { return text ? text : ""; }

// A name must leave in hex form when a reader could not take it back from
// between double quotes on one line.
bool needs_hex_form(const char* text) {
    // Bytes are read unsigned so that every byte from 0x80 up counts; a name holding a quote or
    // any UTF-8 character leaves as hex.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\n' || *p == '\r' || *p == '"' || *p >= 0x80) return true;
    }
    return false;
}

// Each byte becomes two lowercase digits, high nibble first: 0x4A gives "4a". The caller must
// supply count readable bytes.
void append_hex(std::string& out, const unsigned char* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0f]);
    }
}

}  // namespace

// binary only sets the starting binary_arrays; set_format_flags overwrites it later.
noxScene_api_file::noxScene_api_file(FILE* stream, bool binary)
    : file(stream), binary_arrays(binary ? 1 : 0) {
    // Numbers in a scene file always use a point, whatever the user's locale.
    if (const char* current = std::setlocale(LC_NUMERIC, nullptr)) {
        // Copied into a std::string because the next setlocale call may overwrite the text the
        // returned pointer points to.
        saved_locale = current;
        locale_saved = true;
    }
    std::setlocale(LC_NUMERIC, "C");
    // The null at the bottom of owned_blocks is where the destructor's freeing loop stops.
    owned_blocks.push(nullptr);
    // Without the buffers the indented and captured prints write nothing;
    // the writer itself never throws.
    scratch.reset(new (std::nothrow) char[buffer_size]);
    indent_buffer.reset(new (std::nothrow) char[buffer_size]);
}

noxScene_api_file::~noxScene_api_file() {
    scratch.reset();
    indent_buffer.reset();
    if (locale_saved) std::setlocale(LC_NUMERIC, saved_locale.c_str());
    // Pops blocks until it reaches the null pushed by the constructor, freeing each block's data
    // and then the block; block pointers given out earlier must not be used after this.
    while (!owned_blocks.empty()) {
        noxScene_block* block = owned_blocks.pop();
        if (!block) break;
        delete[] block->data;
        delete block;
    }
}

// ---------------------------------------------------------------------------
// Print paths

void noxScene_api_file::print_indented(const char* format, ...) {
    // Without a stream or either buffer, the whole print is skipped and no state changes.
    if (!file || !scratch || !indent_buffer) return;
    va_list args;
    va_start(args, format);
    // Keeps at most buffer_size - 2 characters plus the NUL, so longer output is cut; an encoding
    // error leaves an empty string.
    const int formatted = std::vsnprintf(scratch.get(), buffer_size - 1, format, args);
    va_end(args);
    if (formatted < 0) scratch[0] = '\0';

    const int32_t indent = indentation();
    const size_t limit = buffer_size - 1;
    char* out = indent_buffer.get();
    size_t n = 0;
    // Writes indent spaces, or only as many as still fit below limit, so n never passes limit.
    auto put_indent = [&]() {
        const size_t room = limit - n;
        const size_t spaces = static_cast<size_t>(indent) < room ? static_cast<size_t>(indent) : room;
        std::memset(out + n, ' ', spaces);
        n += spaces;
    };
    // The first line is indented, and so is each line that follows a newline and has text: at
    // indentation 2, "a\nb\n" becomes "  a\n  b\n".
    put_indent();
    const char* text = scratch.get();
    for (const char* p = text; *p && n < limit; ++p) {
        if (p != text && p[-1] == '\n') {
            put_indent();
            // When the indentation alone filled the buffer, the rest of the text is dropped.
            if (n == limit) break;
        }
        out[n++] = *p;
    }
    // n is at most limit, which is buffer_size - 1, so the terminator always fits.
    out[n] = '\0';
    emit_text(out);
}

int32_t noxScene_api_file::indentation() const {
    // A negative depth, left by more ends than begins, indents nothing. FORMAT_NO_INDENT is set in
    // format_flags by default, so indentation is off until set_format_flags clears it.
    return (format_flags & FORMAT_NO_INDENT) || depth < 0 ? 0 : depth;
}

void noxScene_api_file::print_plain(const char* format, ...) {
    if (!file) return;
    va_list args;
    va_start(args, format);
    // While capturing, the text is cut to the scratch buffer and appended to the block; otherwise
    // vfprintf writes it to the stream with no cut and no indentation.
    if (capture) {
        if (scratch) {
            if (std::vsnprintf(scratch.get(), buffer_size - 1, format, args) < 0) scratch[0] = '\0';
            emit_text(scratch.get());
        }
    } else {
        std::vfprintf(file, format, args);
    }
    va_end(args);
}

// The end of both print paths: into the capture, or to the stream.
void noxScene_api_file::emit_text(const char* text) {
    if (capture) {
        // Text goes in with length 0, while write_raw passes its byte count explicitly.
        block_append(capture_block, text, 0);
    } else {
        std::fwrite(text, 1, std::strlen(text), file);
    }
}

void noxScene_api_file::write_raw(const void* bytes, size_t count) {
    if (!file || count == 0) return;
    if (capture) {
        // A block holds at most INT32_MAX bytes; a larger run is left out.
        if (count <= static_cast<size_t>(INT32_MAX)) {
            block_append(capture_block, static_cast<const char*>(bytes), static_cast<int32_t>(count));
        }
    } else {
        std::fwrite(bytes, 1, count, file);
    }
}

// A captured word goes to block_append_word; a streamed word is stored little-endian first, so
// 0x01020304 is written as bytes 04 03 02 01.
void noxScene_api_file::write_word(uint32_t word) {
    if (!file) return;
    if (capture) {
        block_append_word(capture_block, word);
    } else {
        unsigned char bytes[4];
        store_little_endian(word, bytes);
        std::fwrite(bytes, 1, 4, file);
    }
}

// A quoted name the print paths would cut loses its closing quote, so it
// leaves in hex form too, which is never cut.
bool noxScene_api_file::fits_quoted(size_t length) const {
    // The quotes add two characters. The quoted name must fit in scratch (buffer_size - 2) and,
    // with its indentation, in indent_buffer (buffer_size - 1). At depth 0, a name of 1048572
    // bytes just fits, and one byte more sends it to hex.
    const size_t quoted = length + 2;
    return quoted <= buffer_size - 2 && static_cast<size_t>(indentation()) + quoted <= buffer_size - 1;
}

void noxScene_api_file::write_name(const char* text) {
    text = text_or_empty(text);
    const size_t length = std::strlen(text);
    // The hex form is "xX" followed by two digits per byte, so a\" becomes xX6122. It goes out
    // through write_raw, which neither cuts nor indents it.
    if (!needs_hex_form(text) && fits_quoted(length)) {
        print_indented("\"%s\"", text);
        return;
    }
    std::string hex("xX");
    hex.reserve(2 + 2 * length);
    append_hex(hex, reinterpret_cast<const unsigned char*>(text), length);
    write_raw(hex.data(), hex.size());
}

// Names that follow a keyword stay on its line without indentation.
void noxScene_api_file::write_name_at_depth_0(const char* text) {
    // indentation() reads depth, so zeroing it for the one call puts the quoted name right after
    // its keyword with no spaces before it.
    const int32_t kept = depth;
    depth = 0;
    write_name(text);
    depth = kept;
}

void noxScene_api_file::write_hex_blob(const unsigned char* bytes, int32_t count) {
    // A null pointer or a count of 0 or less writes only "bX".
    const size_t length = bytes && count > 0 ? static_cast<size_t>(count) : 0;
    std::string hex("bX");
    hex.reserve(2 + 2 * length);
    append_hex(hex, bytes, length);
    write_raw(hex.data(), hex.size());
}

// Prints only the spaces for the current indentation.
void noxScene_api_file::write_indentation() { print_indented("%s", ""); }

void noxScene_api_file::close_brace() {
    // depth drops before the brace is printed, so the brace lines up with the line that opened the
    // block.
    --depth;
    print_indented("}\n");
}

// The name follows its keyword on the same line, then the brace opens.
void noxScene_api_file::open_block(const char* name) {
    // With indentation on at depth 1, "light " followed by open_block("key") prints " light
    // \"key\" {" and a newline, and the contents then sit at depth 2.
    write_name_at_depth_0(name);
    print_plain(" {\n");
    ++depth;
}

// Blocks that take parameters in their own form keep the enclosing form
// for their end.
void noxScene_api_file::nest_syntax(noxScene_block_syntax inner) {
    // Each call must be matched by close_nested_block, which pops the syntax saved here; end_load,
    // end_light and end_matrix close without popping.
    saved_syntaxes.push(syntax);
    syntax = inner;
}

void noxScene_api_file::close_nested_block() {
    close_brace();
    syntax = saved_syntaxes.pop();
}

// ---------------------------------------------------------------------------
// Blocks and sections

void noxScene_api_file::hook_1() {}

bool noxScene_api_file::begin_group(const char* name, bool inline_group) {
    // A blank line comes before each group, and a group that is not inline is written as a
    // #define.
    print_plain("\n");
    if (!inline_group) print_indented("#define ");
    print_indented("group ");
    open_block(name);
    nest_syntax(noxScene_block_syntax::STATEMENT_BLOCK);
    return true;
}

void noxScene_api_file::end_group() { close_nested_block(); }

bool noxScene_api_file::begin_object(const char* name, bool inline_object) {
    print_indented(inline_object ? "object " : "#define object ");
    open_block(name);
    nest_syntax(noxScene_block_syntax::STATEMENT_BLOCK);
    // Marking an object open makes open_section refuse options, camera and image until end_object.
    section = noxScene_section::OBJECT;
    return true;
}

void noxScene_api_file::end_object() {
    close_nested_block();
    // The section goes back to NONE whatever was recorded.
    section = noxScene_section::NONE;
}

bool noxScene_api_file::begin_geometry(const char* kind) {
    print_indented("geometry ");
    open_block(kind);
    // Geometry, animation and accel contents take the parameter-list form until their end restores
    // the enclosing syntax.
    nest_syntax(noxScene_block_syntax::PARAMETER_LIST);
    return true;
}

void noxScene_api_file::end_geometry() { close_nested_block(); }

bool noxScene_api_file::begin_animation(const char* type, const char* name) {
    print_indented("animation ");
    write_name_at_depth_0(type);
    print_indented(" ");
    open_block(name);
    nest_syntax(noxScene_block_syntax::PARAMETER_LIST);
    return true;
}

void noxScene_api_file::end_animation() { close_nested_block(); }

bool noxScene_api_file::begin_load(const char* module) {
    print_indented("load ");
    // No nest_syntax here, so a load's contents use the enclosing syntax and end_load only closes
    // the brace.
    open_block(module);
    return true;
}

void noxScene_api_file::end_load() { close_brace(); }

// Options, camera and image are top-level sections: one at a time, never
// inside an object, and never captured into a shader block.
bool noxScene_api_file::open_section(noxScene_section opened) {
    // A refusal writes nothing and changes no state.
    if (section != noxScene_section::NONE) return false;
    // Capture is switched off, so a section begun during a shader capture is written to the
    // stream.
    capture = 0;
    syntax = noxScene_block_syntax::STATEMENT_BLOCK;
    section = opened;
    return true;
}

void noxScene_api_file::close_section(noxScene_section closed) {
    // After a refused begin, the matching end prints no brace, because section holds another
    // value, but it still clears section and sets PARAMETER_LIST.
    if (section == closed) close_brace();
    syntax = noxScene_block_syntax::PARAMETER_LIST;
    section = noxScene_section::NONE;
}

bool noxScene_api_file::begin_options() {
    if (!open_section(noxScene_section::OPTIONS)) return false;
    print_indented("\noptions {\n");
    ++depth;
    return true;
}

void noxScene_api_file::end_options() { close_section(noxScene_section::OPTIONS); }

bool noxScene_api_file::begin_camera(const char* name) {
    if (!open_section(noxScene_section::CAMERA)) return false;
    // A null name gives an anonymous "camera {" block instead of an empty quoted name.
    if (name) {
        print_indented("\ncamera ");
        open_block(name);
    } else {
        print_indented("\ncamera {\n");
        ++depth;
    }
    return true;
}

void noxScene_api_file::end_camera() { close_section(noxScene_section::CAMERA); }

bool noxScene_api_file::begin_image() {
    if (!open_section(noxScene_section::IMAGE)) return false;
    print_indented("\nimage {\n");
    ++depth;
    return true;
}

void noxScene_api_file::end_image() { close_section(noxScene_section::IMAGE); }

bool noxScene_api_file::modify_camera(const char* name) {
    print_indented("#modify ");
    return begin_camera(name);
}

bool noxScene_api_file::begin_output(const char* a, const char* b, const char* c) {
    // The previous syntax is not saved; end_output sets STATEMENT_BLOCK whatever was there before.
    syntax = noxScene_block_syntax::PARAMETER_LIST;
    print_indented("output ");
    write_name_at_depth_0(a);
    print_plain(" ");
    write_name_at_depth_0(b);
    print_plain(" ");
    open_block(c);
    return true;
}

void noxScene_api_file::end_output() {
    close_brace();
    syntax = noxScene_block_syntax::STATEMENT_BLOCK;
}

bool noxScene_api_file::begin_light(const char* name) {
    print_plain("\n");
    print_indented("light ");
    open_block(name);
    return true;
}

void noxScene_api_file::end_light() { close_brace(); }

bool noxScene_api_file::begin_accel(const char* name) {
    print_indented("\naccel ");
    open_block(name);
    nest_syntax(noxScene_block_syntax::PARAMETER_LIST);
    return true;
}

void noxScene_api_file::end_accel() { close_nested_block(); }

// ---------------------------------------------------------------------------
// Transforms

namespace {
// Matrices leave with float precision, as the renderer stores them.
double narrowed(double value) { return static_cast<double>(static_cast<float>(value)); }
}  // namespace

// %g keeps six significant digits, so 0.1 narrowed to float still prints as 0.1.
#define NOX_MATRIX_FORMAT "%g %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g"
#define NOX_NARROWED_MATRIX(m)                                                                          \
    narrowed(m[0]), narrowed(m[1]), narrowed(m[2]), narrowed(m[3]), narrowed(m[4]), narrowed(m[5]),     \
        narrowed(m[6]), narrowed(m[7]), narrowed(m[8]), narrowed(m[9]), narrowed(m[10]), narrowed(m[11]), \
        narrowed(m[12]), narrowed(m[13]), narrowed(m[14]), narrowed(m[15])

// A null matrix writes nothing.
void noxScene_api_file::transform(const double m[16]) {
    if (!m) return;
    print_indented("transform " NOX_MATRIX_FORMAT "\n", NOX_NARROWED_MATRIX(m));
}

void noxScene_api_file::set_transform(const double m[16]) {
    if (!m) return;
    print_indented("set transform " NOX_MATRIX_FORMAT "\n", NOX_NARROWED_MATRIX(m));
}

// The same sixteen narrowed values as transform, separated by single spaces, but collected in a
// text run instead of printed.
void noxScene_api_file::put_narrowed_matrix(noxScene_text_run& run, const double m[16]) {
    for (int j = 0; j < 16; ++j) {
        if (j > 0) run.put(' ');
        run.general(narrowed(m[j]));
    }
}

#undef NOX_NARROWED_MATRIX
#undef NOX_MATRIX_FORMAT

// Scale, rotate and translate values are not narrowed, unlike matrices; %g still limits them to
// six significant digits.
void noxScene_api_file::scale(const double& x, const double& y, const double& z) {
    print_indented("scale %g %g %g\n", x, y, z);
}

void noxScene_api_file::rotate(const double& x, const double& y, const double& z) {
    print_indented("rotate %g %g %g\n", x, y, z);
}

void noxScene_api_file::translate(const double& x, const double& y, const double& z) {
    print_indented("translate %g %g %g\n", x, y, z);
}

bool noxScene_api_file::begin_matrix(const char* name) {
    print_indented("#define matrix ");
    open_block(name);
    return true;
}

void noxScene_api_file::end_matrix() { close_brace(); }

// ---------------------------------------------------------------------------
// Materials

bool noxScene_api_file::begin_material(const char* name, bool inline_material) {
    // A material that is not inline starts on a new line as a #define; an inline one is the bare
    // material block.
    if (!inline_material) print_indented("\n#define ");
    print_indented("material ");
    open_block(name);
    return true;
}

bool noxScene_api_file::use_material(const char* name) {
    // Refers to a material by name on one line, with no block opened.
    print_indented("material ");
    write_name_at_depth_0(name);
    print_plain("\n");
    return true;
}

void noxScene_api_file::end_material() { close_brace(); }

// ---------------------------------------------------------------------------
// Document-level statements

int noxScene_api_file::query_int_51() { return 10; }
int noxScene_api_file::query_int_52() { return 10; }
int noxScene_api_file::query_value_53() { return 0; }
void noxScene_api_file::hook_58() {}
bool noxScene_api_file::query_flag_64() { return false; }

void noxScene_api_file::attribute(const char* name, const char* value) {
    print_indented("attribute ");
    write_name_at_depth_0(name);
    print_plain(" ");
    write_name_at_depth_0(value);
    print_plain("\n");
}

void noxScene_api_file::write_text(const char* text) { print_indented("%s", text_or_empty(text)); }

bool noxScene_api_file::set_format_flags(int flags) {
    // format_flags is replaced outright, so flags without FORMAT_NO_INDENT turn indentation on.
    // For example, flags 2 gives binary arrays, indented output and a result of true.
    binary_arrays = (flags & FORMAT_BINARY_ARRAYS) ? 1 : 0;
    format_flags = static_cast<unsigned>(flags);
    return binary_arrays != 0;
}

// -1 writes version 8, and any other value is written as given; a blank line follows in both
// cases.
void noxScene_api_file::version(int n) { print_indented("version %d\n\n", n == -1 ? 8 : n); }

void noxScene_api_file::progress(const char* text, float fraction) {
    print_indented("progress ");
    write_name_at_depth_0(text);
    // The fraction is printed with three decimals: 0.5f gives 0.500.
    print_plain(" %.3f\n\n", static_cast<double>(fraction));
}

void noxScene_api_file::icon(const unsigned char* data, int size) {
    print_indented("icon ");
    // The icon bytes leave as a raw "bX" hex run; a null or empty icon writes "icon bX".
    write_hex_blob(data, size);
    print_indented("\n");
}

void noxScene_api_file::set_binary(const char* name, const unsigned char* data, int size) {
    // The name is printed bare through %s, not through write_name, so it is never quoted and never
    // switched to hex.
    print_indented("%s ", text_or_empty(name));
    write_hex_blob(data, size);
    print_indented("\n");
}

void noxScene_api_file::set_id(unsigned id) { print_indented("id %u\n", id); }

void noxScene_api_file::set_flags(unsigned flags) { print_indented("flags %u\n", flags); }

bool noxScene_api_file::render() {
    // A blank line comes before the render statement.
    print_indented("\nrender\n");
    return true;
}

void noxScene_api_file::print_message(const char* text) {
    // The text goes between the quotes as given, without write_name's hex form; with indentation
    // on, each line after a newline in it is indented.
    print_indented("#print \"");
    print_indented("%s", text_or_empty(text));
    print_plain("\"\n");
}

void noxScene_api_file::error_message(const char* text) {
    print_indented("#error \"");
    print_indented("%s", text_or_empty(text));
    print_plain("\"\n");
}
