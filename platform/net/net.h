// Non-blocking IPv4 TCP sockets over POSIX, and a zero-wait readiness check that the library's
// message pump turns into socket events.
#pragma once

#include <cstddef>
#include <cstdint>

namespace net {

// Results of Receive and Send besides a byte count.
constexpr int kWouldBlock = -2; // nothing can be moved now
constexpr int kFailed = -1;

// A listening socket on ipv4:port (port 0 picks a free one; *boundPort gets it when not null).
// The socket, or -1.
int Listen(const char* ipv4, int port, int* boundPort);
// Takes a waiting connection: the socket (non-blocking) and the peer's address and port in network
// order, or kWouldBlock / kFailed.
int Accept(int listener, uint32_t* peerAddress, uint16_t* peerPort);
// Starts a connection to host:port (a dotted IPv4 address or a name). The socket, or -1;
// *inProgress is 1 while the connection is still being made (Ready then reports it).
int Connect(const char* host, int port, int* inProgress, uint32_t* peerAddress, uint16_t* peerPort);
// Bytes received (0: the peer has ended the stream), kWouldBlock or kFailed. peek leaves the bytes.
int Receive(int socket, void* buffer, size_t length, bool peek);
// Bytes sent, kWouldBlock or kFailed. A peer that has gone never raises a signal.
int Send(int socket, const void* data, size_t length);
void Close(int socket);

// Readiness bits of Ready.
constexpr int kReadable = 1;
constexpr int kWritable = 2;
constexpr int kHangUp = 4; // the peer has ended its side, or the connection failed
// What the socket is ready for now, without waiting (wantWrite: also ask for writability).
int Ready(int socket, bool wantWrite);
// The pending error of a connection being made (0 when it was made).
int ConnectError(int socket);
// The error number of the last failed call.
int LastError();

} // namespace net
