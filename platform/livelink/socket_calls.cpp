/*
 * Gives the same socket functions two bodies, one over Winsock and one over POSIX. On Windows the
 * blocking mode is switched with ioctlsocket around connect and around each no-wait send, and
 * inheritance is cleared through the handle flag. On POSIX, SOCK_CLOEXEC, SOCK_NONBLOCK,
 * MSG_NOSIGNAL and MSG_DONTWAIT give the same per socket or per call. lastSocketError reduces
 * errors to three kinds and must be read right after the failing call.
 */
#include "platform/livelink/socket_calls.h"

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace livelink {

#ifdef _WIN32

bool socketsReady() {
    // Never cleaned up: other code of the process may still use Winsock
    // when this library's statics go.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

Socket openStreamSocket(int family, bool nonBlocking) {
    if (!socketsReady()) return kNoSocket;
    // Send and receive timeouts hold only on overlapped sockets (as socket()
    // makes them); blocking calls on them still block.
    const Socket socket =
        WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == kNoSocket) return kNoSocket;
    u_long on = nonBlocking ? 1 : 0;
    // A new socket is blocking already, so the mode is switched only when non-blocking was asked
    // for; a failed switch closes the socket.
    if (nonBlocking && ioctlsocket(socket, FIONBIO, &on) != 0) {
        closesocket(socket);
        return kNoSocket;
    }
    return socket;
}

Socket acceptConnection(Socket listener) {
    const Socket socket = ::accept(listener, nullptr, nullptr);
    if (socket == kNoSocket) return kNoSocket;
    // An accepted socket takes the listener's blocking mode and inheritance.
    u_long on = 1;
    // The inheritance change is not checked; only a failure to make the socket non-blocking
    // discards it.
    SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    if (ioctlsocket(socket, FIONBIO, &on) != 0) {
        closesocket(socket);
        return kNoSocket;
    }
    return socket;
}

// Without waiting, then a wait for the outcome: a blocking connect to a
// listener whose queue is full would wait for minutes.
bool connectWithin(Socket socket, const sockaddr* address, int length, int timeoutMs) {
    u_long nonBlocking = 1;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) return false;
    bool connected = ::connect(socket, address, length) == 0;
    // WSAEWOULDBLOCK means the connect is under way; any other error leaves connected false.
    if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(socket, &writable);
        FD_SET(socket, &failed);
        timeval limit{};
        // timeoutMs is split into seconds and microseconds: 2500 ms gives 2 s and 500000 µs.
        limit.tv_sec = timeoutMs / 1000;
        limit.tv_usec = (timeoutMs % 1000) * 1000;
        // A writable socket signals the outcome and SO_ERROR then tells success from failure; a
        // timeout or a socket only in the failed set leaves connected false.
        if (select(0, nullptr, &writable, &failed, &limit) > 0 && FD_ISSET(socket, &writable)) {
            int error = 0;
            int size = sizeof error;
            connected = getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 &&
                        error == 0;
        }
    }
    u_long blocking = 0;
    // The socket goes back to blocking even after a failed connect, and a failure to switch it
    // back fails the call too.
    return ioctlsocket(socket, FIONBIO, &blocking) == 0 && connected;
}

void closeSocket(Socket socket) {
    if (socket != kNoSocket) closesocket(socket);
}

bool shutdownSend(Socket socket) { return ::shutdown(socket, SD_SEND) == 0; }

void setTimeouts(Socket socket, int timeoutMs) {
    const DWORD limit = static_cast<DWORD>(timeoutMs);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
}

long sendSome(Socket socket, const void* data, size_t size) {
    // Winsock counts in int, so at most 1 << 30 bytes go per call and the callers' loops send the
    // rest.
    const int chunk = size > 1u << 30 ? 1 << 30 : static_cast<int>(size);
    const int sent = ::send(socket, static_cast<const char*>(data), chunk, 0);
    return sent == SOCKET_ERROR ? -1 : sent;
}

long sendSomeNow(Socket socket, const void* data, size_t size) {
    // Winsock has no flag for one call that must not wait.
    u_long nonBlocking = 1;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) return -1;
    const long sent = sendSome(socket, data, size);
    // The error is saved before the mode is switched back and is then put back, so lastSocketError
    // reports the send's own reason.
    const int error = WSAGetLastError();
    u_long blocking = 0;
    ioctlsocket(socket, FIONBIO, &blocking);
    WSASetLastError(error);
    return sent;
}

long receiveSome(Socket socket, void* buffer, size_t size) {
    const int chunk = size > 1u << 30 ? 1 << 30 : static_cast<int>(size);
    const int received = ::recv(socket, static_cast<char*>(buffer), chunk, 0);
    return received == SOCKET_ERROR ? -1 : received;
}

// SIO_TCP_INFO would tell it on Windows 10, but neither the headers this
// build targets nor Wine have it: the wait falls back on the fixed limit.
bool sendQueueMark(Socket, uint64_t&) { return false; }

SocketError lastSocketError() {
    switch (WSAGetLastError()) {
    case WSAEINTR: return SocketError::Interrupted;
    case WSAEWOULDBLOCK: return SocketError::WouldBlock;
    default: return SocketError::Other;
    }
}

int pollSockets(pollfd* entries, size_t count, int timeoutMs) {
    const int ready = WSAPoll(entries, static_cast<ULONG>(count), timeoutMs);
    return ready == SOCKET_ERROR ? -1 : ready;
}

#else

bool socketsReady() { return true; }

Socket openStreamSocket(int family, bool nonBlocking) {
    // The flags are set as the socket is created, so at no moment can a child process inherit the
    // descriptor.
    return ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
}

// accept4 makes the accepted socket non-blocking and close-on-exec in the same call.
Socket acceptConnection(Socket listener) { return accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC); }

// The send timeout bounds a connect here.
bool connectWithin(Socket socket, const sockaddr* address, int length, int) {
    int result;
    do {
        result = ::connect(socket, address, static_cast<socklen_t>(length));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

void closeSocket(Socket socket) {
    if (socket != kNoSocket) ::close(socket);
}

bool shutdownSend(Socket socket) { return ::shutdown(socket, SHUT_WR) == 0; }

void setTimeouts(Socket socket, int timeoutMs) {
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    // The same split as on Windows: 2500 ms gives 2 s and 500000 µs.
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

// MSG_NOSIGNAL makes a send to a closed peer return -1 instead of raising SIGPIPE.
long sendSome(Socket socket, const void* data, size_t size) { return ::send(socket, data, size, MSG_NOSIGNAL); }

long sendSomeNow(Socket socket, const void* data, size_t size) {
    return ::send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

long receiveSome(Socket socket, void* buffer, size_t size) { return ::recv(socket, buffer, size, 0); }

bool sendQueueMark(Socket socket, uint64_t& mark) {
    int unacknowledged = 0;
    // SIOCOUTQ gives the count of bytes in the send queue not yet acknowledged, a count that falls
    // as the peer takes data.
    if (ioctl(socket, SIOCOUTQ, &unacknowledged) != 0) return false;
    mark = static_cast<uint64_t>(unacknowledged);
    return true;
}

SocketError lastSocketError() {
    if (errno == EINTR) return SocketError::Interrupted;
    // EAGAIN and EWOULDBLOCK may be one value or two, so both are checked.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return SocketError::WouldBlock;
    return SocketError::Other;
}

int pollSockets(pollfd* entries, size_t count, int timeoutMs) {
    return ::poll(entries, static_cast<nfds_t>(count), timeoutMs);
}

#endif

}  // namespace livelink
