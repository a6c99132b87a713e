#include "LightFactory.h"

#include "FileBeside.h"
#include "FileReplace.h"
#include "LinkTarget.h"
#include "TemporaryFileName.h"
#include "noxScene_api_file.h"
#include "platform/windows/win_services.h"

#include <cerrno>
#include <stdexcept>
#include <utility>
#include <vector>

namespace nox {
namespace {

const char* const kHeaderLines[] = {
    "//---corvan:dal:7---\n",
    "//---import:dal:1---\n",
    "//---id:1---\n",
    "// This is a Vellora scene file\n\n",
};

// UTF-8 to the wide text _wfopen takes; empty when it cannot be converted.
std::wstring widen(const std::string& utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (size <= 0) return std::wstring();
    std::vector<wchar_t> wide(static_cast<size_t>(size));
    if (MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size) <= 0) {
        return std::wstring();
    }
    return std::wstring(wide.data());
}

// The scene takes the process's standard output for itself: it writes to a
// duplicate of the descriptor, and the descriptor itself is pointed at
// standard error so that later prints cannot mix into the scene. Text still
// buffered in stdout is not flushed here: it leaves through the redirected
// descriptor, to standard error, and the scene stays alone at the output.
FILE* takeOverStandardOutput() {
    const int duplicate = _dup(_fileno(stdout));
    if (duplicate < 0) return nullptr;
    FILE* stream = _fdopen(duplicate, "wb");
    if (stream == nullptr) {
        const int reason = errno;
        _close(duplicate);
        errno = reason;
        return nullptr;
    }
    if (_dup2(_fileno(stderr), _fileno(stdout)) != 0) {
        // Prints would land in the middle of the scene: refuse the output.
        const int reason = errno;
        std::fclose(stream);
        errno = reason;
        return nullptr;
    }
    _setmode(_fileno(stream), _O_BINARY);
    return stream;
}

// What a name stands for. Anything but a regular file (a device, a pipe,
// a folder) cannot be replaced: it is written in place, as it ever was.
enum class Target { Missing, RegularFile, Special };

Target targetKind(const std::wstring& path) {
    struct _stat64i32 status {};
    if (_wstat64i32(path.c_str(), &status) != 0) return errno == ENOENT ? Target::Missing : Target::RegularFile;
    return (status.st_mode & _S_IFMT) == _S_IFREG ? Target::RegularFile : Target::Special;
}

// A name that is taken or free, rather than no possible name: Windows' C
// runtime gives ENOENT for a name that cannot be one as for a free one, the
// system does not.
bool possibleName(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    }
#ifdef _WIN32
    // Nor does Wine tell a name longer than its volume takes: the volume's
    // own limit does.
    wchar_t root[MAX_PATH];
    DWORD longest = 0;
    if (GetVolumePathNameW(path.c_str(), root, MAX_PATH) &&
        GetVolumeInformationW(root, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0)) {
        const std::size_t cut = path.find_last_of(L"\\/");
        if (path.size() - (cut == std::wstring::npos ? 0 : cut + 1) > longest) return false;
    }
#endif
    return true;
}

}  // namespace

