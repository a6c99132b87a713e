#include "creo_plugin/SettingsFile.h"

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <tinyxml.h>

#include "creo_plugin/AnsiText.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/VelloraVersion.h"
#include "importers/sceneapi/FileBeside.h"
#include "importers/sceneapi/FileReplace.h"
#include "importers/sceneapi/LinkTarget.h"
#include "importers/sceneapi/TemporaryFileName.h"
#include "platform/windows/win_services.h"

namespace {

constexpr int kValueBytes = 1024;
constexpr int kPathChars = 1024;
// A settings file is a few hundred bytes; anything this big is not one.
constexpr std::size_t kMaxFileBytes = std::size_t(16) << 20;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::wstring widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string rootElementName() {
    char name[64];
    std::snprintf(name, sizeof name, "vellora%d_plugin_settings", kVelloraMajorVersion);
    return name;
}

bool readWholeFile(const std::string& name, std::string& content) {
    File file(_wfopen(widened(name).c_str(), L"rb"));
    if (!file) return false;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        if (content.size() + got > kMaxFileBytes) return false;
        content.append(chunk, got);
    }
    return std::ferror(file.get()) == 0;
}

// TinyXML parses nested elements recursively and checks each attribute
// against the earlier ones of its element, so a file made to nest deeply or
// to pile up attributes would exhaust the stack, or the time, of Creo's
// user-interface thread. A settings file has a dozen elements and one
// attribute; every '<' that may open an element and every '=' anywhere in the
// text is counted, so the bounds can only overstate what TinyXML would build.
// Paths may hold '=', hence the room for two paths full of them.
constexpr int kMaxElementStarts = 256;
constexpr int kMaxEqualSigns = 4 * kPathChars;

bool withinParserBounds(const std::string& content) {
    int elementStarts = 0;
    int equalSigns = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '=' && ++equalSigns > kMaxEqualSigns) return false;
        if (content[i] == '<') {
            const char next = i + 1 < content.size() ? content[i + 1] : '\0';
            if (next != '/' && next != '!' && next != '?' && ++elementStarts > kMaxElementStarts) return false;
        }
    }
    return true;
}

// Paths may hold runs of blanks that the parser would otherwise squeeze.
class KeepWhiteSpace {
public:
    KeepWhiteSpace() : previous_(TiXmlBase::IsWhiteSpaceCondensed()) { TiXmlBase::SetCondenseWhiteSpace(false); }
    ~KeepWhiteSpace() { TiXmlBase::SetCondenseWhiteSpace(previous_); }
    KeepWhiteSpace(const KeepWhiteSpace&) = delete;
    KeepWhiteSpace& operator=(const KeepWhiteSpace&) = delete;

private:
    bool previous_;
};

const char* elementText(const TiXmlElement& root, const char* name) {
    const TiXmlElement* element = root.FirstChildElement(name);
    return element != nullptr ? element->GetText() : nullptr;
}

