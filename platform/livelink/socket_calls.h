#pragma once
// The few socket calls the live link and the renderer make, under one name
// for POSIX sockets and for Winsock, whose types, error codes and process
// inheritance differ.

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include "platform/windows/win_services.h"
#else
#include <poll.h>
#include <sys/socket.h>
#endif

namespace livelink {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
#endif

// Starts the process's socket layer once (Winsock needs it); false when it
// cannot be started. Every call below starts it too.
bool socketsReady();

// A stream socket of the family that no child process inherits, blocking
// or not; kNoSocket on failure.
Socket openStreamSocket(int family, bool nonBlocking);

// A connection waiting on a listener, non-blocking and not inherited;
// kNoSocket when none waits or on failure.
Socket acceptConnection(Socket listener);

// Connects a blocking socket, waiting at most timeoutMs (Windows bounds
// no connect by the send timeout); false on failure or at the limit.
bool connectWithin(Socket socket, const sockaddr* address, int length, int timeoutMs);

void closeSocket(Socket socket);
// Ends the sending side; the peer reads an end. False when it cannot be
// ended (the connection is gone).
bool shutdownSend(Socket socket);

// Send and receive timeouts of each single call.
void setTimeouts(Socket socket, int timeoutMs);

// One send or receive; the count, or -1 with the reason in lastSocketError.
// A send to a peer that is gone never raises a signal.
long sendSome(Socket socket, const void* data, size_t size);
// One send that takes what fits now and never waits: WouldBlock when nothing
// fits.
long sendSomeNow(Socket socket, const void* data, size_t size);
long receiveSome(Socket socket, void* buffer, size_t size);

// A figure that changes only when the peer takes bytes the socket still
// held for it (the bytes not yet acknowledged); false when the system tells
// none, as on Windows here.
bool sendQueueMark(Socket socket, uint64_t& mark);

enum class SocketError { Interrupted, WouldBlock, Other };
SocketError lastSocketError();

// poll over sockets; the count of ready entries, 0 at the timeout, -1 on
// error (an interruption included).
int pollSockets(pollfd* entries, size_t count, int timeoutMs);

}  // namespace livelink