FILE* LightFileFactory::openFile(const std::string& name) {
    // A NUL inside the name would silently cut it and open another file.
    if (name.find('\0') != std::string::npos) {
        errno = EINVAL;
        return nullptr;
    }
    const std::wstring path = widen(name);
    const std::wstring mode = widen("wb+");
    if (path.empty() || mode.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    const Target kind = targetKind(path);
    if (kind == Target::Special) return _wfopen(path.c_str(), mode.c_str());

    // The scene goes to a file of its own beside the target and replaces
    // the target only once it is complete, so a failed export leaves the
    // earlier file as it was. A target that cannot be written (read-only,
    // locked) is refused now, as it would be if it were opened directly;
    // appending opens it without changing it. A name the system cannot
    // look at counts as a file, so that opening it gives the reason. A free
    // name may still be a device ("NUL" has no status on Windows): opening
    // it for reading tells, and creates nothing. The target is the file the
    // user's name leads to, links followed whether or not that file exists
    // yet, so the links stay; no name the system reports for an open file
    // is taken, as it may be one no one gave (a file replaced meanwhile by
    // another export). The file beside and the move go by the long form of
    // the name, as the target may be just short enough for a plain path.
    target_ = longPathForm(followLinks(path));
    FILE* probe = _wfopen(path.c_str(), kind == Target::RegularFile ? L"ab" : L"rb");
    if (probe == nullptr && (kind == Target::RegularFile || errno != ENOENT)) return nullptr;
    if (probe == nullptr && !possibleName(target_)) {
        // Not found, yet no free name either (too long for a folder entry,
        // say): opening it in place tells why it cannot be written.
        target_.clear();
        return _wfopen(path.c_str(), mode.c_str());
    }
    if (probe != nullptr) {
        const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(probe)));
        const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
        std::fclose(probe);
        if (!disk) {
            target_.clear();
            return _wfopen(path.c_str(), mode.c_str());
        }
    }
    FILE* stream = createFileBeside(target_, kReplacementEnding, "wb+", temporary_);
    if (stream != nullptr) return stream;
    // A folder that takes no new files may still let its files be written:
    // the scene is then written in place, as it ever was, only without the
    // earlier file kept until it is complete. Whatever refuses the target
    // too is reported by this open.
    target_.clear();
    return _wfopen(path.c_str(), mode.c_str());
}

LightFactory::~LightFactory() {}

LightFileFactory::LightFileFactory(std::string name) {
    stream_ = name == "-" ? takeOverStandardOutput() : openFile(name);
    if (stream_ == nullptr) {
        std::perror("opening file");
        throw std::runtime_error("could not open file: \"" + name + "\"");
    }
    try {
        writer_.reset(new noxScene_api_file(stream_, true));
    } catch (...) {
        // A factory that fails to construct is never destroyed: its stream
        // must not stay open behind it.
        std::fclose(stream_);
        stream_ = nullptr;
        throw;
    }
}

LightFileFactory::~LightFileFactory() {
    close();
}

noxScene_api* LightFileFactory::create() { return writer_.get(); }

void LightFileFactory::on_attach(noxSceneapi_oo*) {
    if (writer_ == nullptr) return;
    for (const char* line : kHeaderLines) writer_->write_text(line);
}

void LightFileFactory::release() {
    if (!close()) throw std::runtime_error("could not close file");
}

bool LightFileFactory::close() {
    // The writer may still hold output for the stream: it goes first.
    writer_.reset();
    if (stream_ == nullptr) return true;
    FILE* stream = stream_;
    stream_ = nullptr;
    const std::wstring temporary = std::move(temporary_);
    temporary_.clear();
    // A write that failed at an earlier flush leaves nothing for fclose to
    // fail on, yet the file is just as incomplete.
    bool ok = std::ferror(stream) == 0;
    int reason = ok ? 0 : EIO;
    // A file that replaces another must be on the disk before it does.
    if (ok && !temporary.empty() && (std::fflush(stream) != 0 || _commit(_fileno(stream)) != 0)) {
        ok = false;
        reason = errno;
    }
    if (std::fclose(stream) != 0) {
        ok = false;
        reason = errno;
    }
    ReplaceResult replaced = ReplaceResult::TargetUnchanged;
    std::wstring earlier;
    if (ok && !temporary.empty()) {
        replaced = replaceFileWith(target_, temporary, earlier);
        if (replaced != ReplaceResult::Replaced) {
            ok = false;
            reason = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
        }
    }
    if (ok) {
        ending_.kind = FileEnding::Written;
        return true;
    }
    if (temporary.empty()) {
        ending_.kind = FileEnding::Incomplete;
    } else if (replaced == ReplaceResult::BothKeptBeside) {
        // The file beside is the only copy of the scene now: it stays.
        ending_ = FileEnding{FileEnding::KeptBeside, temporary, earlier};
    } else {
        DeleteFileW(temporary.c_str());
        ending_.kind = FileEnding::NotWritten;
    }
    errno = reason;
    std::perror("closing file");
    if (ending_.kind == FileEnding::KeptBeside) reportKeptBeside("the scene is", temporary, earlier);
    return false;
}

}  // namespace nox