// The value texts as the parser gives them when it squeezes white space.
std::string trimmed(const char* text) {
    const char* begin = text;
    while (*begin != '\0' && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
    return std::string(begin, end);
}

// The quality is written and read with a decimal point whatever numeric
// locale the process runs under; otherwise a file written under a comma
// locale ("0,200000") reads as 0 under the "C" locale, and the other way round.
class ClassicNumbers {
public:
    ClassicNumbers() {
        if (const char* current = std::setlocale(LC_NUMERIC, nullptr)) {
            saved_ = current;
            restore_ = true;
        }
        std::setlocale(LC_NUMERIC, "C");
    }
    ~ClassicNumbers() {
        if (restore_) std::setlocale(LC_NUMERIC, saved_.c_str());
    }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    std::string saved_;
    bool restore_ = false;
};

double toDouble(const char* text) {
    ClassicNumbers classic;
    return std::atof(text);
}

// atoi as Windows has it: out-of-range numbers stop at the int limits.
int toInt(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void readBool(const TiXmlElement& root, const char* name, bool& field) {
    if (const char* text = elementText(root, name)) field = trimmed(text) == "true";
}

void readPath(const TiXmlElement& root, const char* name, unsigned codePage, std::wstring& field) {
    const char* text = elementText(root, name);
    if (text == nullptr) return;
    wchar_t path[kPathChars];
    if (ansiToWide(text, path, kPathChars, codePage)) field = path;
}

void appendSetting(TiXmlElement& root, const char* name, const char* text) {
    auto* element = new TiXmlElement(name);
    element->LinkEndChild(new TiXmlText(text));
    root.LinkEndChild(element);
}

void appendBool(TiXmlElement& root, const char* name, bool value) {
    appendSetting(root, name, value ? "true" : "false");
}

// A path whose ANSI form does not fit is written empty rather than cut.
void appendPath(TiXmlElement& root, const char* name, const std::wstring& path) {
    char text[kValueBytes];
    wideToAnsi(path.c_str(), text, kValueBytes);
    appendSetting(root, name, text);
}

// The document into an open stream, closed here; false when any of it
// failed, including a write that failed while the document was printed
// and left only the stream's error flag.
bool printAndClose(const TiXmlDocument& document, File file) {
    const bool saved = document.SaveFile(file.get());
    const bool flushed = std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
    const bool closed = std::fclose(file.release()) == 0;
    return saved && flushed && closed;
}

// Written to a new file beside the settings file and moved over it in one
// step, so a failure or a crash while writing leaves the earlier settings
// whole. The file written is this save's own: sessions sharing the working
// folder never write into each other's. The file a link leads to is the one
// replaced, with its permissions and owner. Both go by the long form of the
// name, as the name beside may be longer than the file's own. A folder that
// takes no new file has the file written in place.
void saveDocument(const TiXmlDocument& document) {
    const std::wstring name = widened(settingsFileName());
    const std::wstring target = nox::longPathForm(nox::followLinks(name));
    std::wstring temporary;
    File beside(nox::createFileBeside(target, nox::kReplacementEnding, "w", temporary));
    if (!beside) {
        File inPlace(_wfopen(name.c_str(), L"w"));
        if (inPlace) printAndClose(document, std::move(inPlace));
        return;
    }
    if (!printAndClose(document, std::move(beside))) {
        DeleteFileW(temporary.c_str());
        return;
    }
    std::wstring earlier;
    switch (nox::replaceFileWith(target, temporary, earlier)) {
    case nox::ReplaceResult::Replaced:
        break;
    case nox::ReplaceResult::TargetUnchanged:
        DeleteFileW(temporary.c_str());
        break;
    case nox::ReplaceResult::BothKeptBeside:
        // The only copies of both settings: they stay, and are named.
        nox::reportKeptBeside("the settings are", temporary, earlier);
        break;
    }
}

}  // namespace

std::string settingsFileName() { return rootElementName() + ".xml"; }

void readSettings(PluginState& state) {
    std::string content;
    if (!readWholeFile(settingsFileName(), content) || !withinParserBounds(content)) return;
    // The writer stores ANSI text without naming an encoding; read it byte by
    // byte, or a lead byte of a multi-byte sequence would swallow markup. A
    // file that an editor saved as UTF-8 says so by its byte-order mark.
    static const char kUtf8Bom[] = "\xEF\xBB\xBF";
    const bool utf8 = content.compare(0, 3, kUtf8Bom) == 0;
    TiXmlDocument document;
    {
        KeepWhiteSpace keep;
        document.Parse(content.c_str() + (utf8 ? 3 : 0), nullptr, TIXML_ENCODING_LEGACY);
    }
    if (document.Error()) return;
    const TiXmlElement* root = TiXmlHandle(&document).FirstChildElement().ToElement();
    if (root == nullptr) return;

    PluginSettings& settings = state.settings;
    if (const char* text = elementText(*root, "tessellationQuality")) settings.tessellationQuality = toDouble(text);
    if (const char* text = elementText(*root, "upAxis")) settings.upAxis = toInt(text);
    if (const char* text = elementText(*root, "selectionMode")) {
        const std::string mode = trimmed(text);
        if (mode == "automatic") settings.selectionMode = 0;
        else if (mode == "manual") settings.selectionMode = 1;
    }
    readBool(*root, "includeNURBS", settings.includeNURBS);
    readBool(*root, "separateMaterials", settings.separateMaterials);
    readBool(*root, "useAssemblyMaterials", settings.useAssemblyMaterials);
    readBool(*root, "promptForMechanism", settings.promptForMechanism);
    const unsigned codePage = utf8 ? CP_UTF8 : CP_ACP;
    readPath(*root, "exportPath", codePage, settings.exportPath);
    readPath(*root, "fraPath", codePage, settings.fraPath);
}

void writeSettings(const PluginState& state) {
    const PluginSettings& settings = state.settings;
    const std::string rootName = rootElementName();
    auto* root = new TiXmlElement(rootName.c_str());
    char text[kValueBytes];
    {
        ClassicNumbers classic;
        std::snprintf(text, sizeof text, "%f", settings.tessellationQuality);
    }
    appendSetting(*root, "tessellationQuality", text);
    std::snprintf(text, sizeof text, "%d", settings.upAxis);
    appendSetting(*root, "upAxis", text);
    appendSetting(*root, "selectionMode", settings.selectionMode != 0 ? "manual" : "automatic");
    appendBool(*root, "includeNURBS", settings.includeNURBS);
    appendBool(*root, "separateMaterials", settings.separateMaterials);
    appendBool(*root, "useAssemblyMaterials", settings.useAssemblyMaterials);
    appendBool(*root, "promptForMechanism", settings.promptForMechanism);
    appendPath(*root, "exportPath", settings.exportPath);
    appendPath(*root, "fraPath", settings.fraPath);

    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    document.LinkEndChild(root);
    saveDocument(document);
}
