#pragma once
// A name that exists but that no program can open for reading while the
// object lives. On Windows a file held open without sharing; elsewhere the
// name of a socket, which opens as no file (a file's permissions would not
// stop root).

#include <string>

#ifdef _WIN32
#include <windows.h>

#include "platform/windows/win_utf8.h"
#else
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

namespace testing_support {

class UnreadableFile {
public:
#ifdef _WIN32
    explicit UnreadableFile(const std::string& path) {
        held_ = ::CreateFileW(standin::fromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~UnreadableFile() {
        if (made()) (::CloseHandle)(held_);
    }
    bool made() const { return held_ != INVALID_HANDLE_VALUE; }
#else
    explicit UnreadableFile(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (socket < 0) return;
        made_ = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(socket);  // the name stays
    }
    bool made() const { return made_; }
#endif
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

private:
#ifdef _WIN32
    HANDLE held_ = INVALID_HANDLE_VALUE;
#else
    bool made_ = false;
#endif
};

}  // namespace testing_support
