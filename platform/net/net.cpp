// Non-blocking IPv4 TCP sockets over POSIX.
#include "platform/net/net.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace net {
namespace {

// Per thread, so LastError on one thread never reports a failure from another thread.
thread_local int g_lastError = 0;

// Records errno for LastError and maps it to a result: EAGAIN or EWOULDBLOCK become kWouldBlock,
// anything else kFailed.
int Fail() {
    g_lastError = errno;
    return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : kFailed;
}

bool MakeNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags != -1 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A dotted address is parsed directly with no lookup. Only otherwise is the name resolved, limited
// to IPv4 so that ai_addr is a sockaddr_in, and the first result is taken.
bool Resolve(const char* host, int port, sockaddr_in* out) {
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, host, &out->sin_addr) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
    out->sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

} // namespace

int Listen(const char* ipv4, int port, int* boundPort) {
    sockaddr_in address{};
    if (!Resolve(ipv4, port, &address)) return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The comma discards Fail's result: errno is still recorded for LastError, and the caller gets
    // -1.
    if (fd < 0) return Fail(), -1;
    const int on = 1;
    // Lets the port be bound again while old connections on it linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        Fail();
        close(fd);
        return -1;
    }
    // With port 0 the system picked the port at bind; getsockname reads it back and ntohs turns it
    // into host order.
    if (boundPort) {
        socklen_t size = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        *boundPort = ntohs(address.sin_port);
    }
    return fd;
}

int Accept(int listener, uint32_t* peerAddress, uint16_t* peerPort) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    // accept4 sets non-blocking and close-on-exec in the same call, so the new socket is never
    // briefly blocking.
    const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return Fail();
    if (peerAddress) *peerAddress = peer.sin_addr.s_addr;
    if (peerPort) *peerPort = peer.sin_port;
    return fd;
}

int Connect(const char* host, int port, int* inProgress, uint32_t* peerAddress, uint16_t* peerPort) {
    sockaddr_in address{};
    *inProgress = 0;
    if (host == nullptr || !Resolve(host, port, &address)) return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || !MakeNonBlocking(fd)) {
        Fail();
        if (fd >= 0) close(fd);
        return -1;
    }
    // On a non-blocking socket EINPROGRESS is the normal start; the outcome is learned later
    // through Ready and ConnectError.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) {
            Fail();
            close(fd);
            return -1;
        }
        *inProgress = 1;
    }
    // The resolved target, in network order like Accept's results.
    if (peerAddress) *peerAddress = address.sin_addr.s_addr;
    if (peerPort) *peerPort = address.sin_port;
    return fd;
}

int Receive(int socket, void* buffer, size_t length, bool peek) {
    const ssize_t n = recv(socket, buffer, length, peek ? MSG_PEEK : 0);
    return n < 0 ? Fail() : int(n);
}

int Send(int socket, const void* data, size_t length) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE, which is kFailed here, instead of
    // SIGPIPE.
    const ssize_t n = send(socket, data, length, MSG_NOSIGNAL);
    return n < 0 ? Fail() : int(n);
}

void Close(int socket) {
    if (socket >= 0) close(socket);
}

int Ready(int socket, bool wantWrite) {
    // A zero timeout makes poll only report the current state. POLLRDHUP is Linux-specific and
    // reports that the peer has shut its writing side.
    pollfd p{socket, short(POLLIN | POLLRDHUP | (wantWrite ? POLLOUT : 0)), 0};
    if (poll(&p, 1, 0) <= 0) return 0;
    int bits = 0;
    if (p.revents & POLLIN) bits |= kReadable;
    if (p.revents & POLLOUT) bits |= kWritable;
    // POLLHUP, POLLERR and POLLNVAL are reported even though they are not requested. All of them
    // fold into kHangUp, which can come together with kReadable when POLLIN is also set.
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) bits |= kHangUp;
    return bits;
}

int ConnectError(int socket) {
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR yields and clears the socket's pending error; when getsockopt itself fails, its
    // errno is returned instead.
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
}

int LastError() {
    return g_lastError;
}

} // namespace net
